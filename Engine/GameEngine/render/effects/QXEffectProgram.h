#pragma once

// The records of the effect cache: a shader of a shader pack, a program's passes and sampler
// overrides, the program itself and the variant set that holds the programs of one effect type,
// static feature set, quality and material key. Every record is made once by the cache and lives
// until the cache is destroyed, so draw items may point at programs and passes without counting;
// only the device objects inside them come and go.

#include "core/jobs/JobHandleBase.h"
#include "core/object/Ptr.h"
#include "render/JobOwner.h"
#include "render/effects/EffectFeatureKey.h"
#include "render/effects/EffectParameterTypes.h"

#include <atomic>
#include <cstdint>

class DataStream;
struct GFXPlatformProgram;
struct GFXPlatformShader;
struct QXEffectVariantSet;

// Where a program stands; the cache keeps one list per value (0, 2 and 3 stay empty).
enum EffectProgramState : int8_t
{
    eEffectProgramState_None = -1,    // a fresh record, in no list
    eEffectProgramState_Failed = 1,   // its last creation failed
    eEffectProgramState_Creating = 4, // creation jobs pending
    eEffectProgramState_Released = 5, // no device objects: after loading and after eviction
    eEffectProgramState_Ready = 6,    // device objects made; the list is least recently used first
};
constexpr int32_t kEffectProgramStateCount = 7;

// The OR of two parameter masks, into the first.
inline void OrParameterMask(EffectParameterMask& into, const EffectParameterMask& from)
{
    for (int i = 0; i < 4; ++i)
        into.mWords[i] |= from.mWords[i];
}

// One compiled shader of a pack: where its bytes lie in the pack stream and, once a program using it
// is created, its platform shader. Shared by the programs of one pack that name its index.
struct QXEffectShader
{
    QXEffectShader* mpPrev = nullptr; // the cache's shader list, in load order
    QXEffectShader* mpNext = nullptr;
    GFXPlatformShader* mpPlatformShader = nullptr; // null until created
    EffectParameterMask mParameterMask;
    uint32_t mStage = 0; // 0 vertex, 1 pixel, 2 geometry, 3 compute
    uint32_t mOffset = 0;
    uint32_t mSize = 0;
    std::atomic<int32_t> mRefCount{0}; // one per program creation that uses it
    JobHandleBase mJob;                // the pending creation job; empty when none
};

// A sampler state that a program forces on one texture slot (0-78: effect parameter minus 43):
// where a mask bit is set, the program's bit wins over the bound texture's.
struct QXEffectSamplerOverride
{
    uint32_t mTextureSlot = 0;
    uint32_t mSamplerState = 0;
    uint32_t mMask = 0;
};

// One pass of a graphics program (effect types outside the compute category).
struct QXEffectPass
{
    EffectParameterMask mParameterMask;              // OR of its shaders' masks
    QXEffectShader* mpShaders[3] = {};               // vertex, pixel, geometry; null when absent
    GFXPlatformProgram* mpPlatformProgram = nullptr; // null until created
    uint32_t mRenderStateValue[3] = {};
    uint32_t mRenderStateMask[3] = {};
};

// One pass of a compute program.
struct QXEffectComputePass
{
    EffectParameterMask mParameterMask;
    QXEffectShader* mpShader = nullptr;
    uint32_t mGroupSize[3] = {};
};

// A program: the passes of one variant (dynamic feature set) of a variant set, with what it needs
// to be made on the device (the pack stream its shaders are read from) and its place in the cache.
struct QXEffectProgram : JobOwnerBase
{
    QXEffectProgram* mpPrev = nullptr; // its state list
    QXEffectProgram* mpNext = nullptr;
    Ptr<DataStream> mpPackStream; // keeps the pack open for its shaders' bytes
    QXEffectVariantSet* mpSet = nullptr;
    DynamicFeatureSet mDynamicSet = 0;
    EffectParameterMask mParameterMask;             // OR of its passes' masks
    QXEffectPass* mpPasses = nullptr;               // graphics form; null for compute programs
    QXEffectComputePass* mpComputePasses = nullptr; // compute form; null otherwise
    QXEffectSamplerOverride* mpSamplerOverrides = nullptr;
    int32_t mLastUsedFrame = 0;
    uint16_t mPreloadTick = 0; // 0: not protected from eviction
    uint16_t mFlags = 0;       // kHoldsShaderReferences
    int8_t mState = eEffectProgramState_None;
    uint8_t mPassCount = 0;
    uint8_t mSamplerOverrideCount = 0;
    uint8_t mFailedAttempts = 0;

    static constexpr uint16_t kHoldsShaderReferences = 1u << 1;

    bool IsCompute() const { return mpComputePasses != nullptr; }
    // The parameter mask of a pass (either form); null for an index out of range.
    const EffectParameterMask* GetPassMask(int32_t pass) const
    {
        if (pass < 0 || pass >= mPassCount)
            return nullptr;
        return IsCompute() ? &mpComputePasses[pass].mParameterMask : &mpPasses[pass].mParameterMask;
    }
};

// A node of a variant set's program buckets: a program under a dynamic key (its own or an alias).
struct QXEffectProgramNode
{
    QXEffectProgramNode* mpNext = nullptr;
    QXEffectProgram* mpProgram = nullptr;
    DynamicFeatureSet mKey = 0;
};

// The programs of one effect type, static feature set, quality and material key, found by their
// dynamic feature set.
struct QXEffectVariantSet
{
    QXEffectVariantSet* mpNextSet = nullptr; // the cache's list of every set
    StaticFeatureSet mStaticSet = 0;
    int32_t mQuality = 0;
    uint64_t mMaterialKey = 0;
    uint16_t mEffectType = 0;
    uint16_t mBucketCount = 0;
    QXEffectProgramNode** mpBuckets = nullptr;
};
