// Which casters a light's shadow views see, and the shadow-view lists of their objects.

#include <algorithm>
#include <cstring>

#include "core/geometry/Frustum.h"
#include "core/geometry/Sphere.h"
#include "core/memory/LinearHeap.h"
#include "scene/camera/Camera.h"
#include "scene/light/EnvLightShadowCaches.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightInstance.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowMaps.h"
#include "scene/render/RenderFrameBuild.h"

namespace
{
bool PassesRangeTest(const ShadowCasterItem& item, const EnvLightData& light)
{
    Sphere sphere;
    item.mBounds.GetSphere(sphere);
    if (light.mType == eLightEnvType_Point)
        return LightInstance::IsPointInRange(sphere.mCenter, sphere.mRadius, light);
    if (light.mType == eLightEnvType_Spot)
        return LightInstance::IsSphereInCone(sphere.mCenter, sphere.mRadius, light);
    return true; // directional lights reach everything
}

ShadowCasterEntry* CopyToHeap(LinearHeap& heap, const ShadowCasterEntry* entries, int32_t count)
{
    if (count <= 0)
        return nullptr;
    void* memory = heap.Alloc(static_cast<int32_t>(sizeof(ShadowCasterEntry)) * count, 16);
    if (memory != nullptr)
        std::memcpy(memory, entries, sizeof(ShadowCasterEntry) * static_cast<size_t>(count));
    return static_cast<ShadowCasterEntry*>(memory);
}
} // namespace

bool GatherShadowCasters(ShadowCasterLists& out, const SceneLightFrameData& context, const ShadowFrameArgs& args,
                         int32_t mode, const EnvLightData& light, uint64_t key, EnvLightLocalShadowCache* pState,
                         Camera* const* cameras, int32_t cameraCount, bool bStaticAllowed)
{
    out = ShadowCasterLists{};
    if (args.mpHeap == nullptr || cameras == nullptr || cameraCount <= 0 || context.mpCasters == nullptr)
        return false;
    cameraCount = cameraCount > ShadowCasterEntry::kMaxViews ? ShadowCasterEntry::kMaxViews : cameraCount;
    Vector4 planes[ShadowCasterEntry::kMaxViews][6];
    for (int32_t i = 0; i < cameraCount; ++i)
    {
        if (cameras[i] == nullptr)
            return false;
        const Vector4(&source)[6] = cameras[i]->GetFrustumPlanes();
        for (int32_t p = 0; p < 6; ++p)
            planes[i][p] = source[p];
    }

    // Sorted into four runs of scratch first, then each run copied onto the frame heap.
    std::vector<ShadowCasterEntry> lists[ShadowCasterLists::eListCount];
    const bool evsm = context.mMode == 0;
    for (int32_t c = 0; c < context.mCasterCount; ++c)
    {
        const ShadowCasterItem& item = context.mpCasters[c];
        if ((item.mGroupMask & light.mGroupMask) == 0)
            continue;
        const bool isStatic = (item.mFlags & ShadowCasterItem::kFlagStaticCaster) != 0;
        // Key 0 asks for every static item.
        if (isStatic && !(bStaticAllowed && (mode == eShadowGather_Cascades || key == 0 || item.mStaticKey == key)))
            continue;
        if (!PassesRangeTest(item, light))
            continue;
        uint64_t bits = 0;
        for (int32_t i = 0; i < cameraCount; ++i)
            if (TestBoxAgainstFrustum(planes[i], item.mBounds))
                bits |= 1ull << (ShadowCasterEntry::kViewBitShift + i);
        if (bits == 0)
            continue;
        ShadowCasterEntry entry;
        entry.mKey = ((isStatic ? item.mStaticKey : item.mDynamicKey) & ~ShadowCasterEntry::kViewBits) | bits;
        entry.mFlags = item.mFlags;
        entry.mObjectIndex = item.mObjectIndex;
        if (isStatic && pState != nullptr && mode != eShadowGather_Cascades && evsm)
        {
            const bool cached = EnvLightLocalShadowCache::HasKey(pState->mStaticKeys, entry.mKey);
            lists[cached ? ShadowCasterLists::eStaticCached : ShadowCasterLists::eStatic].push_back(entry);
        }
        else if (mode != eShadowGather_StaticOnly)
        {
            const bool cached = pState != nullptr && EnvLightLocalShadowCache::HasKey(pState->mDynamicKeys, entry.mKey);
            lists[cached ? ShadowCasterLists::eDynamicCached : ShadowCasterLists::eDynamic].push_back(entry);
        }
    }
    for (int32_t l = 0; l < ShadowCasterLists::eListCount; ++l)
    {
        const int32_t count = static_cast<int32_t>(lists[l].size());
        out.mpEntries[l] = CopyToHeap(*args.mpHeap, lists[l].data(), count);
        out.mCounts[l] = out.mpEntries[l] != nullptr ? count : 0;
    }
    return !out.IsEmpty();
}

bool GatherShadowCasters(ShadowCasterLists& out, const SceneLightFrameData& context, const ShadowFrameArgs& args,
                         int32_t mode, const FrameLightRecord& light, uint64_t key, EnvLightLocalShadowCache* pState,
                         Camera* const* cameras, int32_t cameraCount, bool bStaticAllowed)
{
    return GatherShadowCasters(out, context, args, mode, light.mLight, key, pState, cameras, cameraCount,
                               bStaticAllowed);
}

bool AssignCastersToShadowViews(const ShadowFrameArgs& args, RenderView* const* views, int32_t viewCount,
                                EnvLightLocalShadowCache* pState, const ShadowCasterEntry* entries, int32_t entryCount,
                                bool bStatic)
{
    bool ok = true;
    viewCount = viewCount > ShadowCasterEntry::kMaxViews ? ShadowCasterEntry::kMaxViews : viewCount;
    for (int32_t e = 0; e < entryCount && entries != nullptr; ++e)
    {
        const ShadowCasterEntry& entry = entries[e];
        if (pState != nullptr)
        {
            (bStatic ? pState->mStaticKeys : pState->mDynamicKeys).push_back(entry.mKey);
            (bStatic ? pState->mStaticFlags : pState->mDynamicFlags) |= entry.mFlags;
        }
        if (args.mpEntries == nullptr || args.mpHeap == nullptr || entry.mObjectIndex < 0 ||
            entry.mObjectIndex >= args.mEntryCount)
            continue;
        RenderViewChain& chain = args.mpEntries[entry.mObjectIndex].mViews;
        for (int32_t i = 0; i < viewCount; ++i)
            if (views[i] != nullptr && (entry.mKey >> (ShadowCasterEntry::kViewBitShift + i) & 1u) != 0)
                ok = chain.Add(*args.mpHeap, views[i]) && ok;
    }
    return ok;
}
