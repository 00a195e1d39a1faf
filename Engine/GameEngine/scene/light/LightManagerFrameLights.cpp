// The light manager's frame light list: culling the registered point and spot lights against the
// frame's views, ranking, capping, light slots and the light table.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/diag/MessageRegistry.h"
#include "core/memory/LinearHeap.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/effects/UniformBufferLayouts.h"
#include "scene/Scene.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/FrameLightList.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightBufferPacking.h"
#include "scene/light/LightManager.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/render/LightVolumeTests.h"

namespace
{
int32_t LightTableBufferTypeNamed(const char* name)
{
    for (int32_t type = 0; type < kEffectUniformBufferTypeCount; ++type)
        if (std::strcmp(kUniformBufferRows[type].name, name) == 0)
            return type;
    return -1;
}

const char* SceneNameOf(const Scene* scene)
{
    return scene != nullptr ? scene->GetName().c_str() : "";
}

// The light table's type for the light quality: the full table at 0, the medium one at 1, none else.
int32_t LightTableTypeForQuality(int32_t quality)
{
    static const int32_t kHigh = LightTableBufferTypeNamed("BufferLightEnvData_High");
    static const int32_t kMedium = LightTableBufferTypeNamed("BufferLightEnvData_Medium");
    return quality == 0 ? kHigh : quality == 1 ? kMedium : -1;
}

// The table each mode packs into: mode 0 the full one, mode 1 the medium one; other modes none.
int32_t LightTableTypeForMode(int32_t mode)
{
    return mode == 0 || mode == 1 ? LightTableTypeForQuality(mode) : -1;
}
} // namespace

void LightManager::AddVisibleLights(SceneLightFrameData& data, int32_t listIndex)
{
    if (listIndex < 0 || listIndex >= kLocalLightListCount || data.mpLights == nullptr)
        return;
    const bool admitStatic = data.mbStaticLightsBaked == 0;
    for (EnvironmentLight* light = mLightLists[listIndex].GetHead(); light != nullptr;
         light = LinkedList<EnvironmentLight, 0>::Next(light))
    {
        if (data.mVisibleCount + data.mHiddenCount >= data.mLightCapacity)
            return;
        const EnvLightData& values = light->mData;
        FrameLightCull cull;
        if (data.mViewCount > 0 && IsLightActiveForLOD(values, data.mLightQuality, admitStatic))
            cull = CullFrameLight(values, data.mpViews, data.mViewCount);
        const bool visible = cull.mViewMask != 0;
        FrameLightRecord& record = visible ? data.mpLights[data.mVisibleCount++]
                                           : data.mpLights[data.mLightCapacity - 1 - data.mHiddenCount++];
        record = FrameLightRecord();
        record.mpEnvLight = light;
        record.mLight = values;
        record.mHBAOParticipation = light->mHBAOParticipation;
        record.mpShadowCache = data.mbShadows != 0 ? light->mpShadowCache : nullptr;
        if (!visible)
            continue;
        record.mViewMask = cull.mViewMask;
        record.mCoverage = cull.mCoverage;
        record.mSortKey = MakeLightSortKey(values);
        const int32_t quality = std::clamp(data.mLightQuality, 0, QXLightEnvInternalData::kQualityCount - 1);
        record.mStaticShadowMapIndex =
            static_cast<int32_t>(light->mInternalData.mEntryForQuality[quality].mStaticShadowMapIndex);
        // Moveable lights leave their tiles behind.
        if (listIndex != eLightEnvMobility_Moveable)
            record.mTileIndex = data.FindOrAddTile(light->mpTile);
    }
}

void LightManager::AssignLightSlots(SceneLightFrameData& data)
{
    const int32_t removed = AssignFrameLightSlots(data.mpLights, data.mVisibleCount, data.mMode);
    if (removed <= 0)
        return;
    data.mVisibleCount -= removed;
    data.mHiddenCount += removed;
    MessageRegistry::ReportKeyed(1, Symbol("EnvLightOverflow2"), "Scene '%s' failed to assign %d local lights",
                                 SceneNameOf(mpScene), removed);
}

void LightManager::BuildFrameLights(SceneLightFrameData& data, const FrameLightBuildArgs& args)
{
    if (args.mpHeap == nullptr)
        return;
    LinearHeap& heap = *args.mpHeap;

    // 1. The stationary map and the records.
    data.mpStationaryMap = nullptr;
    data.mStationaryMapSize = 0;
    data.mpLights = nullptr;
    data.mLightCapacity = 0;
    data.mVisibleCount = 0;
    data.mHiddenCount = 0;
    data.mpLightTable = nullptr;
    if (mInternalValues[0] > 0)
    {
        void* map = heap.Alloc(static_cast<int32_t>(sizeof(int32_t)) * mInternalValues[0], 4);
        if (map != nullptr)
        {
            data.mpStationaryMap = static_cast<int32_t*>(map);
            data.mStationaryMapSize = mInternalValues[0];
            std::fill_n(data.mpStationaryMap, data.mStationaryMapSize, -1);
        }
    }
    if (mLocalLightCount > 0)
    {
        const bool baked = data.mbStaticLightsBaked != 0;
        const int32_t capacity = mLocalLightCount - (baked ? mLightLists[eLightEnvMobility_Static].GetCount() : 0);
        void* records = capacity > 0 ? heap.Alloc(static_cast<int32_t>(sizeof(FrameLightRecord)) * capacity,
                                                  alignof(FrameLightRecord))
                                     : nullptr;
        if (records != nullptr)
        {
            data.mpLights = static_cast<FrameLightRecord*>(records);
            data.mLightCapacity = capacity;
            for (int32_t i = 0; i < capacity; ++i)
                new (&data.mpLights[i]) FrameLightRecord();
            // 2. Static lights only when they are not baked, then stationary and moveable ones.
            if (!baked)
                AddVisibleLights(data, eLightEnvMobility_Static);
            AddVisibleLights(data, eLightEnvMobility_Stationary);
            AddVisibleLights(data, eLightEnvMobility_Moveable);
            // 3. Largest key first.
            SortFrameLights(data.mpLights, data.mVisibleCount);
        }
    }

    // 4 and 5. Slots, then the frame's limit.
    AssignLightSlots(data);
    const int32_t limit = data.mMode == 1 ? kFrameLightLimitMode1 : kFrameLightLimit;
    if (data.mVisibleCount > limit)
    {
        MessageRegistry::ReportKeyed(1, Symbol("EnvLightOverflow"),
                                     "Scene '%s' has %d lights visible; only %d may be displayed per frame",
                                     SceneNameOf(mpScene), data.mVisibleCount, limit);
        data.mHiddenCount += data.mVisibleCount - limit;
        data.mVisibleCount = limit;
    }

    // 6. Shadows, and the bounds the light table's positions are quantised against.
    PrepareLocalLightShadows(data, args);
    LinkGroupLights(data);
    ComputeFrameLightBounds(data.mpLights, data.mVisibleCount, data.mLightBoundsMin, data.mLightBoundsMax,
                            data.mPositionQuantisation);

    // 7. The light table for the light quality, made anew when the quality changed.
    const int32_t tableType = LightTableTypeForQuality(data.mLightQuality);
    if (mpLightDataBuffer == nullptr || mLightDataQuality != data.mLightQuality)
    {
        mpLightDataBuffer = nullptr;
        mLightDataQuality = data.mLightQuality;
        if (tableType >= 0)
        {
            Ptr<QXEffectParameterBuffer> buffer = new (std::nothrow) QXEffectParameterBuffer();
            if (buffer != nullptr)
            {
                buffer->SetParameterType(tableType, eEffectParameterBufferUsage_Flushed);
                mpLightDataBuffer = buffer;
            }
        }
    }

    // 8. The table's contents. A mode packs only into the table of its own layout: the full table's
    // arrays lie beyond the medium block's end, and the medium table holds fewer lights than mode 0
    // ranks.
    const int32_t modeType = LightTableTypeForMode(data.mMode);
    if (modeType >= 0 && mpLightDataBuffer != nullptr && args.mpUpdates != nullptr)
    {
        if (modeType != tableType)
            MessageRegistry::ReportKeyed(1, Symbol("EnvLightTableMismatch"),
                                         "Scene '%s': light-environment mode %d cannot fill the light table of "
                                         "quality %d; its lights are not packed",
                                         SceneNameOf(mpScene), data.mMode, data.mLightQuality);
        else if (auto* block =
                     static_cast<uint32_t*>(args.mpUpdates->UpdateBuffer(mpLightDataBuffer.Get(), 0, 0, tableType)))
        {
            std::memset(block, 0, size_t(kUniformBufferRows[tableType].size) * 4);
            PackFrameLightTable(block, kUniformBufferRows[tableType].name, data.mpLights, data.mVisibleCount,
                                data.mMode, data.mPositionQuantisation);
            data.mpLightTable = block;
        }
    }

    // 9. The light-environment parameter group: the light table (the shadow targets join it with the
    // shadow passes). Draws hold it until the frame is drawn: it lives on the frame's heap.
    LinearHeap& groupHeap = args.mpFrameHeap != nullptr ? *args.mpFrameHeap : heap;
    if (tableType >= 0 && mpLightDataBuffer != nullptr)
        if (EffectParameterGroup* group = data.mParameters.AddGroupForType(groupHeap, tableType))
            group->SetBuffer(tableType, mpLightDataBuffer.Get(), 0);
}

void LightManager::LinkGroupLights(SceneLightFrameData& data)
{
    for (LightEnvGroupFrameData& group : data.mGroups)
    {
        group.mEnvironmentLightIndex = -1;
        for (int32_t& head : group.mChainHeads)
            head = -1;
        group.mLinkedCount = 0;
    }
    data.mEnvironmentLightCount = 0;

    // Visible lights in rank order, appended at each chain's tail; static lights are never assigned
    // per object.
    int32_t tails[kGroupCount][kLocalLightListCount];
    for (auto& groupTails : tails)
        for (int32_t& tail : groupTails)
            tail = -1;
    for (int32_t index = 0; index < data.mVisibleCount && data.mpLights != nullptr; ++index)
    {
        FrameLightRecord& record = data.mpLights[index];
        for (int32_t& next : record.mNextInGroup)
            next = -1;
        const int32_t mobility = record.mLight.mMobility;
        if (mobility != eLightEnvMobility_Stationary && mobility != eLightEnvMobility_Moveable)
            continue;
        for (int32_t group = 0; group < kGroupCount; ++group)
        {
            if ((record.mLight.mGroupMask & (1u << group)) == 0)
                continue;
            LightEnvGroupFrameData& groupData = data.mGroups[group];
            int32_t& tail = tails[group][mobility];
            if (tail < 0)
                groupData.mChainHeads[mobility] = index;
            else
                data.mpLights[tail].mNextInGroup[group] = index;
            tail = index;
            ++groupData.mLinkedCount;
        }
    }

    // A directional light has no range: only its switches decide.
    constexpr uint32_t kOn = EnvLightData::kStateEnabled | EnvLightData::kStateValid | EnvLightData::kStateEnabledGroup;
    for (EnvironmentLight* light = mLightLists[kDirectionalKeyList].GetHead(); light != nullptr;
         light = LinkedList<EnvironmentLight, 0>::Next(light))
    {
        if ((light->mData.mStateBits & kOn) != kOn)
            continue;
        int32_t slot = -1;
        for (int32_t group = 0; group < kGroupCount; ++group)
        {
            LightEnvGroupFrameData& groupData = data.mGroups[group];
            if ((light->mData.mGroupMask & (1u << group)) == 0 || groupData.mEnvironmentLightIndex >= 0)
                continue;
            if (slot < 0)
            {
                slot = data.mEnvironmentLightCount++;
                data.mEnvironmentLights[slot].mLight = light->mData;
                data.mEnvironmentLights[slot].mbShadow = 0;
            }
            groupData.mEnvironmentLightIndex = slot;
        }
        if (data.mEnvironmentLightCount >= kGroupCount)
            break;
    }
}
