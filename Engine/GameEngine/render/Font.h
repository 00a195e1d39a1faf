#pragma once

// A font: a render resource (extension "font") holding a glyph atlas, the metrics of each glyph by
// character code and the page textures the glyphs are cut from. The font owns its pages (textures by
// value, not handles): they are stored inside the font file and live as long as the font. Fonts are
// only read in the engine's own stored form; nothing here reads outline fonts.

#include <cstdint>
#include <vector>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "render/QXRenderResource.h"
#include "render/QXTexture.h"

class RenderFrameUpdateList;

// A rectangle of four values, in the order left, right, top, bottom.
template <class T>
struct TRect
{
    T left{};
    T right{};
    T top{};
    T bottom{};
};

class Font : public QXRenderResource
{
public:
    // One glyph of a font. A glyph that was never filled keeps a negative width and advance, which
    // marks it missing.
    struct GlyphInfo
    {
        int32_t mTexturePage = 0; // index into mTexturePages
        int32_t mChannel = 0;
        TRect<float> mGlyph;  // u from left to right, v from top to bottom, on the page
        float mWidth = -1.0f; // pixels
        float mHeight = -1.0f;
        float mXOffset = 0.0f; // from the pen position to the glyph's left edge
        float mYOffset = 0.0f; // from the top of the line down to the glyph's top
        float mXAdvance = -1.0f;

        bool IsMissing() const { return !(mWidth > 0.0f); }
    };

    // What a font is made from: the face, its size and weight, the glyph pages it is drawn into and
    // the characters drawn. Only the face, size, weight, outline and the two filter switches are
    // described (and stored); the rest belong to the font builder.
    struct FontCreateParam
    {
        String faceName;
        int32_t pointSize = 20;
        int32_t weight = 0;
        int32_t mReserved = 0;
        int32_t mPageWidth = 512;
        int32_t mPageHeight = 512;
        bool mbAntialiased = true;
        const char* mpCharacterRanges = "32-126,160-255"; // ranges of character codes, inclusive
        bool mbFixedPitch = false;
        int32_t mGlyphPaddingX = 4;
        int32_t mGlyphPaddingY = 4;
        int32_t outlineThickness = 0;
        bool bUnfiltered = false;
        bool bSuperSampling = true;
    };

    Font() = default;
    // Takes the device first when this thread may not use it now, so the pages' device objects go
    // under the device lock.
    ~Font() override;

    // The glyph of the code when its rectangle is not empty; else the glyph of code 0 when the font
    // has one; else one shared empty glyph (metrics -1). Never loads anything. Codes the glyph table
    // covers are one indexed load; the others (and every code while the table is stale) search the
    // map.
    const GlyphInfo& GetGlyph(uint32_t code) const
    {
        if (code < mGlyphTable.size() && mGlyphTableCount == mGlyphInfo.size())
            return *mGlyphTable[code];
        return FindGlyph(code);
    }
    // The lookup of every code up to the largest one below 0x10000, resolved once. Reading a font
    // builds it; code that changes mGlyphInfo afterwards builds it again (a table made for another
    // glyph count is not used, but a glyph changed in place is only seen once it is rebuilt).
    void BuildGlyphTable();
    // Marks the font and asks every page to stay resident for the frame whose update list is given;
    // without one, the frame the game thread is building. Nothing without a render thread or list.
    // Residency is bookkeeping of the frame, not a change of the font: a const font may ask it.
    void RequestResident(RenderFrameUpdateList* list = nullptr) const;
    // The page texture of a glyph; null for a page the font does not have. Drawers bind pages of a
    // const font, so the page comes back writable.
    QXTexture* GetTexturePage(int32_t page) const
    {
        return page >= 0 && page < mTexturePages.GetSize() ? const_cast<QXTexture*>(&mTexturePages[page]) : nullptr;
    }
    // The sum of the pages' graphics memory, bytes.
    uint32_t GetGPUMemorySize() const;
    // Moves every page's graphics memory to the "Font Texture" category of the statistics.
    void AccountPagesAsFontTextures();

    // Releases the device objects of every page, in page order.
    void OnReleaseDeviceObjects() override;

    String mName;
    bool mbUnicode = false;        // text is UTF-8 and decoded into code points; else one byte per character
    float mHeight = 0.0f;          // line height, in the glyph metrics' units
    float mBase = 0.0f;            // top of the line to the baseline
    float mWiiScale = 0.5f;        // stored with the font; nothing in the text code reads it
    float mFontScale = 1.0f;       // the legacy text object's scale of the metrics
    bool mIsDistanceField = false; // pages hold distance fields, not coverage
    Map<unsigned int, GlyphInfo> mGlyphInfo;
    DCArray<QXTexture> mTexturePages;

private:
    // The lookup rule over the map.
    const GlyphInfo& FindGlyph(uint32_t code) const;

    std::vector<const GlyphInfo*> mGlyphTable;
    size_t mGlyphTableCount = 0; // the glyph count the table was built for
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Font>)
{
    return "Font";
}
template <>
MetaClassDescription* GetMetaClassDescription<Font>();

constexpr const char* MetaTypeNameOf(MetaTypeTag<Font::GlyphInfo>)
{
    return "Font::GlyphInfo";
}
template <>
MetaClassDescription* GetMetaClassDescription<Font::GlyphInfo>();

constexpr const char* MetaTypeNameOf(MetaTypeTag<Font::FontCreateParam>)
{
    return "Font::FontCreateParam";
}
template <>
MetaClassDescription* GetMetaClassDescription<Font::FontCreateParam>();

constexpr const char* MetaTypeNameOf(MetaTypeTag<TRect<float>>)
{
    return "TRect<float>";
}
template <>
MetaClassDescription* GetMetaClassDescription<TRect<float>>();
