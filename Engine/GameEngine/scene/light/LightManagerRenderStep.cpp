// The light environment's render step: once per scene and frame the frame lighting context is
// filled (views, tiles, key lights, frame lights, ambient light and environments per group, the
// groups' uniform blocks), the shadow passes are asked for, and the clustering is set up.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/memory/LinearHeap.h"
#include "render/GFXTransientPools.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderFrameUpdateList.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/TextureDescription.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterNames.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/effects/UniformBufferLayouts.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/light/CinematicLightRig.h"
#include "scene/light/DeferredShadowApply.h"
#include "scene/light/Environment.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightEnvironmentBlock.h"
#include "scene/light/LightFrameClustering.h"
#include "scene/light/LightManager.h"
#include "scene/light/LightManagerRenderStep.h"

#include "scene/light/SHLighting.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowFrameRecords.h"
#include "scene/light/ShadowMapKeyLight.h"
#include "scene/light/ShadowMaps.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderObjectInterface.h"

namespace
{
constexpr int32_t kGroups = SceneLightFrameData::kGroupRecordCount;

bool IsLitForRenderStep(const EnvLightData& light)
{
    return light.mNPRBanding > 0.0f || light.mOpacity > 0.0f;
}

// A directional or ambient light has no range: its switches and its LOD behaviour at the quality
// decide (as the groups' environment lights are chosen).
bool IsWideLightActive(const EnvLightData& light, int32_t quality)
{
    constexpr uint32_t kOn = EnvLightData::kStateEnabled | EnvLightData::kStateValid | EnvLightData::kStateEnabledGroup;
    if ((light.mStateBits & kOn) != kOn)
        return false;
    const bool lodActive = quality >= 0 && quality <= 2 &&
                           (light.mStateBits & (1u << (EnvLightData::kStateLODActiveShift + quality))) != 0;
    return !(lodActive && light.mLODBehavior == eLightEnvLOD_Disable);
}

bool KeyLightCastsShadows(const SceneLightFrameData& data, const EnvLightData& light)
{
    return data.mbShadows != 0 && light.mShadowType != eLightEnvShadowType_None;
}

} // namespace

void FillGroupEnvironmentRecord(LightEnvironmentRecord& out, const SceneLightFrameData& data,
                                const LightEnvGroupRecord& group)
{
    FillFrameLightEnvironment(out, data);
    out.mKeyFlags = group.mKeyFlags;
    if (group.mKeyLight >= 0 && data.mpKeyLights != nullptr)
    {
        // The group's key light is the block's usable key light.
        out.mKeyFlags |= kLightEnvKeyFlagsUsable;
        const KeyLightShadowRecord& key = data.mpKeyLights[group.mKeyLight];
        out.mKeyLight = key.mLight;
        out.mKeyDirection = key.mDirection;
        if (key.mpLight != nullptr)
            out.mKeyHBAOParticipation = key.mpLight->mHBAOParticipation;
        out.mKeyCascadeCount = FillKeyLightCascades(out.mKeyCascades, key);
    }
    out.mHasAmbientSH = true;
    std::memcpy(out.mAmbientSH, group.mAmbientSH, sizeof(out.mAmbientSH));
    if (const Environment* environment = group.mpEnvironment)
    {
        out.mFogColor = environment->mFogColor;
        out.mFogStartDistance = environment->mFogStartDistance;
        out.mFogOpacity = environment->mFogMaxOpacity;
        out.mFogHeight = environment->mFogHeight;
        out.mFogHeightFalloff = environment->mFogHeightFalloff;
        out.mFogDensity = environment->mFogDensity;
        out.mKeyFogStartDistance = environment->mFogKeyLightStartDistance;
        out.mKeyFogColor = environment->mFogKeyLightColor;
        out.mKeyFogIntensity = environment->mFogKeyLightIntensity;
        out.mKeyFogPower = environment->mFogKeyLightPower;
    }
}

void GatherShadowCasterItems(SceneLightFrameData& data, const LightEnvironmentArgs& args, LinearHeap& heap)
{
    data.mpCasters = nullptr;
    data.mCasterCount = 0;
    data.mCasterCapacity = 0;
    data.mpRigShadows = nullptr;
    data.mRigShadowCount = 0;
    const int32_t entries = args.mShadow.mpEntries != nullptr ? args.mShadow.mEntryCount : 0;
    if (data.mbShadows == 0 || entries <= 0)
        return;
    data.mpCasters = static_cast<ShadowCasterItem*>(
        heap.Alloc(static_cast<int32_t>(sizeof(ShadowCasterItem)) * entries, alignof(ShadowCasterItem)));
    // A rig per caster at most.
    data.mpRigShadows = static_cast<RigShadowRecord*>(
        heap.Alloc(static_cast<int32_t>(sizeof(RigShadowRecord)) * entries, alignof(RigShadowRecord)));
    if (data.mpCasters == nullptr || data.mpRigShadows == nullptr)
    {
        data.mpCasters = nullptr;
        data.mpRigShadows = nullptr;
        return;
    }
    data.mCasterCapacity = entries;
    for (int32_t i = 0; i < entries; ++i)
    {
        RenderObjectInterface* object = args.mShadow.mpEntries[i].mpObject;
        ShadowCasterQuery query;
        query.mpContext = &data;
        if (object == nullptr || !object->PrepareShadowCaster(query))
            continue;
        if ((query.mFlagWords[0] & query.mFlagWords[1] & 1u) == 0)
            continue;
        int32_t rig = -1;
        CinematicLight* rigLight = data.mMode == 0 && query.mpRig != nullptr ? query.mpRig->GetShadowLight() : nullptr;
        if (rigLight != nullptr)
        {
            for (int32_t r = 0; r < data.mRigShadowCount && rig < 0; ++r)
                if (data.mpRigShadows[r].mpRig == query.mpRig)
                    rig = r;
            if (rig < 0)
            {
                rig = data.mRigShadowCount++;
                RigShadowRecord& record = *new (&data.mpRigShadows[rig]) RigShadowRecord();
                record.mpRig = query.mpRig;
                record.mpShadowLight = rigLight;
                record.mBounds.SetEmpty();
            }
        }
        if (!query.mbCastsShadows && rig < 0)
            continue;
        const int32_t index = data.mCasterCount++;
        ShadowCasterItem& item = *new (&data.mpCasters[index]) ShadowCasterItem();
        item.mObjectIndex = i;
        item.mFlags = query.mFlagWords[0] & query.mFlagWords[1];
        item.mStaticKey = (query.mStaticCounter << 28) | query.mIdentity;
        item.mDynamicKey = (query.mDynamicCounter << 28) | query.mIdentity;
        item.mBounds.SetEmpty();
        for (const Vector3& corner : query.mCorners)
        {
            item.mBounds.Merge(corner);
            data.mSceneBounds.Merge(corner);
        }
        if (query.mbCastsShadows)
        {
            item.mGroupMask = query.mGroupMask;
            if ((item.mFlags & ShadowCasterItem::kFlagStaticCaster) != 0 && query.mpTile != nullptr)
                item.mTileIndex = data.FindOrAddTile(query.mpTile);
        }
        if (rig >= 0)
        {
            RigShadowRecord& record = data.mpRigShadows[rig];
            item.mNextInRig = record.mFirstCaster;
            record.mFirstCaster = index;
            ++record.mCasterCount;
            record.mBounds.MergeBox(item.mBounds);
        }
    }
}

QXGFXBuffer* AcquireDefaultCascadeBuffer(RenderFrameUpdateList& updates)
{
    GFXTransientFrameLists* lists = GetTransientFrameLists(updates);
    if (lists == nullptr)
        return nullptr;
    TransientBufferRequest request;
    request.mStride = kDefaultCascadeElementBytes;
    request.mCount = kDefaultCascadeElements;
    request.mMode = eTransientBuffer_CPUFills;
    request.mBufferUsage = eGFXBufferUsage_ShaderResource;
    TransientBufferResult result;
    if (!AcquireTransientBuffer(*lists, updates, request, result) || result.mpBuffer == nullptr ||
        result.mpData == nullptr)
        return nullptr;
    std::memset(result.mpData, 0, kDefaultCascadeElements * kDefaultCascadeElementBytes);
    return result.mpBuffer;
}

uint32_t LightEnvElementBytes(uint32_t blockBytes)
{
    // Elements bind as ranges of one buffer (the recorder wants the first constant and the count of
    // a range in multiples of 16 constants): 256 bytes apart.
    return (blockBytes + kLightEnvElementAlignment - 1) / kLightEnvElementAlignment * kLightEnvElementAlignment;
}

void LightManager::RenderLightEnvironment(SceneLightFrameData& data, const LightEnvironmentArgs& args)
{
    if (args.mBuild.mpHeap == nullptr)
        return;
    LinearHeap& heap = *args.mBuild.mpHeap;
    LinearHeap& frameHeap = args.mBuild.mpFrameHeap != nullptr ? *args.mBuild.mpFrameHeap : heap;
    const int32_t mode = data.mMode;
    const int32_t q = data.mLightQuality;

    // 1 and 2. The views that light and the tile table (room for every tile and entry 0), the parent
    // of the step's shadow views, the rig shadow table; the scene bounds start empty.
    if (args.mpSceneRecord != nullptr)
    {
        if (!data.BuildViewTable(heap, *args.mpSceneRecord, GetEnvironmentTiles().GetCount(), args.mWidth,
                                 args.mHeight))
            return;
    }
    // Only a frame with the item's shadow passes on has shadow views to parent.
    data.mpShadowParentView = nullptr;
    if (args.mpSceneView != nullptr && data.mbShadows != 0)
    {
        RenderViewParams params = RenderViewParams();
        params.mpCamera = args.mpSceneView->mParams.mpCamera;
        if (RenderView* child = args.mpSceneView->AddSubView(RenderSubViewOptions{}, params))
        {
            child->SetName("\"%s\" EnvLight dynamic shadow view", args.mpSceneName != nullptr ? args.mpSceneName : "");
            data.mpShadowParentView = child;
        }
    }
    ShadowFrameArgs shadowArgs = args.mShadow;
    shadowArgs.mpParentView = data.mpShadowParentView;
    shadowArgs.mpSceneView = args.mpSceneView;
    data.mSceneBounds.SetEmpty();
    for (LightEnvGroupRecord& group : data.mGroupRecords)
        group = LightEnvGroupRecord();

    // 3. The frame's shadow casters, and in mode 0 the cinematic rigs' shadows.
    GatherShadowCasterItems(data, args, frameHeap);
    if (args.mShadow.mpGraph != nullptr)
        for (int32_t r = 0; r < data.mRigShadowCount; ++r)
            RenderRigShadow(data, shadowArgs, r);

    // 4. The scene bounds without inverted axes; the key-light table.
    data.mSceneBounds.FixInverted();
    data.mKeyLightCount = 0;
    data.mpKeyLights = static_cast<KeyLightShadowRecord*>(
        frameHeap.Alloc(static_cast<int32_t>(sizeof(KeyLightShadowRecord)) * SceneLightFrameData::kMaxKeyLights,
                        alignof(KeyLightShadowRecord)));
    if (data.mpKeyLights != nullptr)
        for (int32_t i = 0; i < SceneLightFrameData::kMaxKeyLights; ++i)
            new (&data.mpKeyLights[i]) KeyLightShadowRecord();

    // 5. Key lights: the first active light of a group is its key light.
    data.mShadowGroupMask = 0;
    for (EnvironmentLight* light = mLightLists[kDirectionalKeyList].GetHead(); light != nullptr;
         light = LinkedList<EnvironmentLight, 0>::Next(light))
    {
        const EnvLightData& values = light->mData;
        if (!IsWideLightActive(values, q))
            continue;
        int32_t record = -1;
        for (int32_t g = 0; g < kGroups; ++g)
        {
            LightEnvGroupRecord& group = data.mGroupRecords[g];
            if ((values.mGroupMask & (1u << g)) == 0 || group.mKeyLight >= 0)
                continue;
            if (record < 0 && data.mpKeyLights != nullptr && data.mKeyLightCount < SceneLightFrameData::kMaxKeyLights)
            {
                record = data.mKeyLightCount++;
                KeyLightShadowRecord& key = data.mpKeyLights[record];
                key.mpLight = light;
                key.mLight = values;
                key.mpCascadeCache = KeyLightCastsShadows(data, values) ? light->GetCascadeShadowCache() : nullptr;
                key.mDirection = ComputeSpotLightValues(values).mDirection;
            }
            if (record < 0)
                break;
            group.mKeyLight = record;
            data.mpKeyLights[record].mGroupMask |= 1u << g;
            if (IsLitForRenderStep(values))
                group.mKeyFlags |= LightEnvGroupRecord::kKeyFlagNPR;
        }
        const bool shadows = KeyLightCastsShadows(data, values);
        if (shadows && record >= 0 && args.mpSceneView != nullptr && args.mShadow.mpGraph != nullptr)
        {
            if (mode == 0)
                RenderKeyLightGpuCascades(data, shadowArgs, *args.mpSceneView, record);
            else if (mode == 1 || mode == 2)
                RenderKeyLightCascades(data, shadowArgs, *args.mpSceneView, record);
        }
        if (shadows && (record >= 0 || values.mMobility == eLightEnvMobility_Stationary))
            data.mShadowGroupMask |= values.mGroupMask;
    }

    // 6. The frame light list (and with it the local lights' shadows).
    FrameLightBuildArgs build = args.mBuild;
    build.mpShadowArgs = args.mShadow.mpGraph != nullptr ? &shadowArgs : nullptr;
    BuildFrameLights(data, build);

    // 7. Mode 3 resolves the key lights' shadows in screen space: step 5 drew no cascades for them,
    // so every key light that casts shadows draws its own here.
    if (mode == 3 && data.mbShadows != 0 && args.mpSceneView != nullptr && args.mShadow.mpGraph != nullptr)
        for (int32_t k = 0; k < data.mKeyLightCount; ++k)
            if (KeyLightCastsShadows(data, data.mpKeyLights[k].mLight))
                ApplyDeferredKeyLightShadow(data, shadowArgs, *args.mpSceneView, k);

    // 8. Ambient light into the groups' SH sets.
    for (EnvironmentLight* light = mLightLists[kAmbientList].GetHead(); light != nullptr;
         light = LinkedList<EnvironmentLight, 0>::Next(light))
    {
        const EnvLightData& values = light->mData;
        if (!IsWideLightActive(values, q))
            continue;
        // A colour below zero (or no number) gives no light: its power would be no number.
        Color color = values.mColor;
        color.r = color.r > 0.0f ? color.r : 0.0f;
        color.g = color.g > 0.0f ? color.g : 0.0f;
        color.b = color.b > 0.0f ? color.b : 0.0f;
        Color linear;
        color.LinearCopy(linear);
        const float strength[4] = {linear.r * values.mIntensity, linear.g * values.mIntensity,
                                   linear.b * values.mIntensity, linear.a * values.mIntensity};
        const Vector3 forward = ComputeSpotLightValues(values).mDirection;
        const Vector3 towards(-forward.x, -forward.y, -forward.z);
        for (int32_t g = 0; g < kGroups; ++g)
        {
            if ((values.mGroupMask & (1u << g)) == 0)
                continue;
            LightEnvGroupRecord& group = data.mGroupRecords[g];
            if (values.mType == eLightEnvType_Ambient)
                for (int32_t c = 0; c < 4; ++c)
                {
                    group.mAmbientSH[c] += strength[c];
                    group.mAmbientColor[c] += strength[c];
                }
            else if (values.mType == eLightEnvType_DirectionalAmbient)
                AddDirectionalLightToSH(group.mAmbientSH, towards, strength, values.mWrap);
        }
    }

    // 9. Environments: the highest priority per group, the earlier one on a tie.
    for (Environment* environment = mEnvironments.GetHead(); environment != nullptr;
         environment = LinkedList<Environment, 0>::Next(environment))
    {
        if ((environment->mSwitches & Environment::kSwitchEnabled) == 0)
            continue;
        for (int32_t g = 0; g < kGroups; ++g)
        {
            LightEnvGroupRecord& group = data.mGroupRecords[g];
            if ((environment->mGroups & (1u << g)) == 0)
                continue;
            if (group.mpEnvironment == nullptr || group.mEnvironmentPriority < environment->mPriority)
            {
                group.mpEnvironment = environment;
                group.mEnvironmentPriority = environment->mPriority;
            }
        }
    }

    // 10. The groups' uniform blocks, each an element of one buffer.
    FillLightEnvironmentBlocks(data, args);

    // 11. Clustering.
    LightFrameClusteringArgs clustering = args.mClustering;
    if (clustering.mpLightTable == nullptr)
        clustering.mpLightTable = GetLightDataBuffer();
    SetupFrameLightClustering(data, clustering);

    // 12. The frame's statistics.
    mFrameStatsIndex = (mFrameStatsIndex + 1) % kFrameStatsCount;
    LightEnvFrameStats& stats = mFrameStats[mFrameStatsIndex];
    stats.mLightsDisplayed = data.mVisibleCount;
    stats.mHiddenLights = data.mHiddenCount;
    stats.mShadowMapsRendered = data.mStats.mShadowMapsRendered;
    stats.mShadowedLights = data.mShadowedLightCount;
    stats.mTexelsRendered = static_cast<float>(data.mStats.mTexelsRendered) / 256.0f;
}

void LightManager::FillLightEnvironmentBlocks(SceneLightFrameData& data, const LightEnvironmentArgs& args)
{
    static const int32_t kEnvType = FindEffectParameterType("BufferLightEnv");
    LinearHeap& frameHeap = args.mBuild.mpFrameHeap != nullptr ? *args.mBuild.mpFrameHeap : *args.mBuild.mpHeap;
    RenderFrameUpdateList* updates = args.mBuild.mpUpdates;
    data.mpTileParameters = nullptr;
    data.mTileParameterCount = 0;
    if (kEnvType < 0 || kEnvType >= kEffectUniformBufferTypeCount || updates == nullptr)
        return;
    const uint32_t blockBytes = kUniformBufferRows[kEnvType].size * 4;
    const uint32_t elementBytes = LightEnvElementBytes(blockBytes);
    const int32_t tiles = std::max(data.mTileCount, 1);
    const uint32_t elements = static_cast<uint32_t>(tiles * kGroups + 2 * kGroups);
    if (mpLightEnvBuffer == nullptr || mpLightEnvBuffer->GetSizeInBytes() < elements * elementBytes)
    {
        mpLightEnvBuffer = nullptr;
        Ptr<QXEffectParameterBuffer> buffer = new (std::nothrow) QXEffectParameterBuffer();
        if (buffer == nullptr)
            return;
        buffer->SetSize(elements * elementBytes / 4, eEffectParameterBufferUsage_Flushed);
        mpLightEnvBuffer = buffer;
    }
    auto* perTile = static_cast<EffectParameterGroup**>(
        frameHeap.Alloc(static_cast<int32_t>(sizeof(EffectParameterGroup*)) * tiles * kGroups, 8));
    if (perTile != nullptr)
    {
        std::fill_n(perTile, tiles * kGroups, nullptr);
        data.mpTileParameters = perTile;
        data.mTileParameterCount = tiles * kGroups;
    }

    static const int32_t kCascadesType = FindEffectParameterType("sBufferShadowCascades");
    static const int32_t kShadowSamplerType = FindEffectParameterType("Sampler_sEVSMShadow1");
    // Mode 0's shaders read a cascade table whether or not the group's key light drew one.
    QXGFXBuffer* defaultCascades =
        data.mMode == 0 && kCascadesType >= 0 ? AcquireDefaultCascadeBuffer(*updates) : nullptr;
    uint32_t next = 0;
    // One element filled with the group's constants, bound by its offset in a new parameter group
    // with the key light's cascade buffer and shadow target when it has them.
    auto element = [&](const LightEnvironmentRecord& record,
                       const LightEnvGroupRecord& group) -> EffectParameterGroup* {
        const uint32_t offset = next++ * elementBytes;
        auto* block = static_cast<float*>(updates->UpdateBuffer(mpLightEnvBuffer.Get(), offset, blockBytes, kEnvType));
        if (block == nullptr)
            return nullptr;
        FillBufferLightEnv(block, record, args.mClustering.mCamera);
        const KeyLightShadowRecord* key =
            group.mKeyLight >= 0 && data.mpKeyLights != nullptr ? &data.mpKeyLights[group.mKeyLight] : nullptr;
        QXGFXBuffer* cascadeBuffer =
            key != nullptr && key->mpCascadeBuffer != nullptr ? key->mpCascadeBuffer : defaultCascades;
        const bool cascades = cascadeBuffer != nullptr && kCascadesType >= 0;
        // The key-lit programs read the shadow only where the block says the key light has one, but
        // bind the sampler always: a key light without a shadow this frame binds the frame's cache.
        const int32_t shadowTarget = key == nullptr            ? -1
                                     : key->mShadowTarget >= 0 ? key->mShadowTarget
                                                               : data.mShadowCacheTarget;
        const bool shadow = shadowTarget >= 0 && kShadowSamplerType >= 0;
        EffectParameterMask mask;
        mask.Set(uint32_t(kEnvType));
        if (cascades)
            mask.Set(uint32_t(kCascadesType));
        if (shadow)
            mask.Set(uint32_t(kShadowSamplerType));
        DrawParameters list;
        EffectParameterGroup* parameters = list.AddGroup(frameHeap, mask);
        if (parameters == nullptr)
            return nullptr;
        parameters->SetBuffer(kEnvType, mpLightEnvBuffer.Get(), offset / 4);
        if (cascades)
            parameters->SetResourceBuffer(kCascadesType, cascadeBuffer);
        if (shadow)
            parameters->SetRenderTargetTexture(kShadowSamplerType, shadowTarget, false, QXTextureViewParams{});
        return parameters;
    };
    for (int32_t g = 0; g < kGroups; ++g)
    {
        LightEnvGroupRecord& group = data.mGroupRecords[g];
        LightEnvironmentRecord record;
        FillGroupEnvironmentRecord(record, data, group);
        group.mpParameters = element(record, group);
        group.mpSecondParameters = element(record, group);
        for (int32_t t = 0; t < tiles; ++t)
        {
            EffectParameterGroup* tileParameters = element(record, group);
            if (data.mpTileParameters != nullptr)
                data.mpTileParameters[t * kGroups + g] = tileParameters;
        }
        if (data.mMode == 0 || data.mMode == 1)
        {
            if (group.mTotalLights > 0)
                group.mStencilFlags |= LightEnvGroupRecord::kStencilFrameLights;
            if (group.mKeyLight >= 0)
                group.mStencilFlags |= LightEnvGroupRecord::kStencilKeyLight;
            if ((group.mKeyFlags & LightEnvGroupRecord::kKeyFlagNPR) == 0)
                group.mStencilFlags |= LightEnvGroupRecord::kStencilNoNPR;
        }
    }
}
