#pragma once

// What draw execution reads of an effect program: its state, its passes' platform objects,
// parameter masks, render state values and group sizes, and the sampler states it forces. The
// effect cache's program records answer it; draw items point at it.

#include "render/effects/EffectParameterTypes.h"
#include "render/states/RenderStateBlock.h"

#include <cstdint>

struct GFXPlatformProgram;
struct GFXPlatformShader;

// A program's states from which it can draw.
constexpr int32_t kEffectProgramDrawableState = 5;

// A sampler state forced on one texture slot (effect parameter minus 43): where a mask bit is set,
// the program's bit wins over the bound texture's.
struct EffectDrawSamplerOverride
{
    uint32_t mTextureSlot = 0;
    uint32_t mSamplerState = 0;
    uint32_t mMask = 0;
};

struct EffectDrawPass
{
    const GFXPlatformProgram* mpPlatformProgram = nullptr; // graphics passes
    const GFXPlatformShader* mpComputeShader = nullptr;    // compute passes
    EffectParameterMask mParameterMask;                    // the types its shaders read
    QXRenderStateBlock mRenderStateValue{0, 0, 0};
    QXRenderStateBlock mRenderStateMask{0, 0, 0}; // where a bit is set the pass's value wins
    uint32_t mGroupSize[3] = {};                  // compute passes: threads per group
};

struct EffectDrawProgram
{
    int32_t mState = 0;
    int32_t mPassCount = 0;
    const EffectDrawPass* mpPasses = nullptr;
    const EffectDrawSamplerOverride* mpSamplerOverrides = nullptr;
    int32_t mSamplerOverrideCount = 0;
};
