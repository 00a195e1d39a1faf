#pragma once

// Stand-in for the font resource until fonts are built: its described name, extension ("font") and
// render-resource flag, so that handles and animated font values can name fonts. Its description
// has no members and no object functions, so no font is created or loaded yet. The glyph record
// is whole: the glyph tables and the text drawing read it. What text drawing reads of a font (line
// height, glyph table, page textures, the glyph lookup) is here already; nothing fills it but code
// that builds a font by hand.

#include <cstdint>
#include <map>
#include <vector>

#include "core/text/String.h"
#include "meta/MetaFwd.h"

class QXTexture;

// A rectangle of four values, in the order left, right, top, bottom.
template <class T>
struct TRect
{
    T left{};
    T right{};
    T top{};
    T bottom{};
};

class Font
{
public:
    // One glyph of a font. A glyph that was never filled keeps a negative width and advance, which
    // marks it missing.
    struct GlyphInfo
    {
        uint32_t mTexturePage = 0; // the page texture holding the glyph
        uint32_t mChannel = 0;
        TRect<float> mGlyph;  // u from left to right, v from top to bottom, on the page
        float mWidth = -1.0f; // pixels
        float mHeight = -1.0f;
        float mXOffset = 0.0f; // from the pen position to the glyph's top-left corner
        float mYOffset = 0.0f;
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

    // The glyph of the code when its rectangle is not empty; else the glyph of code 0 when the font
    // has one; else one shared empty glyph (metrics -1). Never loads anything.
    const GlyphInfo& GetGlyph(uint32_t code) const;
    // Asks every page texture to stay resident for the frame being built.
    void RequestResident() const;
    // The page texture of a glyph; null for a page the font does not have.
    QXTexture* GetTexturePage(uint32_t page) const
    {
        return page < mTexturePages.size() ? mTexturePages[page] : nullptr;
    }

    float mHeight = 0.0f; // line height, pixels
    std::map<uint32_t, GlyphInfo> mGlyphInfo;
    std::vector<QXTexture*> mTexturePages; // not owned while fonts are a stand-in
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
