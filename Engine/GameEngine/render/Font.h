#pragma once

// Stand-in for the font resource until fonts are built: its described name, extension ("font") and
// render-resource flag, so that handles and animated font values can name fonts. Its description
// has no members and no object functions, so no font is created or loaded yet. The glyph record
// is whole: the glyph tables and the text drawing read it.

#include <cstdint>

#include "core/text/String.h"
#include "meta/MetaFwd.h"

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
