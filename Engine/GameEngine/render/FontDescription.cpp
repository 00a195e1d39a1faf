// The font stand-in's description (name, extension and flag only), and the glyph record's.

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "render/Font.h"
#include "render/QXTexture.h"

namespace
{

void DescribeFontStandIn(MetaClassDescription* d)
{
    BeginDescription(d, "Font", MetaClassDescription::eFlag_RenderResource, static_cast<int32_t>(sizeof(Font)),
                     nullptr);
    d->mpExt = "font";
}

void DescribeFloatRect(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    BeginDescription<TRect<float>>(d, "TRect<float>");
    AddMemberRows(d, sMembers,
                  {
                      {"left", offsetof(TRect<float>, left), &GetMetaClassDescription<float>},
                      {"right", offsetof(TRect<float>, right), &GetMetaClassDescription<float>},
                      {"top", offsetof(TRect<float>, top), &GetMetaClassDescription<float>},
                      {"bottom", offsetof(TRect<float>, bottom), &GetMetaClassDescription<float>},
                  });
}

void DescribeGlyphInfo(MetaClassDescription* d)
{
    using Glyph = Font::GlyphInfo;
    static MetaMemberDescription sMembers[8];
    BeginDescription<Glyph>(d, "Font::GlyphInfo");
    AddMemberRows(d, sMembers,
                  {
                      {"mTexturePage", offsetof(Glyph, mTexturePage), &GetMetaClassDescription<uint32_t>},
                      {"mChannel", offsetof(Glyph, mChannel), &GetMetaClassDescription<uint32_t>},
                      {"mGlyph", offsetof(Glyph, mGlyph), &GetMetaClassDescription<TRect<float>>},
                      {"mWidth", offsetof(Glyph, mWidth), &GetMetaClassDescription<float>},
                      {"mHeight", offsetof(Glyph, mHeight), &GetMetaClassDescription<float>},
                      {"mXOffset", offsetof(Glyph, mXOffset), &GetMetaClassDescription<float>},
                      {"mYOffset", offsetof(Glyph, mYOffset), &GetMetaClassDescription<float>},
                      {"mXAdvance", offsetof(Glyph, mXAdvance), &GetMetaClassDescription<float>},
                  });
}

} // namespace

META_DESCRIPTION_GETTER(Font, &DescribeFontStandIn)
META_DESCRIPTION_GETTER(TRect<float>, &DescribeFloatRect)
META_DESCRIPTION_GETTER(Font::GlyphInfo, &DescribeGlyphInfo)

const Font::GlyphInfo& Font::GetGlyph(uint32_t code) const
{
    static const GlyphInfo sEmptyGlyph;
    const auto found = mGlyphInfo.find(code);
    if (found != mGlyphInfo.end() && found->second.mGlyph.right - found->second.mGlyph.left != 0.0f)
        return found->second;
    if (!mGlyphInfo.empty() && mGlyphInfo.begin()->first == 0)
        return mGlyphInfo.begin()->second;
    return sEmptyGlyph;
}

void Font::RequestResident() const
{
    for (QXTexture* page : mTexturePages)
        if (page != nullptr)
            page->RequestResident();
}
