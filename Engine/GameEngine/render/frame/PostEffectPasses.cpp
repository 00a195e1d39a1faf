#include "render/frame/PostEffectPasses.h"

#include "core/math/Color.h"
#include "render/RenderFrameTargets.h"
#include "render/StaticRenderResources.h"
#include "render/config/PostEffectTable.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderTargetTable.h"
#include "render/effects/EffectFeature.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/frame/PostEffectPassSupport.h"
#include "render/frame/PostEffectSceneSettings.h"
#include "render/frame/RenderGraphRecords.h"

namespace
{
// The dynamic feature a scene with sharp shadows asks of every post-effect program.
constexpr uint32_t kSharpShadowsDynamicFeature = 1u << (FeatureIndex(EffectFeature::VAR_SHARP_SHADOWS) - 46);

struct PostEffectTargetParameterRow
{
    int32_t mTarget;
    int32_t mParameter;
};

// The built-in targets a post effect reads automatically when its program uses their parameter.
constexpr PostEffectTargetParameterRow kPostEffectTargetParameters[] = {
    {eRenderTargetID_BackBuffer, 55},
    {eRenderTargetID_BackBufferHDR, 56},
    {eRenderTargetID_DepthBuffer, 57},
    {eRenderTargetID_LinearDepth, 58},
    {eRenderTargetID_AlphaMeshLinearDepth, 59},
    {eRenderTargetID_GBuffer0, 61},
    {eRenderTargetID_GBuffer1, 62},
    {eRenderTargetID_Occlusion, 63},
    {eRenderTargetID_EnvLightShadows, 64},
    {eRenderTargetID_DofBlur1x, 65},
    {eRenderTargetID_DofBlur2x, 66},
    {eRenderTargetID_DofBlur3x, 67},
    {eRenderTargetID_NewDepthOfField, 68},
    {eRenderTargetID_NewDepthOfFieldHalf, 69},
    {eRenderTargetID_NewDofNearH, 70},
    {eRenderTargetID_NewDofNearV, 71},
    {eRenderTargetID_NewDofFarH1x, 72},
    {eRenderTargetID_NewDofFarV1x, 73},
    {eRenderTargetID_Bokeh, 74},
    {eRenderTargetID_HBAO, 75},
};

constexpr uint32_t kMipSliceMask = 0xFFFF;

QXRenderStateBlock PostEffectRenderState(const PostEffectDesc& desc)
{
    QXRenderStateBlock block = kDefaultRenderStateBlock;
    const int32_t count =
        desc.mRenderStateCount < kPostEffectMaxStateChanges ? desc.mRenderStateCount : kPostEffectMaxStateChanges;
    for (int32_t i = 0; i < count; ++i)
        QXRenderStateBlock::SetField(block, static_cast<uint32_t>(desc.mRenderState[i].mField),
                                     desc.mRenderState[i].mValue);
    return block;
}

RenderPassParams MakePostEffectPassParams(const PostEffectDesc& desc, const PostEffectParams& params,
                                          const PostEffectProgramInfo& program, int32_t pass)
{
    RenderPassParams out;
    out.mRequiredPassTypes = params.mRequiredPassTypes;
    out.mMarkerColor = static_cast<uint32_t>(desc.mPassTag);
    out.mbOnceHook = pass == 0 && params.mbFirstPass != 0 ? 1 : 0;
    out.mbSwapTargets = (pass == 0 ? desc.mFirstPassFlag : desc.mLaterPassFlag) != 0 ? 1 : 0;
    if (params.mbExplicitTargets != 0)
        out.mTargets = params.mExplicitTargets;
    else
    {
        const int32_t outputs = desc.mOutputCount < kPostEffectMaxOutputs ? desc.mOutputCount : kPostEffectMaxOutputs;
        for (int32_t j = 0; j < outputs; ++j)
            out.mTargets.SetColor(desc.mOutputs[j], j, 0, 0);
        out.mTargets.SetDepth(desc.mDepthTarget, 0, 0);
    }

    if (params.mbLastPassToBackBuffer != 0 && pass == program.mPassCount - 1)
    {
        out.mbBackBuffer = 1;
        out.mbClearOnTargetChange = 1;
        out.mbUseClearValues = 1;
        out.mbUseOwnViewport = 1;
        RenderDevice::GetRenderViewRect(out.mViewport.mWidth, out.mViewport.mHeight, out.mViewport.mX,
                                        out.mViewport.mY);
        out.mbClearColor = 1;
        out.mbClearDepth = 1;
        out.mbClearStencil = 1;
        const Color background = RenderDevice::GetBackgroundColor();
        out.mClearColor[0] = background.r;
        out.mClearColor[1] = background.g;
        out.mClearColor[2] = background.b;
        out.mClearColor[3] = background.a;
    }
    else if (!program.mbCompute)
    {
        for (int32_t c = 0; c < 4; ++c)
            out.mClearColor[c] = desc.mClearColor[c];
        out.mClearDepth = desc.mClearDepth;
        out.mClearStencil = desc.mClearStencil;
        out.mbClearColor = desc.mbClearColor ? 1 : 0;
        out.mbClearDepth = desc.mbClearDepth ? 1 : 0;
        out.mbClearStencil = desc.mbClearStencil ? 1 : 0;
        out.mbUseClearValues = 1;
        out.mbClearOnTargetChange = desc.mbClearColor || desc.mbClearDepth || desc.mbClearStencil ? 1 : 0;
    }
    return out;
}

// Fills the pass's binding table and declares every target it reads or writes.
void BindPostEffectPass(PostEffectBindingTable& table, RenderPass& pass, RenderFrameTargets& targets,
                        const PostEffectDesc& desc, const PostEffectParams& params,
                        const PostEffectProgramInfo& program, int32_t passIndex)
{
    const EffectParameterMask& used = program.mUsed;
    BindPostEffectLookupTextures(table.mEntries, used);
    const int32_t outputs = desc.mOutputCount < kPostEffectMaxOutputs ? desc.mOutputCount : kPostEffectMaxOutputs;
    const int32_t inputs = desc.mInputCount < kPostEffectMaxInputs ? desc.mInputCount : kPostEffectMaxInputs;

    // A later pass reads what the passes before it wrote through the inputs of the same number.
    if (passIndex > 0)
        for (int32_t j = 0; j < outputs; ++j)
        {
            const int32_t type = kPostEffectInputParameter + j;
            if (!used.Test(static_cast<uint32_t>(type)))
                continue;
            table.BindTarget(type, desc.mOutputs[j], 0);
            pass.AddTargetDependency(targets, desc.mOutputs[j]);
        }
    for (int32_t k = passIndex == 0 ? 0 : outputs; k < inputs; ++k)
    {
        const int32_t type = kPostEffectInputParameter + k;
        if (!used.Test(static_cast<uint32_t>(type)))
            continue;
        const int32_t overrideId = params.mInputOverrides[k];
        const int32_t target = overrideId != -1 ? overrideId : desc.mInputs[k].mTarget;
        const uint32_t mipSlice = overrideId != -1 ? 0 : static_cast<uint32_t>(desc.mInputs[k].mOption) & kMipSliceMask;
        table.BindTarget(type, target, mipSlice);
        pass.AddTargetDependency(targets, target);
    }
    if (program.mbCompute)
        for (int32_t j = 0; j < outputs; ++j)
        {
            const int32_t type = kPostEffectOutputParameter + j;
            if (!used.Test(static_cast<uint32_t>(type)))
                continue;
            table.BindTarget(type, desc.mOutputs[j], 0, true);
            pass.AddTargetDependency(targets, desc.mOutputs[j]);
        }
    for (const PostEffectTargetParameterRow& row : kPostEffectTargetParameters)
    {
        if (!used.Test(static_cast<uint32_t>(row.mParameter)))
            continue;
        table.BindTarget(row.mParameter, row.mTarget, 0);
        pass.AddTargetDependency(targets, row.mTarget);
    }
}
} // namespace

int32_t GetPostEffectTargetParameter(int32_t targetId)
{
    for (const PostEffectTargetParameterRow& row : kPostEffectTargetParameters)
        if (row.mTarget == targetId)
            return row.mParameter;
    return -1;
}

bool RenderPostEffect(RenderView& view, RenderFrameTargets& targets, int32_t id, const PostEffectParams& params)
{
    if (id < 0 || id >= kPostEffectCount)
        return false;
    const PostEffectDesc& desc = GetPostEffectDesc(id);
    PostEffectSceneSettings settings;
    ReadPostEffectSceneSettings(view.GetScene(), settings);
    const uint32_t dynamicKey = settings.mbSharpShadows ? kSharpShadowsDynamicFeature : 0;

    PostEffectProgramInfo program;
    if (!GetPostEffectProgram(view, desc.mEffectType, params.mFeatureKey, dynamicKey, program))
        return false;
    const char* effectName = GetEffectTypeName(desc.mEffectType);
    if (effectName == nullptr)
        effectName = "";

    RenderView* into = &view;
    if (params.mbOwnSubView != 0 || params.mbOwnSubViewSecond != 0)
    {
        if (view.mpSceneRecord == nullptr)
            return false;
        RenderView* own = view.mpSceneRecord->CreateView(view.mParams);
        if (own == nullptr)
            return false;
        own->SetName("Post Effect \"%s\"", effectName);
        const RenderSubViewOptions options{1, 1, static_cast<uint8_t>(params.mbOwnSubView == 0 ? 1 : 0)};
        if (!view.LinkSubView(options, own))
            return false;
        into = own;
    }

    // The post effects producing inputs not written yet this frame go first, into the same view.
    const int32_t inputs = desc.mInputCount < kPostEffectMaxInputs ? desc.mInputCount : kPostEffectMaxInputs;
    for (int32_t i = 0; i < inputs; ++i)
    {
        if (params.mInputOverrides[i] != -1 ||
            !program.mUsed.Test(static_cast<uint32_t>(kPostEffectInputParameter + i)))
            continue;
        const PostEffectInput& input = desc.mInputs[i];
        if (targets.IsUsed(input.mTarget))
            continue;
        if (input.mProducer == -1)
            return false;
        PostEffectParams producer = params;
        producer.mbLastPassToBackBuffer = 0;
        producer.mbOwnSubViewSecond = 0;
        if (!RenderPostEffect(*into, targets, input.mProducer, producer))
            return false;
    }

    const QXRenderStateBlock renderState = PostEffectRenderState(desc);
    for (int32_t i = 0; i < program.mPassCount; ++i)
    {
        RenderPass* pass = into->AddPass(MakePostEffectPassParams(desc, params, program, i), targets);
        if (pass == nullptr)
            return false;
        pass->SetName("Post Effect \"%s\", pass %d", effectName, i);

        DrawParameters* parameters = nullptr;
        if (program.mbCompute)
        {
            DispatchCall* dispatch = pass->NewDispatch();
            if (dispatch == nullptr)
                return false;
            dispatch->mpProgramSet = program.mpProgram;
            dispatch->mProgramIndex = static_cast<uint32_t>(i);
            dispatch->mThreadCounts[0] = static_cast<uint32_t>(pass->mWidth > 0 ? pass->mWidth : 0);
            dispatch->mThreadCounts[1] = static_cast<uint32_t>(pass->mHeight > 0 ? pass->mHeight : 0);
            dispatch->mThreadCounts[2] = 1;
            parameters = &dispatch->mParameters;
        }
        else
        {
            DrawCall* draw = pass->NewDraw();
            if (draw == nullptr)
                return false;
            draw->mRenderState = renderState;
            draw->mpProgramSet = program.mpProgram;
            draw->mProgramIndex = static_cast<uint8_t>(i);
            SetPostEffectQuadDraw(*draw, pass->mpView != nullptr ? pass->mpView->mFrameNumber : 0);
            parameters = &draw->mParameters;
        }

        PostEffectBindingTable table;
        BindPostEffectPass(table, *pass, targets, desc, params, program, i);
        if (!AddPostEffectBindings(*parameters, *pass->mpHeap, table))
            return false;
    }
    return true;
}

void RenderGlow(RenderView& view, RenderFrameTargets& targets, bool)
{
    constexpr int32_t kGlowBlurEffect = 6;
    constexpr int32_t kGlowEffect = 1;
    RenderView* glow = view.AddSubViewCopy(RenderSubViewOptions{1, 1, 1});
    if (glow == nullptr)
        return;
    glow->SetName("Glow");
    const PostEffectParams noParams;
    if (RenderPostEffect(*glow, targets, kGlowBlurEffect, noParams))
        RenderPostEffect(view, targets, kGlowEffect, noParams);
}

int32_t GetAntiAliasingPostEffect()
{
    constexpr int32_t kCopyEffect = 19;
    constexpr int32_t kFXAAEffect = 18;
    constexpr int32_t kSMAAEffect = 17;
    if (!RenderDevice::GetFXAntiAliasing())
        return kCopyEffect;
    if (RenderFeatures::GetQualityLevel() == eRenderQuality_High && RenderDevice::GetFXAntiAliasingType() == 0)
        return kSMAAEffect;
    return kFXAAEffect;
}
