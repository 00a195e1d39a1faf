#pragma once

// "F10", the text tests' font: unicode, line height 20, base 16, every glyph 10 wide and 20 high with
// an advance of 10 and no offsets, all cut from one 4 x 4 page. Each glyph's page rectangle is its own
// (a 16 x 16 grid cell chosen by the code), so quads show which glyph they came from. No glyph for
// code 0: a missing character measures the shared empty glyph.

#include "render/Font.h"
#include "resources/Handle.h"
#include "resources/ObjCacheMgr.h"

#include <initializer_list>
#include <memory>
#include <string>

inline TRect<float> F10Rect(uint32_t code)
{
    const float cell = 1.0f / 16.0f;
    TRect<float> rect;
    rect.left = static_cast<float>(code % 16) * cell;
    rect.right = rect.left + cell;
    rect.top = static_cast<float>((code / 16) % 16) * cell;
    rect.bottom = rect.top + cell;
    return rect;
}

inline Font::GlyphInfo F10Glyph(uint32_t code, int32_t page = 0)
{
    Font::GlyphInfo glyph;
    glyph.mTexturePage = page;
    glyph.mChannel = 0;
    glyph.mGlyph = F10Rect(code);
    glyph.mWidth = 10.0f;
    glyph.mHeight = 20.0f;
    glyph.mXOffset = 0.0f;
    glyph.mYOffset = 0.0f;
    glyph.mXAdvance = 10.0f;
    return glyph;
}

// Printable ASCII (the space included, with a rectangle of its own), two Latin-1 letters, a
// three-byte and a four-byte character; the page is described (4 x 4 RGBA8, one mip) but holds no
// pixels unless the caller fills it.
inline std::unique_ptr<Font> MakeF10Font()
{
    auto font = std::make_unique<Font>();
    font->mName = String("F10");
    font->mbUnicode = true;
    font->mHeight = 20.0f;
    font->mBase = 16.0f;
    for (uint32_t code = 32; code < 127; ++code)
        font->mGlyphInfo[code] = F10Glyph(code);
    for (uint32_t code : {0xE9u, 0xFCu, 0x20ACu, 0x1F600u})
        font->mGlyphInfo[code] = F10Glyph(code);
    font->mTexturePages.AddDefault();
    QXTexture& page = font->mTexturePages[0];
    page.mName = String("F10_page0");
    page.mWidth = 4;
    page.mHeight = 4;
    page.mNumMipLevels = 1;
    page.mSurfaceFormat = eSurface_RGBA8;
    return font;
}

// A font placed in the object cache under a name, so that handles (and the "font" style attribute)
// find it; the cache owns it from then on.
inline Handle<Font> CacheFont(std::unique_ptr<Font> font, const char* name)
{
    const ResourceAddress address{Symbol(name)};
    ObjCacheMgr::Get()->AddObject(address, font.release(), GetMetaClassDescription<Font>());
    return Handle<Font>(address);
}
