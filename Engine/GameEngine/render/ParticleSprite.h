#pragma once

// A sprite sheet ("sprite" resource): mTextureX x mTextureY equal cells of one texture, numbered
// across the whole sheet from the top-left cell, and named runs of them. An animation is the run of
// mFrameCount cells from mStartFrame. mSpriteSize is the size of one cell, which scales every
// particle's quad; mBlendMode is the material blend mode the cells draw with (1, alpha blending, by
// default). Particle buckets and their vertex writers read the sheet; overlays draw it.
//
#include <cstdint>

#include "containers/DCArray.h"
#include "containers/SArray.h"
#include "core/math/Vector2.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "render/BlendMode.h"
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

    // The index of the first animation named `name`, or -1.
    int32_t FindAnimation(const Symbol& name) const;

    // The blend mode of a new sheet: alpha blending.
    static constexpr int32_t kDefaultBlendMode = 1;

    // Meta operation 22 (set object name): the given text (a String) becomes mName; 1, or 0 without
    // an object or a text.
    static int32_t MetaOperation_SetObjectName(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                               void* pUserData);

    String mName;
    SArray<Handle<QXTexture>, 1> mhTexture;
    int32_t mTextureX = 1;
    int32_t mTextureY = 1;
    Vector2 mSpriteSize = Vector2(1.0f, 1.0f);
    BlendMode mBlendMode{{}, kDefaultBlendMode};
    DCArray<Animation> mAnimations;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ParticleSprite>)
{
    return "ParticleSprite";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ParticleSprite::Animation>)
{
    return "ParticleSprite::Animation";
}
template <>
MetaClassDescription* GetMetaClassDescription<ParticleSprite>();
template <>
MetaClassDescription* GetMetaClassDescription<ParticleSprite::Animation>();
