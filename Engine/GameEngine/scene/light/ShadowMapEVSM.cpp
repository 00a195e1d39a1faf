#include "scene/light/ShadowMapEVSM.h"

#include <cmath>

#include "core/memory/LinearHeap.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderTargetDesc.h"
#include "render/d3d11/RenderTargetUsage.h"
#include "render/d3d11/SurfaceFormat.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterNames.h"
#include "render/frame/PostEffectPassSupport.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/light/ShadowFrameRecords.h"
#include "scene/light/ShadowViewParams.h"

namespace
{
const char* const kHorizontal[5] = {"CS_EnvLightMakeEVSM_Blur0", "CS_EnvLightMakeEVSM_Blur1_H",
                                    "CS_EnvLightMakeEVSM_Blur2_H", "CS_EnvLightMakeEVSM_Blur3_H",
                                    "CS_EnvLightMakeEVSM_Blur4_H"};
const char* const kVertical[5] = {"CS_EnvLightMakeEVSM_Blur0", "CS_EnvLightMakeEVSM_Blur1_V",
                                  "CS_EnvLightMakeEVSM_Blur2_V", "CS_EnvLightMakeEVSM_Blur3_V",
                                  "CS_EnvLightMakeEVSM_Blur4_V"};

// Where a conversion pass reads and writes, as the programs take it from "BufferShadow": the
// region's edge, its texel origin in what the pass reads, and its texel origin and array slice in
// what it writes.
struct ConversionRegion
{
    int32_t mSize = 0;
    float mInput[2] = {0.0f, 0.0f};
    float mOutput[3] = {0.0f, 0.0f, 0.0f};
};

// One compute dispatch over the map, with the effect's program when the pack has it (a dispatch
// without a program is skipped when the frame runs). The light's shadow block, when given, carries
// the pass's region in place of the light view's own rectangle.
bool AddConversionDispatch(const ShadowFrameArgs& args, RenderPass& pass, RenderView& view, const char* effect,
                           uint64_t features, const ConversionRegion& region, const PostEffectBindingTable& table,
                           const ShadowViewParams* shadow)
{
    DispatchCall* dispatch = pass.NewDispatch();
    if (dispatch == nullptr)
        return false;
    PostEffectProgramInfo program;
    const int32_t type = FindEffectTypeNamed(effect);
    if (type >= 0 && GetPostEffectProgram(view, type, features, 0, program))
        dispatch->mpProgramSet = program.mpProgram;
    dispatch->mThreadCounts[0] = static_cast<uint32_t>(region.mSize);
    dispatch->mThreadCounts[1] = static_cast<uint32_t>(region.mSize);
    dispatch->mThreadCounts[2] = 1;
    if (shadow != nullptr && args.mpUpdates != nullptr)
    {
        ShadowViewParams params = *shadow;
        params.mShadowMapResolution = region.mSize;
        params.mTextureMatrix0[0] = region.mInput[0];
        params.mTextureMatrix0[1] = region.mInput[1];
        params.mViewport[0] = region.mOutput[0];
        params.mViewport[1] = region.mOutput[1];
        params.mViewport[2] = region.mOutput[2];
        params.mViewport[3] = 0.0f;
        BindBufferShadow(dispatch->mParameters, *pass.mpHeap, *args.mpUpdates, params);
    }
    return AddPostEffectBindings(dispatch->mParameters, *pass.mpHeap, table);
}

void Bind(PostEffectBindingTable& table, const char* name, int32_t target, bool writable)
{
    if (target < 0)
        return;
    const int32_t type = FindEffectParameterType(name);
    if (type >= 0)
        table.BindTarget(type, target, 0, writable);
}
} // namespace

bool BindBufferShadow(DrawParameters& parameters, LinearHeap& heap, RenderFrameUpdateList& updates,
                      const ShadowViewParams& params)
{
    const int32_t type = FindEffectParameterType("BufferShadow");
    if (type < 0)
        return false;
    EffectParameterGroup* group = parameters.AddGroupForType(heap, type);
    auto* block = group != nullptr ? static_cast<float*>(group->AllocateUniformBuffer(updates, type, 0)) : nullptr;
    if (block == nullptr)
        return false;
    FillBufferShadow(block, params);
    return true;
}

int32_t GetEVSMBlurRadius(float softness)
{
    const float r = softness + 0.5f;
    if (!(r >= 1.0f))
        return 0;
    return r >= 4.0f ? 4 : static_cast<int32_t>(r);
}

const char* GetEVSMBlurEffectName(int32_t radius, bool bVertical)
{
    radius = radius < 0 ? 0 : radius > 4 ? 4 : radius;
    return bVertical ? kVertical[radius] : kHorizontal[radius];
}

uint64_t GetEVSMFeatures(bool bStaticMap, bool bDynamicMap, int32_t mapSize)
{
    uint64_t features = bStaticMap && bDynamicMap ? kEVSMFeatureBothMaps : 0u;
    if (mapSize > 0 && mapSize <= 244)
        features |= kEVSMFeatureSmallMap;
    else if (mapSize >= 245 && mapSize <= 504)
        features |= kEVSMFeatureMediumMap;
    return features;
}

bool ConvertShadowMapToEVSM(const ShadowFrameArgs& args, RenderView& view, const EVSMConversionInput& in,
                            EVSMConversionResult& out)
{
    out = EVSMConversionResult{};
    if (args.mpTargets == nullptr || in.mMapSize <= 0 || in.mOutputTarget < 0)
        return false;
    RenderFrameTargets& targets = *args.mpTargets;

    int32_t staticMap = in.mStaticMap;
    if (staticMap < 0 && in.mpStaticTexture != nullptr)
    {
        RenderTargetDesc desc;
        desc.mWidth = in.mMapSize;
        desc.mHeight = in.mMapSize;
        staticMap = targets.AddTextureTarget(args.mpUpdates, in.mpStaticTexture, desc);
    }
    if (staticMap < 0 && in.mDynamicMap < 0)
        return false;

    out.mRadius = GetEVSMBlurRadius(in.mSoftness);
    out.mFeatures = GetEVSMFeatures(staticMap >= 0, in.mDynamicMap >= 0, in.mMapSize);
    // The shadow cache is a texture array; a frame target of one layer is 2D.
    RenderTargetDesc outputDesc;
    const bool hasOutputDesc = targets.GetTargetDesc(in.mOutputTarget, outputDesc);
    const bool arrayOutput =
        hasOutputDesc && (outputDesc.mTextureLayout == eTextureLayout_2DArray || outputDesc.mArraySize > 1);
    out.mConvertFeatures = out.mFeatures | (arrayOutput ? kEVSMFeatureArrayOutput : 0u);
    ConversionRegion region;
    region.mSize = in.mMapSize;
    if (hasOutputDesc)
    {
        region.mOutput[0] = in.mOutputRect[0] * static_cast<float>(outputDesc.mWidth);
        region.mOutput[1] = in.mOutputRect[1] * static_cast<float>(outputDesc.mHeight);
    }
    region.mOutput[2] = static_cast<float>(in.mOutputSlice);
    ConversionRegion blurRegion = region;
    blurRegion.mOutput[0] = blurRegion.mOutput[1] = blurRegion.mOutput[2] = 0.0f;

    // The maps, in the order the shaders read them: static first when there is one.
    auto bindMaps = [&](PostEffectBindingTable& table, RenderPass& pass) {
        int32_t slot = 0;
        for (const int32_t map : {staticMap, in.mDynamicMap})
        {
            if (map < 0)
                continue;
            Bind(table, slot == 0 ? "Sampler_sPostInput0" : "Sampler_sPostInput1", map, false);
            pass.AddTargetDependency(targets, map);
            ++slot;
        }
    };

    RenderPassParams params;
    if (out.mRadius >= 1)
    {
        // The temporary holds moments, as the output does: its format, not the depth maps' (a
        // depth format takes no unordered writes), in one 2D layer.
        RenderTargetDesc desc;
        if (hasOutputDesc)
        {
            desc.mKind = outputDesc.mKind;
            desc.mUsage = outputDesc.mUsage;
        }
        else
            desc.mUsage = eRenderTargetUsage_RGBA16F;
        desc.mWidth = in.mMapSize;
        desc.mHeight = in.mMapSize;
        desc.mArraySize = 1;
        desc.mMipCount = 1;
        out.mTemporaryTarget = targets.AddTarget(desc);
        if (out.mTemporaryTarget < 0)
            return false;
        targets.SetTargetName(out.mTemporaryTarget, "EVSM Blur %d", in.mMapSize);
        RenderPass* blur = view.AddPass(params, targets);
        if (blur == nullptr)
            return false;
        blur->SetName("EVSM Pass 0");
        out.mpBlurPass = blur;
        out.mpBlurEffect = GetEVSMBlurEffectName(out.mRadius, false);
        PostEffectBindingTable table;
        bindMaps(table, *blur);
        Bind(table, "Sampler_sPostOutput0", out.mTemporaryTarget, true);
        if (!AddConversionDispatch(args, *blur, view, out.mpBlurEffect, out.mFeatures, blurRegion, table,
                                   in.mpShadowParams))
            return false;
    }

    params.mViewport.mX = in.mOutputRect[0];
    params.mViewport.mY = in.mOutputRect[1];
    params.mViewport.mWidth = in.mOutputRect[2];
    params.mViewport.mHeight = in.mOutputRect[3];
    RenderPass* convert = view.AddPass(params, targets);
    if (convert == nullptr)
        return false;
    convert->SetName("EVSM Pass 1");
    out.mpConvertPass = convert;
    out.mpConvertEffect = GetEVSMBlurEffectName(out.mRadius, true);
    PostEffectBindingTable table;
    if (out.mRadius >= 1)
    {
        Bind(table, "Sampler_sPostInput0", out.mTemporaryTarget, false);
        convert->AddTargetDependency(targets, out.mTemporaryTarget);
    }
    else
        bindMaps(table, *convert);
    Bind(table, "Sampler_sPostOutput0", in.mOutputTarget, true);
    return AddConversionDispatch(args, *convert, view, out.mpConvertEffect, out.mConvertFeatures, region, table,
                                 in.mpShadowParams);
}
