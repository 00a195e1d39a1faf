#include "render/frame/PostEffectPasses.h"

#include "core/memory/LinearHeap.h"
#include "render/GFXTransientPools.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderFrameUpdateList.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderOptionFlags.h"
#include "render/config/RenderPrefs.h"
#include "render/config/RenderTargetTable.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/effects/EffectFeature.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/frame/BufferPostFill.h"
#include "render/frame/DrawSortKeys.h"
#include "render/frame/PostEffectPassSupport.h"
#include "render/frame/PostEffectSceneSettings.h"
#include "render/frame/PostEffectViewValues.h"
#include "render/frame/RenderGraphRecords.h"

#include <cmath>

namespace
{
constexpr uint64_t FeatureBit(EffectFeature feature)
{
    return uint64_t{1} << FeatureIndex(feature);
}

constexpr float kDOFStrengthEpsilon = 0.000001f;
constexpr int32_t kDofQualityDisabled = 3;
constexpr int32_t kBokehQualityHigh = 2;

constexpr int32_t kFinalColorEffect = 0;
constexpr int32_t kNewDOFPrepareEffect = 40;
constexpr int32_t kNewDOFPrepareAndMergeEffect = 41;
constexpr int32_t kNewDOFSteps[] = {42, 43, 44};

// Bokeh buffers: the indirect arguments the clear and sprite passes write, the sprites' vertices.
constexpr uint32_t kBokehIndirectFormat = 8;
constexpr uint32_t kBokehIndirectCount = 2;
constexpr uint32_t kBokehIndirectBytes = 80;
constexpr uint32_t kBokehVertexTypeCode = 14;
constexpr uint32_t kBokehVertexUsage = 0x30;
constexpr uint32_t kBokehElementBytes = 16;
constexpr int32_t kIndirectArgsParameter = 36;
constexpr int32_t kVertexOutParameter = 33;
constexpr int32_t kBufferPostParameter = 13;
constexpr int32_t kComputeBlockParameter = 29;
constexpr uint32_t kComputeBlockWords = 8;
constexpr int32_t kBokehPatternParameter = 50;
constexpr int32_t kNewDepthOfFieldParameter = 68;
constexpr int32_t kBokehSortKey = 3;
constexpr uint8_t kPointListPrimitive = 1;
constexpr uint8_t kTriangleListPrimitive = 4;

uint64_t FinalColorFeatures(const PostEffectSceneSettings& s)
{
    uint64_t key = 0;
    if (s.mbTonemap)
    {
        key |= FeatureBit(EffectFeature::POST_TONEMAP);
        if (s.mTonemapType == kTonemapTypeFilmic)
        {
            key |= FeatureBit(EffectFeature::POST_TONEMAP_FILMIC);
            if (s.mbTonemapDOF)
                key |= FeatureBit(EffectFeature::POST_TONEMAP_DOF);
        }
        else if (s.mTonemapIntensity > 0.01f)
            key |= FeatureBit(EffectFeature::POST_TONEMAP_INTENSITY);
    }
    if (s.mbTonemapRGB)
    {
        key |= FeatureBit(EffectFeature::POST_TONEMAP_RGB);
        if (s.mbTonemapRGBDOF)
            key |= FeatureBit(EffectFeature::POST_TONEMAP_DOF);
    }
    if (s.mbLevels && (s.mLevelsWhitePoint != 1.0f || s.mLevelsBlackPoint != 0.0f || s.mLevelsIntensity != 1.0f))
        key |= FeatureBit(EffectFeature::POST_LEVELS);
    if (s.mbRadialBlur)
        key |= FeatureBit(EffectFeature::POST_RADIAL_BLUR);
    if (s.mbVignetteTint)
        key |= FeatureBit(EffectFeature::POST_VIGNETTE_TINT);
    return key;
}

uint64_t NewDOFQualityBit(int32_t quality)
{
    switch (quality)
    {
    case 0: return FeatureBit(EffectFeature::POST_NEW_DEPTH_OF_FIELD_LOW_QUALITY);
    case 1: return FeatureBit(EffectFeature::POST_NEW_DEPTH_OF_FIELD_MEDIUM_QUALITY);
    case 2: return FeatureBit(EffectFeature::POST_NEW_DEPTH_OF_FIELD_HIGH_QUALITY);
    default: return 0;
    }
}

// The new depth of field into the sub-view: its prepare step, then the three blur steps; the
// features the final pass gains. The quality bit is the final pass's whether the steps succeed or
// not: it names the quality the depth-of-field targets were asked at.
uint64_t RenderNewDepthOfField(RenderFrameGraph& frame, RenderView& view, RenderView& sub, RenderFrameTargets& targets,
                               const PostEffectSceneSettings& settings)
{
    const uint64_t qualityBit = NewDOFQualityBit(RenderPrefs::GetDOFQuality());
    PostEffectParams dof;
    dof.mFeatureKey = qualityBit;
    const int32_t prepare = (GetRenderOptionFlags() & kRenderOptionNewDOFPrepareOnly) != 0
                                ? kNewDOFPrepareEffect
                                : kNewDOFPrepareAndMergeEffect;
    const PostEffectParams noParams;
    if (!RenderPostEffect(sub, targets, prepare, noParams))
        return qualityBit;
    for (int32_t step : kNewDOFSteps)
        if (!RenderPostEffect(sub, targets, step, dof))
            return qualityBit;
    uint64_t key = qualityBit | FeatureBit(EffectFeature::POST_NEW_DEPTH_OF_FIELD);
    if (settings.mbUseBokeh && RenderBokehSprites(frame, view, targets))
        key |= FeatureBit(EffectFeature::POST_BOKEH);
    return key;
}

// The legacy depth of field: the blur chain of the strength the scene asks for.
uint64_t RenderLegacyDepthOfField(RenderView& sub, RenderFrameTargets& targets, const PostEffectSceneSettings& s)
{
    const float strength = s.mDOFNearMax > s.mDOFFarMax ? s.mDOFNearMax : s.mDOFFarMax;
    int32_t effect = 12;
    uint64_t bit = FeatureBit(EffectFeature::POST_DEPTH_OF_FIELD_3X);
    if (strength < 0.33f)
    {
        effect = 10;
        bit = FeatureBit(EffectFeature::POST_DEPTH_OF_FIELD_1X);
    }
    else if (strength < 0.66f)
    {
        effect = 11;
        bit = FeatureBit(EffectFeature::POST_DEPTH_OF_FIELD_2X);
    }
    PostEffectParams params;
    params.mFeatureKey = bit;
    return RenderPostEffect(sub, targets, effect, params) ? bit : 0;
}

float LengthOf(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

bool AcquireBokehBuffer(RenderFrameUpdateList& updates, const TransientBufferRequest& request, QXGFXBuffer*& out)
{
    GFXTransientFrameLists* lists = GetTransientFrameLists(updates);
    TransientBufferResult result;
    if (lists == nullptr || !AcquireTransientBuffer(*lists, updates, request, result) || result.mpBuffer == nullptr)
        return false;
    out = result.mpBuffer;
    return true;
}

// A group of one buffer parameter bound to the buffer, pushed on the list.
bool BindBokehBuffer(DrawParameters& parameters, LinearHeap& heap, int32_t type, QXGFXBuffer* buffer)
{
    EffectParameterGroup* group = parameters.AddGroupForType(heap, type);
    if (group == nullptr)
        return false;
    group->SetResourceBuffer(type, buffer);
    return true;
}
} // namespace

bool RenderDepthOfField(RenderFrameGraph& frame, RenderView& view, RenderFrameTargets& targets,
                        bool lastPassToBackBuffer)
{
    PostEffectSceneSettings settings;
    ReadPostEffectSceneSettings(view.GetScene(), settings);
    PostEffectParams finalParams;
    finalParams.mbLastPassToBackBuffer = lastPassToBackBuffer ? 1 : 0;
    finalParams.mFeatureKey = FinalColorFeatures(settings);

    if (RenderFeatures::IsEnabled(eRenderFeature_DOF))
    {
        const bool newDOF = !RenderPrefs::UseLegacyDOF();
        bool wanted;
        if (settings.mbCameraDOF)
            wanted = !newDOF || settings.mCameraDOFNearMax + settings.mCameraDOFFarMax > kDOFStrengthEpsilon;
        else
            wanted = settings.mbDOF && (!newDOF || settings.mDOFNearMax + settings.mDOFFarMax > kDOFStrengthEpsilon);
        RenderView* sub = view.AddSubViewCopy(RenderSubViewOptions{1, 1, 1});
        if (sub != nullptr)
        {
            sub->SetName("Depth-of-Field");
            if (newDOF && wanted && (GetRenderOptionFlags() & kRenderOptionNewDOFAllowed) != 0 &&
                RenderPrefs::GetDOFQuality() != kDofQualityDisabled)
                finalParams.mFeatureKey |= RenderNewDepthOfField(frame, view, *sub, targets, settings);
            else if (!newDOF && wanted)
                finalParams.mFeatureKey |= RenderLegacyDepthOfField(*sub, targets, settings);
        }
    }
    return RenderPostEffect(view, targets, kFinalColorEffect, finalParams);
}

bool RenderBokehSprites(RenderFrameGraph& frame, RenderView& view, RenderFrameTargets& targets)
{
    const bool geometrySprites = RenderFeatures::GetCapability9AtLevel0();
    const int32_t bokehQuality = RenderPrefs::GetBokehQuality();

    RenderTargetDesc bokehDesc;
    if (!targets.GetTargetDesc(eRenderTargetID_Bokeh, bokehDesc))
        return false;
    const int32_t width = bokehDesc.mWidth;
    const int32_t height = bokehDesc.mHeight;
    if (width <= 1 || height <= 1)
        return false;

    const uint64_t spriteKey = geometrySprites ? FeatureBit(EffectFeature::BOKEH_GS) : 0;
    PostEffectProgramInfo sprites;
    if (!GetPostEffectProgram(view, FindEffectTypeNamed("CS_BokehSprites"), spriteKey, 0, sprites))
        return false;
    PostEffectProgramInfo clear;
    const bool hasClear = GetPostEffectProgram(view, FindEffectTypeNamed("CS_ClearIndirectDraw"), 0, 0, clear);

    // The sprite buffers are the frame's: without its update list there are none.
    RenderFrameUpdateList* updates = frame.GetUpdateList();
    if (updates == nullptr || GetTransientFrameLists(*updates) == nullptr)
        return false;

    PostEffectSceneSettings settings;
    ReadPostEffectSceneSettings(view.GetScene(), settings);

    RenderViewParams subParams;
    subParams.mpCamera = view.mParams.mpCamera;
    subParams.mViewKind = 8;
    RenderView* sub = view.AddSubView(RenderSubViewOptions{1, 1, 0}, subParams);
    if (sub == nullptr)
        return false;
    sub->SetName("ComputeBokehSprites");

    TransientBufferRequest indirectRequest;
    indirectRequest.mBufferFormat = kBokehIndirectFormat;
    indirectRequest.mMode = eTransientBuffer_GPUFills;
    indirectRequest.mBufferUsage = eGFXBufferUsage_IndirectArguments | eGFXBufferUsage_UnorderedAccess;
    indirectRequest.mCount = kBokehIndirectCount;
    indirectRequest.mStride = kBokehIndirectBytes / kBokehIndirectCount;
    QXGFXBuffer* indirect = nullptr;
    if (!AcquireBokehBuffer(*updates, indirectRequest, indirect))
        return false;

    const double amount = static_cast<double>(settings.mMaxBokehBufferAmount) * width * height;
    const uint32_t count = amount > 0.0 && amount < 4294967295.0 ? static_cast<uint32_t>(amount) : 0;
    if (count == 0)
        return true;

    const uint32_t verticesPerSprite = geometrySprites ? 1 : 6;
    const uint32_t stride = geometrySprites ? kBokehElementBytes : 2 * kBokehElementBytes;
    if (count > 0xFFFFFFFFu / verticesPerSprite)
        return false;
    TransientBufferRequest vertexRequest;
    vertexRequest.mBufferFormat = kBokehVertexTypeCode;
    vertexRequest.mMode = eTransientBuffer_GPUFills;
    vertexRequest.mBufferUsage = kBokehVertexUsage;
    vertexRequest.mCount = count * verticesPerSprite;
    vertexRequest.mStride = stride;
    QXGFXBuffer* vertices = nullptr;
    if (!AcquireBokehBuffer(*updates, vertexRequest, vertices))
        return false;
    vertices->SetLastUsedFrame(static_cast<uint32_t>(updates->GetFrameNumber()));

    PostEffectViewValues values{};
    values.mTargetWidth = width;
    values.mTargetHeight = height;
    values.mBokehDomainWidth = static_cast<float>(width);
    values.mBokehDomainHeight = static_cast<float>(height);
    values.mFarClip = settings.mFarClip;
    values.mBokehBrightnessThreshold = settings.mBokehBrightnessThreshold;
    values.mBokehBrightnessDeltaThreshold = settings.mBokehBrightnessDeltaThreshold;
    values.mBokehBlurThreshold = settings.mBokehBlurThreshold;
    values.mBokehMinSize = settings.mBokehMinSize;
    values.mBokehMaxSize = settings.mBokehMaxSize;
    values.mBokehFalloff = settings.mBokehFalloff;
    values.mBokehAberrationOffsetsX = settings.mBokehAberrationOffsetsX;
    values.mBokehAberrationOffsetsY = settings.mBokehAberrationOffsetsY;
    values.mBokehVertexCount = count;
    values.mDOFFar = settings.mDOFParams[0];
    values.mDOFNear = settings.mDOFParams[1];
    values.mDOFFarRamp = settings.mDOFParams[2];
    values.mDOFNearRamp = settings.mDOFParams[3];
    values.mDOFFarMax = settings.mDOFParams[4];
    values.mDOFNearMax = settings.mDOFParams[5];
    values.mDOFDebug = settings.mDOFParams[6];
    values.mDOFCoverageBoost = settings.mDOFParams[7];
    LinearHeap& heap = *sub->mpHeap;
    EffectParameterGroup* post = sub->mParameters.AddGroupForType(heap, kBufferPostParameter);
    if (post == nullptr)
        return false;
    if (void* block = post->AllocateUniformBuffer(*updates, kBufferPostParameter, 0))
        FillBufferPost(static_cast<float*>(block), values);

    // Pass 1: the indirect arguments cleared.
    if (hasClear)
    {
        RenderPass* pass = sub->AddPass(RenderPassParams{}, targets);
        DispatchCall* dispatch = pass != nullptr ? pass->NewDispatch() : nullptr;
        if (dispatch == nullptr)
            return false;
        dispatch->mpProgramSet = clear.mpProgram;
        if (!BindBokehBuffer(dispatch->mParameters, heap, kIndirectArgsParameter, indirect))
            return false;
    }

    const int32_t depthOfField =
        bokehQuality == kBokehQualityHigh ? eRenderTargetID_NewDepthOfField : eRenderTargetID_NewDepthOfFieldHalf;

    // Pass 2: one thread per texel of the bokeh target writes the sprites.
    RenderPass* spritePass = sub->AddPass(RenderPassParams{}, targets);
    DispatchCall* spriteDispatch = spritePass != nullptr ? spritePass->NewDispatch() : nullptr;
    if (spriteDispatch == nullptr)
        return false;
    spritePass->SetName("ComputeBokehSprite Pass");
    spriteDispatch->mpProgramSet = sprites.mpProgram;
    spriteDispatch->mThreadCounts[0] = static_cast<uint32_t>(width);
    spriteDispatch->mThreadCounts[1] = static_cast<uint32_t>(height);
    if (!BindBokehBuffer(spriteDispatch->mParameters, heap, kIndirectArgsParameter, indirect) ||
        !BindBokehBuffer(spriteDispatch->mParameters, heap, kVertexOutParameter, vertices))
        return false;
    if (EffectParameterGroup* block = spriteDispatch->mParameters.AddGroupForType(heap, kComputeBlockParameter))
    {
        if (auto* words = static_cast<uint32_t*>(
                block->AllocateUniformBuffer(*updates, kComputeBlockParameter, kComputeBlockWords)))
        {
            const uint32_t contents[kComputeBlockWords] = {count, 0, 0, 0, stride, 0, 0, 0};
            for (uint32_t i = 0; i < kComputeBlockWords; ++i)
                words[i] = contents[i];
        }
    }
    else
        return false;
    PostEffectBindingTable spriteInputs;
    spriteInputs.BindTarget(kPostEffectInputParameter, depthOfField, 0);
    spritePass->AddTargetDependency(targets, depthOfField);
    if (!AddPostEffectBindings(spriteDispatch->mParameters, heap, spriteInputs))
        return false;

    // Pass 3: the sprites rasterised into the bokeh target.
    const bool aberration = LengthOf(settings.mBokehAberrationOffsetsX) > kDOFStrengthEpsilon ||
                            LengthOf(settings.mBokehAberrationOffsetsY) > kDOFStrengthEpsilon;
    const uint64_t rasterKey = spriteKey | (aberration ? FeatureBit(EffectFeature::BOKEH_ABERRATION) : 0);
    PostEffectProgramInfo raster;
    if (!GetPostEffectProgram(view, FindEffectTypeNamed("FX_BokehRaster"), rasterKey, 0, raster))
        return false;
    RenderPassParams rasterParams;
    rasterParams.mTargets.SetColor(eRenderTargetID_Bokeh, 0, 0, 0);
    RenderPass* rasterPass = sub->AddPass(rasterParams, targets);
    DrawCall* draw = rasterPass != nullptr ? rasterPass->NewDraw() : nullptr;
    if (draw == nullptr)
        return false;
    rasterPass->SetName("RasterizeBokehSprite Pass");
    draw->mpProgramSet = raster.mpProgram;
    draw->mpIndirectBuffer = indirect;
    draw->mSortKey = kBokehSortKey;
    if (geometrySprites)
        draw->SetPrimitiveRange(kPointListPrimitive, 0, 0, 0);
    else
        draw->SetPrimitiveRange(kTriangleListPrimitive, 0, 0, 0);
    PostEffectBindingTable rasterInputs;
    if (settings.mpBokehPattern != nullptr)
    {
        DefaultTextureBinding& pattern = rasterInputs.mEntries[kBokehPatternParameter - kEffectFirstTextureType];
        pattern.mBinding = eEffectBinding_Texture;
        pattern.mValue = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(settings.mpBokehPattern));
    }
    rasterInputs.BindTarget(kNewDepthOfFieldParameter, depthOfField, 0);
    rasterPass->AddTargetDependency(targets, depthOfField);
    return AddPostEffectBindings(draw->mParameters, heap, rasterInputs);
}
