#include "text/TextStyle.h"

#include "resources/HandleObjectInfo.h"

bool FontHandlesEqual(const Handle<Font>& a, const Handle<Font>& b)
{
    if (a.GetHandleObjectInfo() == b.GetHandleObjectInfo())
        return true;
    if (a.IsNull() || b.IsNull())
        return false;
    // Comparing never loads: only objects already there can be the same one.
    const void* objectA = a.GetHandleObjectInfo()->GetObject();
    return objectA != nullptr && objectA == b.GetHandleObjectInfo()->GetObject();
}

bool TextStyle::operator==(const TextStyle& other) const
{
    if (this == &other)
        return true;
    return FontHandlesEqual(mhFont, other.mhFont) && mColor == other.mColor && mImageColor == other.mImageColor &&
           mShadowColor == other.mShadowColor && mKerning == other.mKerning && mLeading == other.mLeading &&
           mSkew == other.mSkew && mShadowHeight == other.mShadowHeight && mGlyphScale == other.mGlyphScale &&
           mImageScale == other.mImageScale;
}

Font* GetStyleFont(const TextStyle& style)
{
    return style.mhFont.GetObject();
}
