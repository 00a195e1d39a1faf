#pragma once

// The text tests' fonts and images, placed in the object cache once per process: "F10.font" (see
// support/F10Font.h), "F10Field.font" (F10 drawing distance fields), and the images "icon.d3dtx"
// (16 x 8) and "wide.d3dtx" (40 x 20, a UV window of its atlas).

#include "render/QXTexture.h"
#include "resources/ObjCacheMgr.h"
#include "support/F10Font.h"
#include "text/TextStyle.h"

#include <memory>

inline Handle<Font> F10()
{
    static const Handle<Font> sFont = CacheFont(MakeF10Font(), "F10.font");
    return sFont;
}

inline Handle<Font> F10Field()
{
    static const Handle<Font> sFont = [] {
        std::unique_ptr<Font> font = MakeF10Font();
        font->mIsDistanceField = true;
        return CacheFont(std::move(font), "F10Field.font");
    }();
    return sFont;
}

inline Handle<QXTexture> CachedImage(const char* name, uint32_t width, uint32_t height, float uvX = 0.0f,
                                     float uvY = 0.0f, float scaleX = 1.0f, float scaleY = 1.0f)
{
    const ResourceAddress address{Symbol(name)};
    auto* texture = new QXTexture();
    texture->mName = String(name);
    texture->mWidth = width;
    texture->mHeight = height;
    texture->mUVOffset = Vector2(uvX, uvY);
    texture->mUVScale = Vector2(scaleX, scaleY);
    ObjCacheMgr::Get()->AddObject(address, texture, GetMetaClassDescription<QXTexture>());
    return Handle<QXTexture>(address);
}

inline Handle<QXTexture> Icon()
{
    static const Handle<QXTexture> sImage = CachedImage("icon.d3dtx", 16, 8);
    return sImage;
}

inline Handle<QXTexture> WideImage()
{
    static const Handle<QXTexture> sImage = CachedImage("wide.d3dtx", 40, 20, 0.25f, 0.5f, 0.5f, 0.25f);
    return sImage;
}

// Images are added once; the handles stay for the process.

// White F10 text at scale 1, no shadow.
inline TextStyle F10Style()
{
    TextStyle style;
    style.mhFont = F10();
    return style;
}
