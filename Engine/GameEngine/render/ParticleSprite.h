#pragma once

// STAND-IN for the particle sprite-sheet resource until mesh render objects and legacy text build
// it: the fields particle buckets and their vertex writers read. A sheet holds mTextureX x
// mTextureY frames numbered across the whole sheet; an animation is the run of mFrameCount frames
// from mStartFrame. mSpriteSize is the size of one sprite, which scales every particle's quad.

#include <cstdint>
#include <vector>

#include "core/math/Vector2.h"
#include "core/text/Symbol.h"

class ParticleSprite
{
public:
    struct Animation
    {
        Symbol mName;
        int32_t mStartFrame = 0;
        int32_t mFrameCount = 0;
    };

    std::vector<Animation> mAnimations;
    int32_t mTextureX = 1;
    int32_t mTextureY = 1;
    Vector2 mSpriteSize = Vector2(1.0f, 1.0f);
};
