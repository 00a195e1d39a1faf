// The light manager's shadow preparation of the frame lights: stationary channels, shadow-cache
// slots, the groups' light lists, the stencil values of the shadow groups, and the groups' parameter
// lookup the drawing objects use.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/math/Vector3.h"
#include "scene/light/DeferredShadowApply.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/light/EnvLightShadowCaches.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightManager.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowCacheSettings.h"
#include "scene/light/ShadowFrameRecords.h"
#include "scene/light/ShadowMaps.h"

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kNoShadowLayer = 0xFFFFFFFFu;

int32_t QualityIndex(const SceneLightFrameData& data)
{
    return std::clamp(data.mLightQuality, 0, QXLightEnvInternalData::kQualityCount - 1);
}

bool IsStationary(const FrameLightRecord& record)
{
    return record.mLight.mMobility == eLightEnvMobility_Stationary;
}

bool IsLitForShadows(const EnvLightData& light)
{
    return light.mNPRBanding > 0.0f || light.mOpacity > 0.0f;
}

EnvLightLocalShadowCache* LocalCacheOf(const FrameLightRecord& record)
{
    auto* cache = static_cast<EnvLightShadowCacheBase*>(record.mpShadowCache);
    return cache != nullptr && cache->GetKind() == EnvLightShadowCacheBase::eKind_Local
               ? static_cast<EnvLightLocalShadowCache*>(cache)
               : nullptr;
}

// Two lights' ranges overlap: the spheres of their radii around their positions meet.
bool RangesOverlap(const EnvLightData& a, const EnvLightData& b)
{
    const Vector3 d = a.mPosition - b.mPosition;
    const float reach = std::fabs(a.mRadius) + std::fabs(b.mRadius);
    return Dot(d, d) < reach * reach;
}

// The area a local light's shadow covers: a point light's sphere, a spot light's cone base.
float ShadowArea(const EnvLightData& light)
{
    const float r = light.mRadius;
    if (light.mType == eLightEnvType_Spot)
    {
        const float base = r * std::tan(light.mSpotAngleOuter * 0.5f);
        return kPi * base * base;
    }
    return 4.0f * kPi * r * r;
}

void TellAssignments(LightManager& manager, const FrameLightRecord& record)
{
    if (record.mpEnvLight != nullptr)
        manager.OnEnvironmentLightChanged(record.mpEnvLight);
}

} // namespace

int32_t LightManager::AssignShadowCacheSlot(const SceneLightFrameData& data, FrameLightRecord& record,
                                            EnvLightLocalShadowCache& cache)
{
    const bool bWasFree = cache.mSlot.IsFree();
    EnvLightShadowCache& shadowCache = EnvLightShadowCache::Get();
    int32_t level = 0;
    float area = 0.0f;
    if (data.mMode == 0)
    {
        area = ShadowArea(record.mLight);
        const float wanted = ShadowResolutionFromCoverage(record.mLight.mShadowQuality, area);
        // A wanted edge beyond what an int holds (or none) asks for the largest slot.
        const int32_t edge = wanted < 2.0e9f ? static_cast<int32_t>(wanted) : INT32_MAX;
        level = shadowCache.ChooseLevel(edge);
    }
    const int32_t edge = shadowCache.AllocateSlot(cache.mSlot, level);
    float softness = 0.0f;
    if (data.mMode == 0 && edge > 0 && area > 0.0f && std::isfinite(area))
        softness = record.mLight.mShadowSoftness * 0.5f * static_cast<float>(edge) / std::sqrt(area);
    if (!std::isfinite(softness))
        softness = 0.0f;
    if (bWasFree || edge != cache.mSlotEdge || softness != cache.mSoftnessTexels)
    {
        TellAssignments(*this, record);
        EnvironmentLight::ResetShadowState(&cache, true);
        cache.mSlotEdge = edge;
        cache.mSoftnessTexels = softness;
    }
    return edge;
}

int32_t LightManager::ShadowStencilBitCount(int32_t shadowGroups)
{
    if (shadowGroups >= 31)
        return 0;
    for (int32_t k = 0; k <= 5; ++k)
        if ((1 << k) + 4 - k >= shadowGroups)
            return 5 - k;
    return 0;
}

uint32_t LightManager::ShadowStencilValue(int32_t index, int32_t bitCount)
{
    if (index < 0)
        return 0;
    if (index < bitCount)
        return 1u << index;
    return static_cast<uint32_t>(index - bitCount + 1) << bitCount;
}

bool LightManager::AssignStationaryChannel(SceneLightFrameData& data, int32_t index)
{
    if (data.mpLights == nullptr || index < 0 || index >= data.mVisibleCount)
        return false;
    FrameLightRecord& record = data.mpLights[index];
    if (record.mStationaryChannel >= 0)
        return true;
    const uint32_t groups = record.mLight.mGroupMask;
    for (int32_t channel = 0; channel < SceneLightFrameData::kStationaryChannelCount; ++channel)
    {
        if ((data.mChannelGroupMask[channel] & groups) != 0)
            continue;
        bool overlaps = false;
        for (int32_t other = data.mChannelFirstLight[channel]; other >= 0 && !overlaps;
             other = data.mpLights[other].mNextInChannel)
            overlaps = RangesOverlap(data.mpLights[other].mLight, record.mLight);
        if (overlaps)
            continue;
        // The newest light leads the channel's chain.
        record.mNextInChannel = data.mChannelFirstLight[channel];
        data.mChannelFirstLight[channel] = index;
        data.mChannelGroupMask[channel] |= groups;
        record.mStationaryChannel = channel;
        record.mShadowState.mLayer = static_cast<uint8_t>(channel);
        return true;
    }
    return false;
}

void LightManager::PrepareLocalLightShadows(SceneLightFrameData& data, const FrameLightBuildArgs& args)
{
    const int32_t q = QualityIndex(data);
    const int32_t mode = data.mMode;
    const ShadowFrameArgs* shadowArgs = args.mpShadowArgs;
    FrameLightRecord* lights = data.mpLights;
    const int32_t count = lights != nullptr ? data.mVisibleCount : 0;

    std::fill_n(data.mSliceFirstLight, SceneLightFrameData::kMaxCacheSlices, -1);
    std::fill_n(data.mSliceLightCount, SceneLightFrameData::kMaxCacheSlices, 0);
    data.mShadowedLightCount = 0;
    data.mUsedCells = 0;
    std::fill_n(data.mChannelFirstLight, SceneLightFrameData::kStationaryChannelCount, -1);
    std::fill_n(data.mChannelGroupMask, SceneLightFrameData::kStationaryChannelCount, 0u);
    data.mFirstStationaryLight = -1;
    for (LightEnvGroupRecord& group : data.mGroupRecords)
    {
        group.mFirstLight[0] = group.mFirstLight[1] = -1;
        group.mLightCount[0] = group.mLightCount[1] = 0;
        group.mTotalLights = 0;
        std::fill_n(group.mLightBits, 4, 0u);
        group.mbShadowGroup = 0;
        group.mStencilIndex = -1;
        group.mStencilValue = 0;
    }

    // 1. Stationary channels from the baked layers; a layer beyond the four channels gives none.
    for (int32_t i = 0; i < count; ++i)
    {
        FrameLightRecord& record = lights[i];
        record.mShadowState = FrameLightShadowState();
        record.mpShadowState = &record.mShadowState;
        record.mStationaryChannel = -1;
        record.mNextInChannel = -1;
        record.mNextStationary = -1;
        record.mNextInCacheSlice = -1;
        for (int32_t& next : record.mNextInGroupKind)
            next = -1;
        if (!IsStationary(record) || record.mpEnvLight == nullptr)
            continue;
        const uint32_t layer = record.mpEnvLight->mInternalData.mEntryForQuality[q].mShadowLayer;
        if (layer == kNoShadowLayer || layer >= static_cast<uint32_t>(SceneLightFrameData::kStationaryChannelCount))
            continue;
        const int32_t channel = static_cast<int32_t>(layer);
        record.mNextInChannel = data.mChannelFirstLight[channel];
        data.mChannelFirstLight[channel] = i;
        data.mChannelGroupMask[channel] |= record.mLight.mGroupMask;
        record.mStationaryChannel = channel;
        record.mShadowState.mLayer = static_cast<uint8_t>(channel);
    }

    // 2. Per light: the bounds, the stationary map, cameras, casters and the cache.
    auto linkStationary = [&data](int32_t i) {
        data.mpLights[i].mNextStationary = data.mFirstStationaryLight;
        data.mFirstStationaryLight = i;
    };
    for (int32_t i = 0; i < count; ++i)
    {
        FrameLightRecord& record = lights[i];
        EnvironmentLight* light = record.mpEnvLight;
        if (IsStationary(record) && light != nullptr)
        {
            // The baked index is -1 for a light the bake never saw: only indices inside the map count.
            const int32_t stationary = light->mInternalData.mStationaryLightIndex;
            if (data.mpStationaryMap != nullptr && stationary >= 0 && stationary < data.mStationaryMapSize)
                data.mpStationaryMap[stationary] = i;
        }
        EnvLightLocalShadowCache* cache = LocalCacheOf(record);
        record.mpStaticShadowTexture = mode == 3 && light != nullptr
                                           ? light->mInternalData.mEntryForQuality[q].mhStaticShadowTexture.GetObject()
                                           : nullptr;
        const bool hasStaticTexture = record.mpStaticShadowTexture != nullptr;
        bool applies = false;
        bool casters = false;
        if (cache != nullptr && shadowArgs != nullptr && shadowArgs->mpHeap != nullptr)
        {
            Camera* cameras[4] = {};
            const float bias = mode != 0 ? record.mLight.mShadowDepthBias * 0.01f : 0.0f;
            const int32_t cameraCount =
                CreateLightShadowCameras(*shadowArgs->mpHeap, cameras, record.mShadowMatrices, record, bias, mode);
            ShadowCasterLists lists;
            if (cameraCount > 0)
                casters = GatherShadowCasters(lists, data, *shadowArgs, mode, record,
                                              static_cast<uint64_t>(reinterpret_cast<uintptr_t>(light)), cache, cameras,
                                              cameraCount, true);
        }
        if (cache != nullptr)
            cache->mbInUse = casters;
        if (casters && mode != 3)
        {
            const int32_t edge = AssignShadowCacheSlot(data, record, *cache);
            if (edge > 0 && cache->mSlot.mSliceIndex < SceneLightFrameData::kMaxCacheSlices)
            {
                const int32_t slice = cache->mSlot.mSliceIndex;
                record.mNextInCacheSlice = data.mSliceFirstLight[slice];
                data.mSliceFirstLight[slice] = i;
                ++data.mSliceLightCount[slice];
                ++data.mShadowedLightCount;
                data.mUsedCells += cache->mSlot.CellCount();
                applies = true;
            }
        }
        else if (mode == 3 && (casters || hasStaticTexture) && AssignStationaryChannel(data, i))
        {
            linkStationary(i);
            applies = true;
        }
        if (applies)
            record.mShadowState.mFlags |= FrameLightShadowState::kFlagUsable;
        if (cache != nullptr && applies != cache->mbShadowApplied)
        {
            cache->mbShadowApplied = applies;
            TellAssignments(*this, record);
        }
    }

    // 3. The groups 0 to 5 of each light: its bit, its kind's list, the key flags, the shadow groups.
    for (int32_t i = 0; i < count; ++i)
    {
        FrameLightRecord& record = lights[i];
        const int32_t kind = record.mLight.mType == eLightEnvType_Spot ? 1 : 0;
        for (int32_t g = 0; g < FrameLightRecord::kGroupCount; ++g)
        {
            if ((record.mLight.mGroupMask & (1u << g)) == 0)
                continue;
            LightEnvGroupRecord& group = data.mGroupRecords[g];
            if (record.mClusterSlot < 128)
                group.mLightBits[record.mClusterSlot / 32] |= 1u << (record.mClusterSlot % 32);
            record.mNextInGroupKind[g] = group.mFirstLight[kind];
            group.mFirstLight[kind] = i;
            ++group.mLightCount[kind];
            ++group.mTotalLights;
            if (IsLitForShadows(record.mLight))
                group.mKeyFlags |= LightEnvGroupRecord::kKeyFlagNPR;
            if (record.mStationaryChannel >= 0)
                group.mbShadowGroup = 1;
        }
    }

    // 4. The bounds the light table's positions are mapped into follow in BuildFrameLights
    // (ComputeFrameLightBounds), once the groups are linked.

    // 5. Stencil values of the shadow groups, in group order.
    int32_t shadowGroups = 0;
    for (const LightEnvGroupRecord& group : data.mGroupRecords)
        shadowGroups += group.mbShadowGroup;
    const int32_t bits = ShadowStencilBitCount(shadowGroups);
    int32_t next = 0;
    for (LightEnvGroupRecord& group : data.mGroupRecords)
        if (group.mbShadowGroup != 0)
        {
            group.mStencilIndex = next;
            group.mStencilValue = ShadowStencilValue(next, bits);
            ++next;
        }
    data.mShadowGroupCount = shadowGroups;
    data.mStencilBitCount = bits;

    // 6. The passes of the local shadows.
    if (shadowArgs == nullptr)
        return;
    if (mode == 3)
    {
        // Applied in screen space before the scene view's lighting pass, which reads their channels.
        if (shadowArgs->mpSceneView != nullptr)
            ApplyDeferredLocalLights(data, *shadowArgs, *shadowArgs->mpSceneView);
    }
    else
        RenderLocalLightShadows(data, *shadowArgs);
}

int32_t LightManager::FindTileIndex(const SceneLightFrameData& data, const EnvironmentTile* tile)
{
    if (tile == nullptr)
        return 0;
    for (int32_t i = 1; i < data.mTileCount && data.mpTiles != nullptr; ++i)
        if (data.mpTiles[i] == tile)
            return i;
    return -1;
}

EffectParameterGroup* LightManager::GetGroupParameters(const SceneLightFrameData& data, uint32_t& flags,
                                                       const EnvironmentTile* tile, int32_t group, bool bPerTile)
{
    if (group < 0 || group >= SceneLightFrameData::kGroupRecordCount)
        return nullptr;
    const LightEnvGroupRecord& record = data.mGroupRecords[group];
    flags |= record.mStencilFlags;
    if (!bPerTile)
        return record.mpParameters;
    const int32_t tileIndex = FindTileIndex(data, tile);
    const int32_t slot = tileIndex * SceneLightFrameData::kGroupRecordCount + group;
    if (tileIndex >= 0 && data.mpTileParameters != nullptr && slot < data.mTileParameterCount)
        return data.mpTileParameters[slot];
    return record.mpSecondParameters;
}
