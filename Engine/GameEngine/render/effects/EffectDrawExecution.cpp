#include "render/effects/EffectDrawExecution.h"

#include "render/QXGFXBuffer.h"
#include "render/QXGFXVertexState.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/d3d11/GFXPlatformProgram.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectInputLayoutTable.h"
#include "render/effects/EffectParameterBindings.h"
#include "render/effects/QXEffectProgram.h"

namespace
{
const DrawParameters kNoDrawParameters{};

bool IsDrawable(const QXEffectProgram* program, int32_t pass)
{
    return program != nullptr && pass >= 0 && pass < program->mPassCount &&
           program->mState >= eEffectProgramState_Released;
}

const QXEffectPass* DrawablePass(const QXEffectProgram* program, int32_t pass)
{
    if (!IsDrawable(program, pass) || program->mpPasses == nullptr)
        return nullptr;
    return &program->mpPasses[pass];
}

const QXEffectComputePass* DispatchablePass(const QXEffectProgram* program, int32_t pass)
{
    if (!IsDrawable(program, pass) || program->mpComputePasses == nullptr)
        return nullptr;
    return &program->mpComputePasses[pass];
}

void SetSamplerOverrides(EffectParameterBindings& bindings, const QXEffectProgram& program)
{
    for (int32_t i = 0; i < program.mSamplerOverrideCount; ++i)
    {
        const QXEffectSamplerOverride& entry = program.mpSamplerOverrides[i];
        if (entry.mTextureSlot < static_cast<uint32_t>(kEffectTextureTypeCount))
            bindings.SetSamplerOverride(kEffectFirstTextureType + static_cast<int32_t>(entry.mTextureSlot),
                                        entry.mSamplerState, entry.mMask);
    }
}

QXRenderStateBlock MergeRenderState(const QXRenderStateBlock& item, const QXEffectPass& pass)
{
    // Written out word by word: every draw merges its state.
    const auto word = [&item, &pass](int32_t i) {
        return (pass.mRenderStateValue[i] & pass.mRenderStateMask[i]) |
               (item.mData.mData[i] & ~pass.mRenderStateMask[i]);
    };
    return QXRenderStateBlock(word(0), word(1), word(2));
}

const DrawParameters& ListOf(const DrawParameters* list)
{
    return list != nullptr ? *list : kNoDrawParameters;
}
} // namespace

bool ExecuteEffectDraw(const EffectDrawItem& item, EffectDrawContext& context)
{
    EffectDrawRun run;
    return ExecuteEffectDraw(item, context, run);
}

bool ExecuteEffectDraw(const EffectDrawItem& item, EffectDrawContext& context, EffectDrawRun& run)
{
    // A fresh run matches an item without program or vertex state at pass and slot 0, and answers
    // for it that it cannot draw.
    if (item.mpVertexState != run.mpVertexState || item.mpProgram != run.mpProgram || item.mPass != run.mPass ||
        item.mIndexSlot != run.mIndexSlot || context.mFence != run.mFence)
    {
        // The first item of a run: its program pass, vertex state and the context are checked and its
        // layout looked up (the layout's entry counting as used at this fence), for it and the items
        // after it that share them.
        const QXEffectPass* checked = DrawablePass(item.mpProgram, item.mPass);
        if (checked != nullptr &&
            (checked->mpPlatformProgram == nullptr || item.mpVertexState == nullptr ||
             context.mpInputLayouts == nullptr || context.mpBindings == nullptr || context.mpDevice == nullptr))
            checked = nullptr;
        run = EffectDrawRun{item.mpProgram, item.mPass, item.mpVertexState, item.mIndexSlot, context.mFence,
                            checked,        nullptr};
        if (checked != nullptr)
            run.mpLayout = context.mpInputLayouts->GetInputLayout(
                item.mpVertexState, item.mIndexSlot, checked->mpPlatformProgram, static_cast<int32_t>(context.mFence));
    }
    const QXEffectPass* pass = run.mpEffectPass;
    const GFXPlatformInputLayout* layout = run.mpLayout;
    if (pass == nullptr || layout == nullptr)
        return false;
    ++context.mDrawCount;

    EffectParameterBindings& bindings = *context.mpBindings;
    if (pass->mpPlatformProgram != bindings.mpCurrentProgram)
    {
        // The old program's registers are emptied before the new program is set.
        bindings.Reset();
        context.mpDevice->SetProgram(pass->mpPlatformProgram);
        SetSamplerOverrides(bindings, *item.mpProgram);
        bindings.mpCurrentProgram = pass->mpPlatformProgram;
        bindings.mpCurrentComputeShader = nullptr;
        ++context.mProgramChanges;
    }
    bindings.Bind(ListOf(item.mpParameters), ListOf(item.mpPassParameters), pass->mParameterMask, context.mpTargets);

    // The vertex state's fence only grows: after a run's first draw it already holds this one.
    if (item.mpVertexState->GetLastGPUFence() < context.mFence)
        item.mpVertexState->SetLastGPUFence(context.mFence);
    GFXDrawDesc draw;
    draw.mpVertexBinding = layout;
    draw.mRenderState = MergeRenderState(item.mRenderState, *pass);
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

bool ExecuteEffectDispatch(const EffectDispatchItem& item, EffectDrawContext& context)
{
    const QXEffectComputePass* pass = DispatchablePass(item.mpProgram, item.mPass);
    const GFXPlatformShader* shader =
        pass != nullptr && pass->mpShader != nullptr ? pass->mpShader->mpPlatformShader : nullptr;
    if (shader == nullptr || context.mpBindings == nullptr || context.mpDevice == nullptr)
        return false;
    ++context.mDispatchCount;

    EffectParameterBindings& bindings = *context.mpBindings;
    if (shader != bindings.mpCurrentComputeShader)
    {
        bindings.Reset();
        context.mpDevice->SetComputeProgram(shader);
        SetSamplerOverrides(bindings, *item.mpProgram);
        bindings.mpCurrentComputeShader = shader;
        bindings.mpCurrentProgram = nullptr;
        ++context.mProgramChanges;
    }
    bindings.Bind(ListOf(item.mpParameters), ListOf(item.mpPassParameters), pass->mParameterMask, context.mpTargets);

    GFXDispatchDesc dispatch;
    if (item.mpArguments != nullptr)
    {
        item.mpArguments->SetLastGPUFence(context.mFence);
        dispatch.mpIndirectArguments = item.mpArguments->GetPlatformBuffer();
        dispatch.mIndirectOffset = item.mArgumentOffset;
    }
    else
    {
        dispatch.mGroupsX = GetDispatchGroupCount(item.mDimensions[0], pass->mGroupSize[0]);
        dispatch.mGroupsY = GetDispatchGroupCount(item.mDimensions[1], pass->mGroupSize[1]);
        dispatch.mGroupsZ = GetDispatchGroupCount(item.mDimensions[2], pass->mGroupSize[2]);
    }
    context.mpDevice->Dispatch(dispatch);
    bindings.ReleaseAcquiredTargets(context.mpTargets);
    return true;
}
