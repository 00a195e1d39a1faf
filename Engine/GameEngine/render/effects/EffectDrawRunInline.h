#pragma once

// The steady part of a walk's draw, for the walks that issue thousands of items a frame (a render
// pass's records): included where such a walk is, so that the item built for each record is never
// stored and read back and the draw costs no call of its own. Everything else includes
// EffectDrawExecution.h and calls ExecuteEffectDraw, which is this.

#include "render/QXGFXBuffer.h"
#include "render/QXGFXVertexState.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectDrawExecution.h"
#include "render/effects/EffectParameterBindings.h"
#include "render/effects/QXEffectProgram.h"

// The first item of a run: its program pass, vertex state and the context are checked and its
// layout looked up (the layout's entry counting as used at this fence), for it and the items after
// it that share them.
void StartEffectDrawRun(const EffectDrawItem& item, const EffectDrawContext& context, EffectDrawRun& run);
// The old program's registers are emptied, then the pass's program and its sampler overrides set.
void ChangeEffectDrawProgram(const EffectDrawItem& item, const QXEffectPass& pass, EffectDrawContext& context);
// The list to bind for a list pointer: an empty one for none.
extern const DrawParameters kNoEffectDrawParameters;
inline const DrawParameters& EffectDrawList(const DrawParameters* list)
{
    return list != nullptr ? *list : kNoEffectDrawParameters;
}

[[gnu::always_inline]] inline bool ExecuteEffectDrawInRun(const EffectDrawItem& item, EffectDrawContext& context,
                                                          EffectDrawRun& run)
{
    // A fresh run matches an item without program or vertex state at pass and slot 0, and answers
    // for it that it cannot draw.
    if (item.mpVertexState != run.mpVertexState || item.mpProgram != run.mpProgram || item.mPass != run.mPass ||
        item.mIndexSlot != run.mIndexSlot || context.mFence != run.mFence)
        StartEffectDrawRun(item, context, run);
    const QXEffectPass* pass = run.mpEffectPass;
    const GFXPlatformInputLayout* layout = run.mpLayout;
    if (pass == nullptr || layout == nullptr)
        return false;
    ++context.mDrawCount;

    EffectParameterBindings& bindings = *context.mpBindings;
    if (pass->mpPlatformProgram != bindings.mpCurrentProgram)
        ChangeEffectDrawProgram(item, *pass, context);
    bindings.Bind(EffectDrawList(item.mpParameters), EffectDrawList(item.mpPassParameters), pass->mParameterMask,
                  context.mpTargets);

    // The vertex state's fence only grows: after a run's first draw it already holds this one.
    if (item.mpVertexState->GetLastGPUFence() < context.mFence)
        item.mpVertexState->SetLastGPUFence(context.mFence);
    GFXDrawDesc draw;
    draw.mpVertexBinding = layout;
    // Written out word by word: every draw merges its state with the pass's.
    const auto word = [&item, pass](int32_t i) {
        return (pass->mRenderStateValue[i] & pass->mRenderStateMask[i]) |
               (item.mRenderState.mData.mData[i] & ~pass->mRenderStateMask[i]);
    };
    draw.mRenderState = QXRenderStateBlock(word(0), word(1), word(2));
    draw.mScissor = item.mScissor;
    draw.mPrimitiveKind = item.mPrimitiveKind;
    draw.mStartIndex = item.mStartIndex;
    draw.mPrimitiveCount = item.mPrimitiveCount;
    draw.mInstanceCount = item.mInstanceCount;
    if (item.mpArguments != nullptr)
    {
        item.mpArguments->SetLastGPUFence(context.mFence);
        draw.mpIndirectArguments = item.mpArguments->GetPlatformBuffer();
        draw.mIndirectOffset = item.mArgumentOffset;
    }
    context.mpDevice->Draw(draw);
    // Most draws acquire no render target.
    if (bindings.mAcquiredCount != 0)
        bindings.ReleaseAcquiredTargets(context.mpTargets);
    return true;
}
