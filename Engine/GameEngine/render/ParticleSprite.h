#pragma once

// A sprite sheet ("sprite" resource): mTextureX x mTextureY equal cells of one texture, numbered
// across the whole sheet from the top-left cell, and named runs of them. An animation is the run of
// mFrameCount cells from mStartFrame. mSpriteSize is the size of one cell, which scales every
// particle's quad; mBlendMode is the material blend mode the cells draw with (1, alpha blending, by
// default). Particle buckets and their vertex writers read the sheet; overlays draw it.
//
// The animations are kept in a std::vector until the type and its animation records are described
// (the legacy text types), which makes them the engine's DCArray.

#include <cstdint>
#include <vector>

#include "core/math/Vector2.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "resources/Handle.h"

class MetaClassDescription;
class MetaMemberDescription;
class QXTexture;

class ParticleSprite
{
public:
    struct Animation
    {
        Symbol mName;
        int32_t mStartFrame = 0;
        int32_t mFrameCount = 0;
    };

    // The blend mode of a new sheet: alpha blending.
    static constexpr int32_t kDefaultBlendMode = 1;

    // Meta operation 22 (set object name): the given text (a String) becomes mName; 1, or 0 without
    // an object or a text.
    static int32_t MetaOperation_SetObjectName(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                               void* pUserData);

    String mName;
    Handle<QXTexture> mhTexture;
    int32_t mTextureX = 1;
    int32_t mTextureY = 1;
    Vector2 mSpriteSize = Vector2(1.0f, 1.0f);
    int32_t mBlendMode = kDefaultBlendMode;
    std::vector<Animation> mAnimations;
};
