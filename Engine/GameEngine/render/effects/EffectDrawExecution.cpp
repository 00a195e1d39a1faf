#include "render/effects/EffectDrawExecution.h"

#include "render/QXGFXBuffer.h"
#include "render/QXGFXVertexState.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/d3d11/GFXPlatformProgram.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectDrawRunInline.h"
#include "render/effects/EffectInputLayoutTable.h"
#include "render/effects/EffectParameterBindings.h"
#include "render/effects/QXEffectProgram.h"

const DrawParameters kNoEffectDrawParameters{};

namespace
{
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

} // namespace

bool ExecuteEffectDraw(const EffectDrawItem& item, EffectDrawContext& context)
{
    EffectDrawRun run;
    return ExecuteEffectDraw(item, context, run);
}

void StartEffectDrawRun(const EffectDrawItem& item, const EffectDrawContext& context, EffectDrawRun& run)
{
    const QXEffectPass* checked = DrawablePass(item.mpProgram, item.mPass);
    if (checked != nullptr &&
        (checked->mpPlatformProgram == nullptr || item.mpVertexState == nullptr || context.mpInputLayouts == nullptr ||
         context.mpBindings == nullptr || context.mpDevice == nullptr))
        checked = nullptr;
    run = EffectDrawRun{item.mpProgram, item.mPass, item.mpVertexState, item.mIndexSlot, context.mFence,
                        checked,        nullptr};
    if (checked != nullptr)
        run.mpLayout = context.mpInputLayouts->GetInputLayout(
            item.mpVertexState, item.mIndexSlot, checked->mpPlatformProgram, static_cast<int32_t>(context.mFence));
}

void ChangeEffectDrawProgram(const EffectDrawItem& item, const QXEffectPass& pass, EffectDrawContext& context)
{
    EffectParameterBindings& bindings = *context.mpBindings;
    bindings.Reset();
    context.mpDevice->SetProgram(pass.mpPlatformProgram);
    SetSamplerOverrides(bindings, *item.mpProgram);
    bindings.mpCurrentProgram = pass.mpPlatformProgram;
    bindings.mpCurrentComputeShader = nullptr;
    ++context.mProgramChanges;
}

bool ExecuteEffectDraw(const EffectDrawItem& item, EffectDrawContext& context, EffectDrawRun& run)
{
    return ExecuteEffectDrawInRun(item, context, run);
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
    bindings.Bind(EffectDrawList(item.mpParameters), EffectDrawList(item.mpPassParameters), pass->mParameterMask,
                  context.mpTargets);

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
