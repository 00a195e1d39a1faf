#include "scene/light/FrameLightList.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/Frustum.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightBufferPacking.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/render/EnvLightData.h"
#include "scene/render/LightVolumeTests.h"

namespace
{
constexpr int32_t kSlotsPerLightKind = 32;

bool LightSphereInView(const LightFrameView& view, const Vector3& centre, float radius)
{
    for (const Vector4& plane : view.mFrustumPlanes)
        if (!(PlaneValue(plane, centre) >= -radius))
            return false;
    return true;
}

float LightScreenCoverage(const LightFrameView& view, const EnvLightData& light)
{
    Vector3 low(1.0f, 1.0f, 0.0f);
    Vector3 high(-1.0f, -1.0f, 0.0f);
    if (light.mType == eLightEnvType_Point)
        PointLightScreenBounds(low, high, light, view.mView, view.mProjection, view.mNearDistance);
    else if (light.mType == eLightEnvType_Spot)
        SpotLightScreenBounds(low, high, light, view.mView, view.mProjection, view.mNearDistance);
    // An empty rectangle (nothing projected) covers nothing.
    if (!(low.x <= high.x) || !(low.y <= high.y))
        return 0.0f;
    const float u0 = std::clamp((low.x + 1.0f) * 0.5f, 0.0f, 1.0f);
    const float u1 = std::clamp((high.x + 1.0f) * 0.5f, 0.0f, 1.0f);
    const float v0 = std::clamp(0.5f - low.y * 0.5f, 0.0f, 1.0f);
    const float v1 = std::clamp(0.5f - high.y * 0.5f, 0.0f, 1.0f);
    return std::fabs(u1 - u0) * std::fabs(v1 - v0);
}
} // namespace

FrameLightCull CullFrameLight(const EnvLightData& light, const LightFrameView* views, int32_t viewCount)
{
    FrameLightCull cull;
    const int32_t count = std::min(viewCount, SceneLightFrameData::kMaxViews);
    for (int32_t v = 0; v < count; ++v)
    {
        if (!LightSphereInView(views[v], light.mPosition, light.mRadius))
            continue;
        cull.mViewMask |= 1u << v;
        cull.mCoverage = std::max(cull.mCoverage, LightScreenCoverage(views[v], light));
    }
    return cull;
}

void SortFrameLights(FrameLightRecord* records, int32_t count)
{
    if (records == nullptr || count < 2)
        return;
    std::sort(records, records + count,
              [](const FrameLightRecord& a, const FrameLightRecord& b) { return a.mSortKey > b.mSortKey; });
}

int32_t AssignFrameLightSlots(FrameLightRecord* records, int32_t count, int32_t mode)
{
    if (records == nullptr || count <= 0)
        return 0;
    if (mode == 0)
    {
        for (int32_t i = 0; i < count; ++i)
            records[i].mClusterSlot = static_cast<uint32_t>(i);
        return 0;
    }
    if (mode != 1)
        return 0;
    // Slots in rank order first; a light that finds none is marked.
    constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    uint32_t nextSpot = 0;
    uint32_t nextPoint = kSlotsPerLightKind;
    int32_t removed = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        FrameLightRecord& record = records[i];
        if (record.mLight.mType == eLightEnvType_Spot && nextSpot < kSlotsPerLightKind)
            record.mClusterSlot = nextSpot++;
        else if (record.mLight.mType == eLightEnvType_Point && nextPoint < 2 * kSlotsPerLightKind)
            record.mClusterSlot = nextPoint++;
        else
        {
            record.mClusterSlot = kNoSlot;
            ++removed;
        }
    }
    if (removed == 0)
        return 0;
    // The kept lights move up over the ones taken out, which gather behind them in their order.
    std::stable_partition(records, records + count,
                          [](const FrameLightRecord& record) { return record.mClusterSlot != kNoSlot; });
    for (int32_t i = count - removed; i < count; ++i)
        records[i].mClusterSlot = 0;
    return removed;
}

void ComputeFrameLightBounds(const FrameLightRecord* records, int32_t count, Vector3& outMin, Vector3& outMax,
                             LightPositionQuantisation& outQuantisation)
{
    constexpr float kMinExtent = 1e-6f;
    outMin = Vector3(0.0f, 0.0f, 0.0f);
    outMax = Vector3(kMinExtent, kMinExtent, kMinExtent);
    if (records != nullptr && count > 0)
    {
        outMin = records[0].mLight.mPosition;
        outMax = outMin;
        for (int32_t i = 1; i < count; ++i)
        {
            const Vector3& p = records[i].mLight.mPosition;
            outMin = Vector3(std::min(outMin.x, p.x), std::min(outMin.y, p.y), std::min(outMin.z, p.z));
            outMax = Vector3(std::max(outMax.x, p.x), std::max(outMax.y, p.y), std::max(outMax.z, p.z));
        }
        outMax = Vector3(std::max(outMax.x, outMin.x + kMinExtent), std::max(outMax.y, outMin.y + kMinExtent),
                         std::max(outMax.z, outMin.z + kMinExtent));
    }
    const Vector3 extent = outMax - outMin;
    outQuantisation.mScale = Vector3(1.0f / extent.x, 1.0f / extent.y, 1.0f / extent.z);
    outQuantisation.mBias = Vector3(-outMin.x * outQuantisation.mScale.x, -outMin.y * outQuantisation.mScale.y,
                                    -outMin.z * outQuantisation.mScale.z);
}

int32_t PackFrameLightTable(uint32_t* block, const char* bufferName, const FrameLightRecord* records, int32_t count,
                            int32_t mode, const LightPositionQuantisation& quantisation)
{
    LightEnvDataArrays arrays;
    if (block == nullptr || records == nullptr || !GetLightEnvDataArrays(arrays, block, bufferName))
        return 0;
    int32_t packed = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const FrameLightRecord& record = records[i];
        if (!PackLightEnvData(arrays, record.mClusterSlot, record, mode, quantisation))
            continue;
        LightShadowIndices indices;
        indices.mC = record.mStationaryChannel;
        indices.mD = record.mStaticShadowMapIndex;
        indices.mE = record.mShadowGoboIndex;
        PackLightEnvShadowData(arrays, record.mClusterSlot, record, nullptr, mode, indices);
        ++packed;
    }
    return packed;
}
