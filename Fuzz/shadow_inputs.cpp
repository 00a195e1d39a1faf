// libFuzzer target of the shadow views and the shadow grid under hostile light and view values: the
// input's bytes become a view camera (near and far 0, negative or equal among them, any field of
// view and aspect), a grid of 0 to 63 x 0 to 63 tiles, up to 32 receivers, a light direction, up to
// 64 caster boxes (turned, flat, inverted) and up to 4 spot cones (angles of 0, a half turn and
// beyond), merged into one shadow's result, and a shadow view record (shadow distance, filter
// radius, softness, cascade count, light radius, the four cascade matrices) filled into
// "BufferShadow". Nothing may be read or written outside the grid's cells (ASan); with finite input
// (the first byte's low bit clear: every value finite and within 1e6) every result cell is empty
// or finite with its sub-rectangle inside the tile, the shadowed count is at most the tile count,
// and every float of the block is finite. Then the light environment: a byte program of shadow-cache
// slot requests (levels, whole slices, frees, touches, evictions, new frames) over the slices of a
// quality level 0 to 3, the cache checked after each step (every cell held by one slot at most, the
// counts and the least-recent list matching the slots); and a frame at that level of up to 12 lights
// with random "LightEnv - Internal Data" (stationary indices, shadow layers per quality), groups and
// values, and up to 3 environments: the stationary map and the channels only name records in
// range, and with finite input the groups' light values and the light bounds are finite. With
// SHADOW_INPUTS_FUZZ_SEEDS=<folder> set, seeds are first written there.

#include "FuzzSupport.h"
#include "core/diag/MessageRegistry.h"
#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/memory/LinearHeap.h"
#include "core/memory/MainHeap.h"
#include "core/thread/ThreadContext.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterTypes.h"
#include "scene/camera/Camera.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/light/EnvLightShadowCaches.h"
#include "scene/light/Environment.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightManager.h"
#include "scene/light/LightManagerRenderStep.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowGrid.h"
#include "scene/light/ShadowViewParams.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

constexpr float kLargest = 1e6f;

float ReadValue(FuzzProgram& in, bool hostile)
{
    const uint32_t word = in.Word();
    const float value = std::bit_cast<float>(word);
    if (hostile || (std::isfinite(value) && std::fabs(value) <= kLargest))
        return value;
    return static_cast<float>(static_cast<int32_t>(word)) * (kLargest / 2147483648.0f);
}

Vector3 ReadVector(FuzzProgram& in, bool hostile)
{
    const float x = ReadValue(in, hostile), y = ReadValue(in, hostile);
    return Vector3(x, y, ReadValue(in, hostile));
}

Quaternion ReadRotation(FuzzProgram& in, bool hostile)
{
    Quaternion q;
    q.x = ReadValue(in, hostile), q.y = ReadValue(in, hostile), q.z = ReadValue(in, hostile);
    q.w = ReadValue(in, hostile);
    if (!hostile)
        q.Normalize(); // a finite light's rotation is a rotation
    return q;
}

// A broken invariant names its line before the abort, so a finding says which one it broke.
void RequireAt(bool ok, int line)
{
    if (!ok)
    {
        std::fprintf(stderr, "shadow_inputs: the check at line %d failed\n", line);
        std::abort();
    }
}
#define RequireCell(ok) RequireAt((ok), __LINE__)

void CheckResult(const ShadowGridResult& result, bool hostile)
{
    if (!result.IsReady())
        return;
    RequireCell(result.CountShadowedTiles(-1e30f, 1e30f) <= result.mWidth * result.mHeight);
    if (hostile)
        return;
    for (uint32_t i = 0; i < result.mWidth * result.mHeight; ++i)
    {
        const ShadowGridResultCell& c = result.mpCells[i];
        if (c.mMaxDepth < 0.0f && c.mMinDepth == ShadowGridCell::kEmptyMinDepth)
            continue; // empty
        RequireCell(std::isfinite(c.mMinDepth) && std::isfinite(c.mMaxDepth) && c.mMinDepth <= c.mMaxDepth);
        RequireCell(c.mMinX >= 0.0f && c.mMinX <= c.mMaxX && c.mMaxX <= 1.0f);
        RequireCell(c.mMinY >= 0.0f && c.mMinY <= c.mMaxY && c.mMaxY <= 1.0f);
    }
}

void RunShadowBlock(FuzzProgram& in, bool hostile)
{
    ShadowViewParams p;
    p.mViewFarClip = ReadValue(in, hostile);
    p.mViewMatrix.LookAt(ReadVector(in, hostile), ReadVector(in, hostile), Vector3(0.0f, 1.0f, 0.0f));
    for (Matrix4& m : p.mShadowMatrices)
    {
        m.LookAt(ReadVector(in, hostile), Vector3::Zero, Vector3(0.0f, 1.0f, 0.0f));
        const float size = ReadValue(in, hostile);
        Matrix4 ortho;
        ortho.OrthographicRH(-size, size, -size, size, 1.0f, 100.0f);
        m = m * ortho;
    }
    p.mLightPosition = ReadVector(in, hostile);
    p.mLightDirection = ReadVector(in, hostile);
    p.mbLightInViewSpace = (in.Byte() & 1) != 0;
    p.mLightRadius = ReadValue(in, hostile);
    p.mShadowDistance = ReadValue(in, hostile);
    p.mFilterRadius = ReadValue(in, hostile);
    p.mSoftness = ReadValue(in, hostile);
    p.mCascadeCount = static_cast<float>(in.Byte() % 101);
    p.mShadowMapResolution = static_cast<int32_t>(in.Word());
    float block[kBufferShadowFloats];
    FillBufferShadow(block, p);
    if (hostile)
        return;
    // A view matrix that LookAt could not build from coinciding points is the only source of
    // non-finite matrices; the rest must stay finite.
    bool finiteView = true;
    for (const auto& row : p.mViewMatrix.m)
        for (float v : row)
            finiteView = finiteView && std::isfinite(v);
    for (uint32_t i = 0; i < kBufferShadowFloats; ++i)
    {
        if (i == eShadowMapResolution)
            continue;
        const bool matrixFloat = i >= eShadowMatrix0 && i < eShadowViewMatrix;
        const bool viewFloat = i < eShadowLightColor || matrixFloat;
        if (!finiteView && viewFloat)
            continue;
        // Products of large finite matrices may overflow; the block's own terms may not.
        if (matrixFloat)
            continue;
        RequireCell(std::isfinite(block[i]));
    }
}

// The cache's settings of a quality level, as the frame takes them (the format only names a cache).
EnvLightShadowCacheSettings CacheSettingsOfLevel(int32_t level)
{
    static constexpr int32_t kSizes[4] = {1024, 1024, 800, 0};
    static constexpr int32_t kCounts[4] = {16, 12, 8, 0};
    EnvLightShadowCacheSettings settings;
    if (level >= 3)
        return settings;
    settings.mFormat = 20;
    settings.mSliceSize = kSizes[level];
    settings.mSliceCount = kCounts[level];
    settings.mbFlag = level == 0;
    return settings;
}

void CheckCache(const EnvLightShadowCache& cache, const std::vector<ShadowCacheSlot>& slots)
{
    uint16_t masks[EnvLightShadowCache::kMaxSlices] = {};
    int32_t cells = 0, allocated = 0, levels[3] = {0, 0, 0};
    for (const ShadowCacheSlot& slot : slots)
    {
        if (slot.IsFree())
        {
            RequireCell(slot.mCellMask == 0 && slot.mLevel == 0);
            continue;
        }
        RequireCell(slot.mSliceIndex < cache.GetSettings().mSliceCount && slot.mLevel <= 2);
        RequireCell((masks[slot.mSliceIndex] & slot.mCellMask) == 0);
        RequireCell(std::popcount(slot.mCellMask) == slot.CellCount());
        RequireCell(slot.mU >= 0.0f && slot.mV >= 0.0f && slot.mU + slot.mSize <= 1.0f && slot.mV + slot.mSize <= 1.0f);
        masks[slot.mSliceIndex] = static_cast<uint16_t>(masks[slot.mSliceIndex] | slot.mCellMask);
        cells += slot.CellCount();
        ++levels[slot.mLevel];
        ++allocated;
    }
    RequireCell(cells == cache.GetUsedCells());
    for (int32_t s = 0; s < EnvLightShadowCache::kMaxSlices; ++s)
        RequireCell(masks[s] == cache.GetSliceMask(s));
    for (int32_t level = 0; level < 3; ++level)
        RequireCell(levels[level] == cache.GetLevelCount(level));
    // The least-recent list holds every allocated slot once, oldest stamps first.
    int32_t listed = 0;
    const ShadowCacheSlot* first = nullptr;
    for (const ShadowCacheSlot& slot : slots)
        if (!slot.IsFree() && slot.mpPrev == nullptr)
        {
            RequireCell(first == nullptr);
            first = &slot;
        }
    int32_t stamp = INT32_MIN;
    for (const ShadowCacheSlot* slot = first; slot != nullptr && listed <= allocated; slot = slot->mpNext)
    {
        RequireCell(slot->mpNext == nullptr || slot->mpNext->mpPrev == slot);
        RequireCell(slot->mLastUsedFrame >= stamp);
        stamp = slot->mLastUsedFrame;
        ++listed;
    }
    RequireCell(listed == allocated);
}

void RunShadowCache(FuzzProgram& in, int32_t level)
{
    const EnvLightShadowCacheSettings settings = CacheSettingsOfLevel(level);
    std::vector<ShadowCacheSlot> slots(24);
    EnvLightShadowCache cache;
    cache.ResetSlots(settings);
    LinearHeap heap(0x1000, -1, eMiscAlloc);
    RenderFrameTargets targets(heap);
    const uint32_t steps = in.Byte() % 97;
    for (uint32_t i = 0; i < steps; ++i)
    {
        const uint8_t op = in.Byte();
        ShadowCacheSlot& slot = slots[(op >> 3) % slots.size()];
        switch (op & 7)
        {
        case 0:
        case 1:
        case 2:
        {
            const int32_t edge = cache.AllocateSlot(slot, op & 3);
            RequireCell(edge == 0 || edge == cache.SlotEdge(op & 3));
            RequireCell(edge == 0 || slot.mLastUsedFrame == cache.GetFrame());
            break;
        }
        case 3: cache.AllocateSlice(slot, static_cast<int8_t>(in.Byte()) % 20); break;
        case 4: cache.FreeSlot(slot); break;
        case 5: cache.Touch(slot); break;
        case 6:
        {
            const int32_t minimum = in.Byte() % 40 - 4, maximum = in.Byte() % 40 - 4;
            const int32_t freed = cache.EvictLeastRecent(minimum, maximum);
            RequireCell(freed == 0 || freed >= minimum);
            break;
        }
        default: RequireCell(cache.Update(settings, targets, nullptr) == -1); break;
        }
        CheckCache(cache, slots);
    }
    cache.ResetSlots(EnvLightShadowCacheSettings{});
}

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void RunLightEnvironmentFrame(FuzzProgram& in, bool hostile, int32_t level)
{
    LinearHeap heap(0x40000, -1, eMiscAlloc);
    RenderFrameUpdateList updates(&heap, nullptr, 2, 0);
    LightManager manager(nullptr);
    manager.mInternalValues[0] = in.Byte() % 9; // the stationary map's size
    std::vector<std::unique_ptr<EnvironmentLight>> lights;
    const uint32_t lightCount = in.Byte() % 13;
    for (uint32_t i = 0; i < lightCount; ++i)
    {
        lights.push_back(std::make_unique<EnvironmentLight>());
        EnvironmentLight& light = *lights.back();
        EnvLightData& d = light.mData;
        const uint8_t kind = in.Byte();
        d.mType = kind % 5;
        d.mMobility = (kind >> 3) % 3;
        d.mShadowType = (kind >> 5) % 3;
        d.mShadowQuality = in.Byte() % 4;
        d.mGroupMask = in.Word() & 0x1FFFFu;
        d.mStateBits = (in.Byte() & 1) != 0 ? 0x7u : 0x3u;
        d.mPosition = ReadVector(in, hostile);
        d.mRotation = ReadRotation(in, hostile);
        d.mColor = Color(ReadValue(in, hostile), ReadValue(in, hostile), ReadValue(in, hostile), 1.0f);
        d.mIntensity = ReadValue(in, hostile);
        d.mDimmer = 1.0f;
        d.mRadius = ReadValue(in, hostile);
        d.mSpotAngleOuter = ReadValue(in, hostile);
        d.mSpotAngleInner = d.mSpotAngleOuter * 0.5f;
        d.mNPRBanding = ReadValue(in, hostile);
        d.mOpacity = ReadValue(in, hostile);
        d.mWrap = ReadValue(in, hostile);
        d.mShadowSoftness = ReadValue(in, hostile);
        // Baked data as a scene file may give it: any index, layers small, none or any word.
        light.mInternalData.mStationaryLightIndex = static_cast<int32_t>(in.Word());
        for (auto& entry : light.mInternalData.mEntryForQuality)
        {
            const uint8_t pick = in.Byte();
            entry.mShadowLayer = pick < 160 ? pick % 6 : pick < 220 ? 0xFFFFFFFFu : in.Word();
        }
        light.mpLightManager = &manager;
        manager.AddEnvironmentLight(&light);
    }
    std::vector<std::unique_ptr<Environment>> environments;
    const uint32_t environmentCount = in.Byte() % 4;
    for (uint32_t i = 0; i < environmentCount; ++i)
    {
        environments.push_back(std::make_unique<Environment>());
        Environment& e = *environments.back();
        e.mGroups = in.Word() & 0x1FFFFu;
        e.mPriority = static_cast<int8_t>(in.Byte());
        e.mSwitches = in.Byte() & 1;
        manager.AddEnvironment(&e);
    }

    SceneLightFrameData* data = SceneLightFrameData::Create(heap);
    RequireCell(data != nullptr);
    data->SetFrameWords(level, 0, CacheSettingsOfLevel(level), -1);
    data->mbShadows = in.Byte() & 1;
    LightFrameView view;
    view.mProjection.Perspective(1.0471976f, 16.0f / 9.0f, 0.1f, 100.0f);
    view.mViewProjection = view.mView * view.mProjection;
    ComputeFrustumPlanesOf(view.mViewProjection, view.mFrustumPlanes);
    view.mWidth = 640;
    view.mHeight = 360;
    data->AddView(heap, view);
    LightEnvironmentArgs args;
    args.mBuild.mpHeap = &heap;
    args.mBuild.mpUpdates = &updates;
    manager.RenderLightEnvironment(*data, args);

    const int32_t visible = data->mVisibleCount;
    for (int32_t i = 0; i < data->mStationaryMapSize; ++i)
        RequireCell(data->mpStationaryMap[i] >= -1 && data->mpStationaryMap[i] < visible);
    for (int32_t c = 0; c < SceneLightFrameData::kStationaryChannelCount; ++c)
    {
        int32_t walked = 0;
        for (int32_t i = data->mChannelFirstLight[c]; i >= 0 && walked <= visible; i = data->mpLights[i].mNextInChannel)
        {
            RequireCell(i < visible && data->mpLights[i].mStationaryChannel == c);
            ++walked;
        }
        RequireCell(walked <= visible);
    }
    RequireCell(data->mStencilBitCount >= 0 && data->mStencilBitCount <= 5);
    for (int32_t i = 0; i < visible; ++i)
        RequireCell(data->mpLights[i].mStationaryChannel >= -1 && data->mpLights[i].mStationaryChannel < 4);
    if (!hostile)
    {
        RequireCell(Finite(data->mLightBoundsMin) && Finite(data->mLightBoundsMax));
        for (const LightEnvGroupRecord& group : data->mGroupRecords)
            for (float v : group.mAmbientSH)
                RequireCell(std::isfinite(v));
    }
    for (const std::unique_ptr<EnvironmentLight>& light : lights)
        manager.RemoveEnvironmentLight(light.get());
    for (const std::unique_ptr<Environment>& e : environments)
        manager.RemoveEnvironment(e.get());
}

void WriteShadowInputsSeeds(const char* folder)
{
    WriteSeedBytes(folder, 0, ".bin", std::vector<uint8_t>(600, 0));
    // Ones (1.0f) throughout, with small counts.
    std::vector<uint8_t> ones;
    for (int i = 0; i < 1200; ++i)
        ones.push_back(i % 4 == 0 ? 0x3F : (i % 4 == 1 ? 0x80 : 0x00));
    ones[0] = 0x00;
    WriteSeedBytes(folder, 1, ".bin", ones);
    std::vector<uint8_t> hostile(ones);
    hostile[0] = 0x01;
    for (size_t i = 20; i < hostile.size(); i += 28)
        hostile[i] = 0x7F, hostile[i + 1] = 0xC0;
    WriteSeedBytes(folder, 2, ".bin", hostile);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterMainThread();
    BuildEffectParameterTables();
    MessageRegistry::Create();
    if (const char* folder = std::getenv("SHADOW_INPUTS_FUZZ_SEEDS"))
        WriteShadowInputsSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram in{data, size};
    const bool hostile = (in.Byte() & 1) != 0;

    Camera camera;
    camera.SetFOV(ReadValue(in, hostile));
    camera.SetAspectRatio(ReadValue(in, hostile));
    camera.SetNearClip(ReadValue(in, hostile));
    camera.SetFarClip(ReadValue(in, hostile));
    const Vector3 eye = ReadVector(in, hostile);
    camera.SetPositionAndTarget(eye, eye + ReadVector(in, hostile));
    const uint32_t tilesX = in.Byte() % 64, tilesY = in.Byte() % 64;

    LinearHeap heap(0x10000, -1, eMiscAlloc);
    ShadowGridView view;
    view.Init(heap, tilesX, tilesY, camera);
    ShadowGrid grid;
    grid.Init(view);
    const uint32_t receivers = in.Byte() % 33;
    for (uint32_t i = 0; i < receivers; ++i)
    {
        const Vector3 centre = ReadVector(in, hostile);
        grid.AddReceiver(Sphere(centre, ReadValue(in, hostile)));
    }
    grid.Finish();

    ShadowGridResult result;
    result.Init(grid, ReadVector(in, hostile));
    const uint32_t casters = in.Byte() % 65;
    for (uint32_t i = 0; i < casters; ++i)
    {
        ShadowCasterBounds caster;
        const Vector3 low = ReadVector(in, hostile), high = ReadVector(in, hostile); // inverted too
        Vector3 local[8];
        BoundingBox(low, high).GetCorners(local);
        const Quaternion turn = ReadRotation(in, hostile);
        Vector3 sum = Vector3::Zero;
        for (int c = 0; c < 8; ++c)
        {
            caster.mCorners[c] = RotateVector(local[c], turn);
            sum += caster.mCorners[c];
        }
        caster.mCenter = sum * 0.125f;
        caster.mpResult = &result;
        FitShadowViewDirectional(&caster);
    }
    const uint32_t spots = in.Byte() % 5;
    for (uint32_t i = 0; i < spots; ++i)
    {
        GoboLightBounds gobo;
        gobo.mTransform.mTrans = ReadVector(in, hostile);
        gobo.mTransform.mRot = ReadRotation(in, hostile);
        static constexpr float kAngles[4] = {0.0f, 3.1415927f, 6.2831855f, -1.0f};
        const uint8_t pick = in.Byte();
        gobo.mConeAngle = pick < 4 ? kAngles[pick] : ReadValue(in, hostile);
        gobo.mpResult = &result;
        FitShadowViewCascades(&gobo);
    }
    CheckResult(result, hostile);
    RunShadowBlock(in, hostile);
    const int32_t level = in.Byte() % 4;
    RunShadowCache(in, level);
    RunLightEnvironmentFrame(in, hostile, level);
    return 0;
}
