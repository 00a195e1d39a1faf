// The light-environment assignment's per-frame choice of lights, its buffer and its binding.

#include <algorithm>
#include <cstring>
#include <new>

#include "core/memory/TempBuffer.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterTypes.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightInstance.h"
#include "scene/light/QXLightEnvGroupInstance.h"
#include "scene/light/QXLightEnvGroupInstanceTypes.h"
#include "scene/light/SceneLightFrameData.h"

namespace
{
struct AssignmentCandidate
{
    uint32_t mLightIndex;
    uint32_t mCone; // 1 for every type but point lights
    int32_t mPriority;
};

// The query's entry in the frame's tile table: 0 without a tile, -1 for a tile the table lacks.
int32_t AssignmentQueryTileIndex(const SceneLightFrameData& frame, const EnvironmentTile* tile)
{
    if (tile == nullptr)
        return 0;
    for (int32_t i = 1; i < frame.mTileCount && frame.mpTiles != nullptr; ++i)
        if (frame.mpTiles[i] == tile)
            return i;
    return -1;
}

bool AssignmentHasUsableShadow(const FrameLightRecord& record)
{
    const FrameLightShadowState* shadow = record.mpShadowState;
    return shadow != nullptr && (shadow->mFlags & FrameLightShadowState::kFlagUsable) != 0 &&
           shadow->mLayer != FrameLightShadowState::kNoLayer;
}

bool AssignmentLightIsLit(const EnvLightData& light)
{
    return light.mNPRBanding > 0.0f || light.mOpacity > 0.0f;
}
} // namespace

void QXLightEnvGroupInstance::Update(const SceneLightFrameData& frame, RenderFrameUpdateList& updates,
                                     const LightEnvObjectQuery& query)
{
    if (mGroup < 0 || mGroup >= kGroupCount)
        return;
    const LightEnvGroupFrameData& group = frame.mGroups[mGroup];
    const int32_t mode = frame.mQualityLevel;

    // One entry per light linked into the group's chains bounds the candidates.
    TempBuffer scratch;
    const int32_t capacity = group.mLinkedCount > 0 && frame.mpLights != nullptr ? group.mLinkedCount : 0;
    AssignmentCandidate* candidates = nullptr;
    if (capacity > 0)
    {
        candidates = static_cast<AssignmentCandidate*>(
            scratch.Allocate(capacity * int32_t(sizeof(AssignmentCandidate)), alignof(AssignmentCandidate)));
        if (candidates == nullptr)
            return;
        std::memset(candidates, 0, size_t(capacity) * sizeof(AssignmentCandidate));
    }

    int32_t count = 0;
    const int32_t tileIndex = query.mbFilterByTile ? AssignmentQueryTileIndex(frame, query.mpEnvironmentTile) : 0;
    const int32_t lightLimit = frame.mLightCapacity;
    for (const int32_t mobility : {int32_t(eLightEnvMobility_Stationary), int32_t(eLightEnvMobility_Moveable)})
    {
        for (int32_t index = group.mChainHeads[mobility]; index >= 0 && index < lightLimit && count < capacity;
             index = frame.mpLights[index].mNextInGroup[mGroup])
        {
            const FrameLightRecord& record = frame.mpLights[index];
            if (query.mbFilterByTile && record.mTileIndex != tileIndex)
                continue;
            const EnvLightData& light = record.mLight;
            const bool point = light.mType == eLightEnvType_Point;
            const bool touches =
                point ? LightInstance::IsPointInRange(query.mSphere.mCenter, query.mSphere.mRadius, light)
                      : LightInstance::IsSphereInCone(query.mSphere.mCenter, query.mSphere.mRadius, light);
            if (touches)
                candidates[count++] = AssignmentCandidate{uint32_t(index), point ? 0u : 1u, light.mPriority};
        }
    }

    mFlags = 0;

    // Highest priority first; equal priorities in no particular order.
    std::sort(candidates, candidates + count,
              [](const AssignmentCandidate& a, const AssignmentCandidate& b) { return a.mPriority > b.mPriority; });
    const int32_t kept = std::min(count, kSlotCount);

    if (mode == 2 && kept > 0)
    {
        int32_t shadowing = -1;
        for (int32_t i = 0; i < kept && shadowing < 0; ++i)
        {
            const FrameLightRecord& record = frame.mpLights[candidates[i].mLightIndex];
            if (record.mLight.mType == eLightEnvType_Spot)
            {
                if (AssignmentHasUsableShadow(record) || record.mDynamicShadowIndex >= 0)
                    shadowing = i;
            }
            else if (AssignmentHasUsableShadow(record))
            {
                shadowing = i;
                mFlags |= kFlagShadowNotSpot;
            }
        }
        if (shadowing >= 0)
        {
            mFlags |= kFlagShadowFirst;
            std::swap(candidates[0], candidates[shadowing]);
        }
        const int32_t first = shadowing >= 0 ? 1 : 0;
        std::stable_sort(candidates + first, candidates + kept,
                         [](const AssignmentCandidate& a, const AssignmentCandidate& b) { return a.mCone < b.mCone; });
    }

    bool changed = (mState & kStateDirty) != 0 || uint32_t(kept) != mCount;
    int32_t lightIndices[kSlotCount] = {-1, -1, -1, -1};
    for (int32_t i = 0; i < kept; ++i)
    {
        const FrameLightRecord& record = frame.mpLights[candidates[i].mLightIndex];
        lightIndices[i] = int32_t(candidates[i].mLightIndex);
        if (mSlots[i].mpLight != record.mpEnvLight || mSlots[i].mShadowChannel != record.mStationaryChannel)
        {
            mSlots[i].mpLight = record.mpEnvLight;
            mSlots[i].mShadowChannel = record.mStationaryChannel;
            changed = true;
        }
    }
    for (int32_t i = kept; i < kSlotCount; ++i)
        mSlots[i] = Slot();

    const bool hasEnvironmentLight =
        group.mEnvironmentLightIndex >= 0 && group.mEnvironmentLightIndex < frame.mEnvironmentLightCount;
    bool lit =
        hasEnvironmentLight && AssignmentLightIsLit(frame.mEnvironmentLights[group.mEnvironmentLightIndex].mLight);
    for (int32_t i = 0; i < kept && !lit; ++i)
        lit = AssignmentLightIsLit(frame.mpLights[lightIndices[i]].mLight);
    if (hasEnvironmentLight)
        mFlags |= kFlagEnvironmentLight;
    if (!lit)
        mFlags |= kFlagUnlit;
    if (kept > 0)
        mFlags |= kFlagHasLights;

    if (changed)
    {
        EnsureBuffer(mode);
        mState &= ~kStateDirty;
        mCount = uint32_t(kept);
        if (mode == 3)
            FillForwardData(frame, updates, query, lightIndices);
        else if (mode == 2)
            FillObjectLightList(frame, updates, lightIndices);
    }
    else if (mpBuffer != nullptr)
    {
        // The contents on the GPU stay valid; the buffer must only not be recycled.
        mpBuffer->SetLastUsedFrame(uint32_t(updates.GetFrameNumber()));
    }
}

void QXLightEnvGroupInstance::EnsureBuffer(int32_t mode)
{
    uint32_t words = kForwardBufferFloats;
    if (mode != 3)
    {
        const EffectParameterDesc* desc = GetEffectParameterDesc(LightEnvAssignmentTypes::kObjectLightList);
        words = desc != nullptr ? desc->mSize : 0;
    }
    if (mpBuffer != nullptr && mpBuffer->mSize == words)
        return;
    Ptr<QXEffectParameterBuffer> buffer = new (std::nothrow) QXEffectParameterBuffer();
    mpBuffer = buffer;
    if (buffer != nullptr)
        buffer->SetSize(words, eEffectParameterBufferUsage_Direct);
}

void QXLightEnvGroupInstance::BindToMaterial(EffectParameterGroup& parameters, int32_t mode)
{
    EnsureBuffer(mode);
    if (mpBuffer == nullptr)
        return;
    if (mode == 3)
    {
        parameters.SetBuffer(LightEnvAssignmentTypes::kForwardData, mpBuffer.Get(), 0);
        parameters.SetBuffer(LightEnvAssignmentTypes::kForwardVertexData, mpBuffer.Get(), kForwardVertexOffset);
    }
    else
        parameters.SetBuffer(LightEnvAssignmentTypes::kObjectLightList, mpBuffer.Get(), 0);
}
