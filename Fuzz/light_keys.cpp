// libFuzzer target of the light clustering and light tables: the input's bytes become up to 64
// frame lights (any kind, raw float bits in hostile mode: not-a-number colours, negative ranges,
// spot angles of 0 and 180 degrees, huge positions) and a view of any size up to 1024 x 1024. The
// view's grid is filled (exactly its size: nothing may be written past it) and every light is packed
// into the high and medium tables in both modes, with and without a shadow, and into one object's
// block. With finite input (the first byte's low bit clear: every value finite and within 1e6) the
// float words of the tables must be finite and no half of them not-a-number. Then the same lights,
// registered with a light manager whose baked light data has a random stationary count (and each
// light random shadow layers and map indices), make the frame light list of one or two views in a
// random mode and light quality: every light keeps exactly one record, the visible ones have slots
// within their mode's table, and with finite input the packed table is finite. With
// LIGHT_KEYS_FUZZ_SEEDS=<folder> set, seeds are first written there.

#include "FuzzSupport.h"
#include "core/memory/LinearHeap.h"
#include "core/memory/MainHeap.h"
#include "core/thread/ThreadContext.h"
#include "render/LightInternalData.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterTypes.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightBufferPacking.h"
#include "scene/light/LightClustering.h"
#include "scene/light/LightManager.h"
#include "scene/light/SceneLightFrameData.h"

#include <bit>
#include <cmath>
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

void ReadLight(FuzzProgram& in, bool hostile, FrameLightRecord& record)
{
    EnvLightData& l = record.mLight;
    l.mType = in.Byte() % 5;
    l.mMobility = in.Byte() % 3;
    record.mHBAOParticipation = in.Byte() % 3;
    record.mViewMask = in.Word();
    record.mClusterSlot = in.Byte() % 80; // beyond 63 among them
    float* values[] = {&l.mRotation.x,
                       &l.mRotation.y,
                       &l.mRotation.z,
                       &l.mRotation.w,
                       &l.mPosition.x,
                       &l.mPosition.y,
                       &l.mPosition.z,
                       &l.mColor.r,
                       &l.mColor.g,
                       &l.mColor.b,
                       &l.mIntensity,
                       &l.mDimmer,
                       &l.mIntensityDiffuse,
                       &l.mIntensitySpecular,
                       &l.mNPRBanding,
                       &l.mNPRBandThresholds.x,
                       &l.mNPRBandThresholds.y,
                       &l.mNPRBandThresholds.z,
                       &l.mWrap,
                       &l.mRadius,
                       &l.mOpacity,
                       &l.mDistanceFalloff,
                       &l.mSpotAngleInner,
                       &l.mSpotAngleOuter};
    for (float* value : values)
        *value = ReadValue(in, hostile);
}

bool IsNaNHalf(uint32_t half)
{
    return (half & 0x7C00u) == 0x7C00u && (half & 0x03FFu) != 0;
}

bool IsFiniteWord(uint32_t word)
{
    return std::isfinite(std::bit_cast<float>(word));
}

// The words of a light's entries that hold halves or floats, checked for a light read from finite
// values.
void CheckFiniteEntries(const LightEnvDataArrays& arrays, uint32_t slot, const FrameLightRecord& light, int32_t mode)
{
    const uint32_t* position = arrays.mpPosition + slot * 4;
    const uint32_t* colour = arrays.mpColor + slot * 4;
    if (mode == eLightEnvMode_Cpu &&
        !(IsFiniteWord(position[0]) && IsFiniteWord(position[1]) && IsFiniteWord(position[2])))
        std::abort();
    if (mode == eLightEnvMode_Gpu && IsNaNHalf(position[1] >> 16))
        std::abort();
    for (uint32_t word : {position[3], colour[2], colour[3]})
        if (IsNaNHalf(word & 0xFFFFu) || IsNaNHalf(word >> 16))
            std::abort();
    if (light.mLight.mType == eLightEnvType_Spot)
    {
        const uint32_t* direction = arrays.mpDirection + slot * 4;
        if (!IsFiniteWord(direction[0]) || !IsFiniteWord(direction[1]) || !IsFiniteWord(direction[2]) ||
            IsNaNHalf(direction[3] & 0xFFFFu) || IsNaNHalf(direction[3] >> 16))
            std::abort();
    }
}

void WriteLightKeysSeeds(const char* folder)
{
    // Finite: zeros, then ones (1.0f) with every fifth byte a kind or a mask byte.
    WriteSeedBytes(folder, 0, ".bin", std::vector<uint8_t>(800, 0));
    std::vector<uint8_t> ones = {0x00, 0x00, 0x02, 0x80, 0x02, 0xD0, 0x3F, 0x80, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00};
    for (int i = 0; i < 800; ++i)
        ones.push_back(i % 4 == 0 ? 0x3F : (i % 4 == 1 ? 0x80 : 0x00));
    WriteSeedBytes(folder, 1, ".bin", ones);
    // Hostile: the same with not-a-number words.
    std::vector<uint8_t> hostile(ones);
    hostile[0] = 0x01;
    for (size_t i = 14; i < hostile.size(); i += 12)
        hostile[i] = 0x7F, hostile[i + 1] = 0xC0;
    WriteSeedBytes(folder, 2, ".bin", hostile);
}

// The frame light list of the lights, registered as environment lights, seen by the view (and a
// second one moved along x).
void RunFrameLights(FuzzProgram& in, bool hostile, const LightClusterView& clusterView,
                    const std::vector<FrameLightRecord>& lights)
{
    LightManager manager(nullptr);
    QXLightSceneInternalData sceneData;
    sceneData.mStationaryLightCount = in.Byte() % 4 == 0 ? in.Word() : in.Byte();
    manager.TakeSceneInternalData(sceneData);
    std::vector<std::unique_ptr<EnvironmentLight>> registered;
    for (const FrameLightRecord& record : lights)
    {
        registered.push_back(std::make_unique<EnvironmentLight>());
        EnvironmentLight& light = *registered.back();
        light.mData = record.mLight;
        light.mData.mStateBits = in.Word();
        light.mData.mPriority = int32_t(in.Word());
        light.mData.mLODBehavior = in.Byte() % 3;
        for (QXLightEnvInternalData::QualityEntry& entry : light.mInternalData.mEntryForQuality)
        {
            entry.mShadowLayer = in.Word();
            entry.mStaticShadowMapIndex = in.Word();
        }
        light.mInternalData.mStationaryLightIndex = int32_t(in.Word());
        light.mHBAOParticipation = record.mHBAOParticipation;
        light.mpLightManager = &manager;
        manager.AddEnvironmentLight(&light);
    }

    LinearHeap heap(0x80000, -1, eMiscAlloc);
    RenderFrameUpdateList updates(&heap, nullptr, 2, 0);
    SceneLightFrameData* data = SceneLightFrameData::Create(heap);
    if (data == nullptr)
        std::abort();
    data->mMode = in.Byte() % 4;
    data->mLightQuality = in.Byte() % 3;
    data->mbStaticLightsBaked = in.Byte() & 1;
    data->mbShadows = in.Byte() & 1;
    const int32_t viewCount = 1 + in.Byte() % 2;
    for (int32_t v = 0; v < viewCount; ++v)
    {
        LightFrameView view;
        view.mView = clusterView.mView;
        view.mView.m[3][0] += float(v) * 10.0f;
        view.mProjection = clusterView.mProjection;
        view.mNearDistance = clusterView.mNearDistance;
        view.mFarDistance = clusterView.mFarDistance;
        view.mViewProjection = view.mView * view.mProjection;
        ComputeFrustumPlanesOf(view.mViewProjection, view.mFrustumPlanes);
        if (!data->AddView(heap, view))
            std::abort();
    }
    FrameLightBuildArgs args;
    args.mpHeap = &heap;
    args.mpUpdates = &updates;
    manager.BuildFrameLights(*data, args);

    if (data->mVisibleCount < 0 || data->mHiddenCount < 0 ||
        data->mVisibleCount + data->mHiddenCount != data->mLightCapacity ||
        data->mLightCapacity > static_cast<int32_t>(lights.size()))
        std::abort();
    if (data->mStationaryMapSize < 0 || data->mStationaryMapSize > LightManager::kMaxStationaryLightCount)
        std::abort();
    const uint32_t slots = data->mMode == 1 ? 64u : 128u;
    LightEnvDataArrays table;
    const char* tableName = data->mMode == 0 ? "BufferLightEnvData_High" : "BufferLightEnvData_Medium";
    const bool packed = data->mpLightTable != nullptr && GetLightEnvDataArrays(table, data->mpLightTable, tableName);
    if (data->mpLightTable != nullptr && !packed)
        std::abort();
    for (int32_t i = 0; i < data->mVisibleCount; ++i)
    {
        const FrameLightRecord& record = data->mpLights[i];
        if (record.mViewMask == 0 || record.mViewMask >> viewCount != 0 || !(record.mCoverage >= 0.0f) ||
            !(record.mCoverage <= 1.0f))
            std::abort();
        if ((data->mMode == 0 || data->mMode == 1) && record.mClusterSlot >= slots)
            std::abort();
        if (packed && !hostile)
            CheckFiniteEntries(table, record.mClusterSlot, record, data->mMode);
    }
    // Registered by hand, not bound to agents: they leave the manager by hand too.
    for (const std::unique_ptr<EnvironmentLight>& light : registered)
        manager.RemoveEnvironmentLight(light.get());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterMainThread();
    BuildEffectParameterTables();
    if (const char* folder = std::getenv("LIGHT_KEYS_FUZZ_SEEDS"))
        WriteLightKeysSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram in{data, size};
    const bool hostile = (in.Byte() & 1) != 0;
    const uint32_t lightCount = in.Byte() % 65;

    LightClusterView view;
    view.mWidth = (in.Word() % 1024) + 1;
    view.mHeight = (in.Word() % 1024) + 1;
    view.mNearDistance = ReadValue(in, hostile);
    view.mFarDistance = ReadValue(in, hostile);
    const float fov = ReadValue(in, hostile);
    view.mProjection.Perspective(fov, float(view.mWidth) / float(view.mHeight), view.mNearDistance, view.mFarDistance);
    view.mView.m[3][0] = ReadValue(in, hostile);
    view.mView.m[3][1] = ReadValue(in, hostile);
    view.mView.m[3][2] = ReadValue(in, hostile);
    const uint32_t viewIndex = in.Byte() % 34; // 32 and 33 are no view's bit

    std::vector<FrameLightRecord> lights(lightCount);
    for (FrameLightRecord& light : lights)
        ReadLight(in, hostile, light);

    // The grid of exactly its size, so that the sanitizer sees any write past it.
    const LightGridSize gridSize = ComputeLightGridSize(view.mWidth, view.mHeight);
    std::vector<uint32_t> words(size_t(gridSize.mTilesX) * gridSize.mTilesY * gridSize.mSlices * 2);
    LightGridTarget grid;
    grid.mpData = reinterpret_cast<uint8_t*>(words.data());
    grid.mRowPitch = gridSize.mTilesX * 8;
    grid.mSlicePitch = grid.mRowPitch * gridSize.mTilesY;
    FillLightGrid(grid, view, viewIndex, lights.data(), lightCount);
    uint64_t slotsPresent = 0;
    for (const FrameLightRecord& light : lights)
        if (light.mClusterSlot < 64 &&
            (light.mLight.mType == eLightEnvType_Point || light.mLight.mType == eLightEnvType_Spot))
            slotsPresent |= uint64_t(1) << light.mClusterSlot;
    for (size_t i = 0; i < words.size(); i += 2)
        if (((uint64_t(words[i]) | (uint64_t(words[i + 1]) << 32)) & ~slotsPresent) != 0)
            std::abort();

    LightShadowRecord shadow;
    shadow.mArrayIndex = in.Byte() % 4 == 0 ? -1 : in.Byte();
    shadow.mSize = ReadValue(in, hostile);
    shadow.mX = ReadValue(in, hostile);
    shadow.mY = ReadValue(in, hostile);
    LightShadowIndices indices;
    indices.mC = int8_t(in.Byte());
    indices.mD = int8_t(in.Byte());
    indices.mE = int8_t(in.Byte());
    LightPositionQuantisation quantisation;
    quantisation.mScale = Vector3(ReadValue(in, hostile), ReadValue(in, hostile), ReadValue(in, hostile));

    std::vector<uint32_t> high(3072), medium(1408);
    std::vector<float> object(120);
    LightEnvDataArrays arrays[2];
    if (!GetLightEnvDataArrays(arrays[0], high.data(), "BufferLightEnvData_High") ||
        !GetLightEnvDataArrays(arrays[1], medium.data(), "BufferLightEnvData_Medium"))
        std::abort();
    for (uint32_t i = 0; i < lightCount; ++i)
    {
        for (const LightEnvDataArrays& table : arrays)
            for (int32_t mode : {eLightEnvMode_Gpu, eLightEnvMode_Cpu})
            {
                const uint32_t slot = i * 2 + uint32_t(mode); // beyond the medium table's spot entries too
                const bool packed = PackLightEnvData(table, slot, lights[i], mode, quantisation);
                PackLightEnvShadowData(table, slot, lights[i], (i & 1) != 0 ? &shadow : nullptr, mode, indices);
                if (packed && !hostile)
                    CheckFiniteEntries(table, slot, lights[i], mode);
            }
        PackLightParameters(object.data(), i % 4, lights[i], i % 5);
    }
    RunFrameLights(in, hostile, view, lights);
    return 0;
}
