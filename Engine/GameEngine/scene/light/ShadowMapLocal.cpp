#include "scene/light/ShadowMapLocal.h"

#include <algorithm>

#include "render/QXTexture.h"
#include "render/RenderFrameTargets.h"
#include "render/d3d11/RenderTargetUsage.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/light/EnvLightShadowCaches.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowMapEVSM.h"
#include "scene/light/ShadowMaps.h"

namespace
{
// The views of one map and its casters from two of the lists.
bool DrawMap(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& parentView,
             const EnvLightShadowRequest& request, ShadowViewKind kind, const ShadowViewOutput& output, int32_t first,
             int32_t second, bool bStatic, RenderView* (&views)[kMaxLightShadowViews])
{
    const int32_t made = CreateShadowViews(views, kind, args, parentView, request.mpName, output, request.mpCameras,
                                           request.mCameraCount);
    if (made == 0)
        return false;
    const ShadowCasterLists& casters = *request.mpCasters;
    for (const int32_t list : {first, second})
        AssignCastersToShadowViews(args, views, request.mCameraCount, request.mpState, casters.mpEntries[list],
                                   casters.mCounts[list], bStatic);
    ++context.mStats.mShadowMapsRendered;
    context.mStats.mTexelsRendered += static_cast<int64_t>(output.mSize) * output.mSize;
    return true;
}

// A depth map of the output's size: into the light's kept texture (made here) when the state keeps
// its static map and the device can make one, else a frame-local target.
ShadowViewOutput FrameMapOutput(const ShadowFrameArgs& args, const ShadowViewOutput& like, const char* format,
                                const char* name, EnvLightLocalShadowCache* pKeeper = nullptr)
{
    ShadowViewOutput output = like;
    output.mTarget = -1;
    if (args.mpTargets == nullptr || like.mSize <= 0)
        return output;
    RenderTargetDesc desc;
    desc.mWidth = like.mSize;
    desc.mHeight = like.mSize;
    desc.mUsage = eRenderTargetUsage_ShadowMap24;
    QXTexture* texture = nullptr;
    if (pKeeper != nullptr && pKeeper->mbKeepsStaticMap)
    {
        QXRenderResource::Release(pKeeper->mpShadowTexture);
        pKeeper->mpShadowTexture = texture = CreateShadowMapTexture(like.mSize, desc.mUsage);
    }
    output.mTarget = texture != nullptr ? args.mpTargets->AddTextureTarget(args.mpUpdates, texture, desc)
                                        : args.mpTargets->AddTarget(desc);
    if (output.mTarget >= 0)
        args.mpTargets->SetTargetName(output.mTarget, format, name);
    output.mSlice = 0;
    output.mbDepth = true;
    output.mDepthTarget = -1;
    output.mRect[0] = output.mRect[1] = 0.0f;
    output.mRect[2] = output.mRect[3] = 1.0f;
    return output;
}
} // namespace

bool IsThrottledShadowDue(float priority, int32_t skippedFrames)
{
    return priority > 0.6f || (skippedFrames >= 1 && priority > 0.4f) || (skippedFrames >= 2 && priority > 0.3f) ||
           (skippedFrames >= 3 && priority > 0.2f) || skippedFrames >= 4;
}

ShadowDynamicDecision DecideDynamicShadow(const EnvLightLocalShadowCache* pState, const ShadowCasterLists& casters,
                                          float priority)
{
    if (pState == nullptr || casters.mCounts[ShadowCasterLists::eDynamic] > 0 ||
        static_cast<size_t>(casters.mCounts[ShadowCasterLists::eDynamicCached]) != pState->mDynamicKeys.size())
        return eShadowDynamic_Render;
    if ((pState->mDynamicFlags & ShadowCasterItem::kFlagMovingCaster) == 0)
        return eShadowDynamic_Keep;
    return IsThrottledShadowDue(priority, pState->mSkippedFrames) ? eShadowDynamic_Due : eShadowDynamic_Skip;
}

bool RenderEnvLightShadowMaps(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& parentView,
                              const EnvLightShadowRequest& request, EnvLightShadowResult& result)
{
    result = EnvLightShadowResult{};
    if (request.mpCasters == nullptr || request.mpCameras == nullptr || request.mCameraCount <= 0 ||
        args.mpTargets == nullptr)
        return false;
    const ShadowCasterLists& casters = *request.mpCasters;
    EnvLightLocalShadowCache* state = request.mpState;
    const bool evsm = context.mMode == 0;
    const char* name = request.mpName != nullptr ? request.mpName : "";

    // ---- the static part ----
    const int32_t staticCount =
        casters.mCounts[ShadowCasterLists::eStatic] + casters.mCounts[ShadowCasterLists::eStaticCached];
    const bool staticChanged =
        state != nullptr &&
        (casters.mCounts[ShadowCasterLists::eStatic] > 0 ||
         static_cast<size_t>(casters.mCounts[ShadowCasterLists::eStaticCached]) != state->mStaticKeys.size());
    if (staticChanged)
        state->Reset(true);

    result.mDecision = DecideDynamicShadow(state, casters, request.mPriority);
    const bool dynamicDue = result.mDecision == eShadowDynamic_Render || result.mDecision == eShadowDynamic_Due;
    // A kept static map stands until its casters change; one held only by the frame is gone by the
    // next, so it is drawn again whenever the light's output is made again.
    QXTexture* kept = state != nullptr && state->mbKeepsStaticMap && !staticChanged
                          ? static_cast<QXTexture*>(state->mpShadowTexture)
                          : nullptr;
    if (staticCount > 0 && state != nullptr && (staticChanged || (dynamicDue && kept == nullptr)))
    {
        if (!staticChanged)
            state->mStaticKeys.clear();
        ShadowViewOutput output = FrameMapOutput(args, request.mOutput, "Static ShadowMap %s", name, state);
        RenderView* views[kMaxLightShadowViews];
        if (output.mTarget >= 0 && DrawMap(context, args, parentView, request, eShadowView_Static, output,
                                           ShadowCasterLists::eStatic, ShadowCasterLists::eStaticCached, true, views))
        {
            result.mbStaticRendered = true;
            result.mStaticMap = output.mTarget;
        }
        std::sort(state->mStaticKeys.begin(), state->mStaticKeys.end());
    }

    // ---- the dynamic part ----
    if (result.mDecision == eShadowDynamic_Skip)
        ++state->mSkippedFrames;
    if (dynamicDue || result.mbStaticRendered)
    {
        if (state != nullptr)
        {
            state->mDynamicFlags = 0;
            state->mDynamicKeys.clear();
        }
        const ShadowViewOutput output =
            evsm ? FrameMapOutput(args, request.mOutput, "Dynamic ShadowMap %s", name) : request.mOutput;
        if (output.mTarget >= 0 &&
            DrawMap(context, args, parentView, request, eShadowView_Dynamic, output, ShadowCasterLists::eDynamic,
                    ShadowCasterLists::eDynamicCached, false, result.mpViews))
        {
            result.mbDynamicRendered = true;
            result.mDynamicMap = evsm ? output.mTarget : -1;
        }
        if (state != nullptr)
        {
            std::sort(state->mDynamicKeys.begin(), state->mDynamicKeys.end());
            state->mSkippedFrames = 0;
        }
    }

    const bool rendered = result.mbStaticRendered || result.mbDynamicRendered;
    if (evsm && rendered)
    {
        RenderViewParams params;
        params.mpCamera = parentView.mParams.mpCamera;
        params.mViewKind = request.mOutput.mViewKind;
        params.mbCull = 0;
        RenderView* convert = parentView.AddSubView(RenderSubViewOptions{0, 1, 0}, params);
        if (convert != nullptr)
        {
            convert->SetName("Convert EVSM %s", name);
            result.mpConvertView = convert;
            EVSMConversionInput in;
            in.mStaticMap = result.mStaticMap;
            in.mpStaticTexture = result.mStaticMap < 0 ? kept : nullptr;
            in.mDynamicMap = result.mDynamicMap;
            in.mMapSize = request.mOutput.mSize;
            in.mOutputTarget = request.mOutput.mTarget;
            in.mOutputSlice = request.mOutput.mSlice;
            for (int32_t i = 0; i < 4; ++i)
                in.mOutputRect[i] = request.mOutput.mRect[i];
            in.mSoftness = request.mSoftness;
            in.mpShadowParams = request.mpShadowParams;
            EVSMConversionResult conversion;
            ConvertShadowMapToEVSM(args, *convert, in, conversion);
        }
    }
    return rendered;
}
