#pragma once

// The post-effect descriptions (ids 0 to 50): which effect program a post effect runs, the built-in
// targets it reads and writes, its clears and render state, and for each input the post effect
// that must run first to produce it. BuildPostEffectTable rebuilds them together with the built-in
// render target table, whenever the quality level or a preference that shapes them changes.
//
// Rebuilt in place on the main thread, read by the game and render threads without a lock.

#include <cstdint>

constexpr int32_t kPostEffectCount = 51;
constexpr int32_t kPostEffectMaxInputs = 8;
constexpr int32_t kPostEffectMaxOutputs = 4;
constexpr int32_t kPostEffectMaxStateChanges = 8;
// The effect type of a description that runs no program.
constexpr int32_t kPostEffectNoEffectType = 141;

struct PostEffectInput
{
    int32_t mProducer; // the post effect that must run first to produce the input; -1 none
    int32_t mTarget;   // built-in render target id
    int32_t mOption;   // the low 16 bits go with the binding
};

// One field of the render state block and its value: the post effect's render state is the default
// block with these fields set, in order.
struct RenderStateFieldValue
{
    int32_t mField;
    uint32_t mValue;
};

struct PostEffectDesc
{
    int32_t mEffectType;
    PostEffectInput mInputs[kPostEffectMaxInputs];
    int32_t mOutputs[kPostEffectMaxOutputs]; // colour target ids, -1 unused
    int32_t mDepthTarget;                    // -1 none
    int32_t mInputCount;
    int32_t mOutputCount;
    float mClearColor[4];
    float mClearDepth;
    uint32_t mClearStencil;
    bool mbClearColor;
    bool mbClearDepth;
    bool mbClearStencil;
    RenderStateFieldValue mRenderState[kPostEffectMaxStateChanges];
    int32_t mRenderStateCount;
    int32_t mPassTag;       // copied into every pass of the effect
    uint8_t mFirstPassFlag; // the render frame's per-pass option for pass 0
    uint8_t mLaterPassFlag; // and for the passes after it
};

// Rebuilds the built-in render targets for the level, then every post-effect description: reset,
// filled, producers resolved.
void BuildPostEffectTable(int32_t level);
// The description of a post-effect id (0 to 50).
const PostEffectDesc& GetPostEffectDesc(int32_t id);
// Counts the rebuilds since the process started; readers compare it to notice a rebuild.
uint32_t GetPostEffectTableGeneration();
