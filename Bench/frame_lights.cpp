// The frame light list of 300 registered point and spot lights seen by two views in mode 0 (the
// full light table): the light manager's BuildFrameLights, beside a hand loop that does the same
// work on the same lights (activity test, six-plane cull and screen coverage per view, records,
// sort by key, the 128-light cap, slots, position bounds and the packed table), checked once to
// give the same table.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchRandom.h"
#include "core/memory/LinearHeap.h"
#include "core/memory/MainHeap.h"
#include "core/thread/ThreadContext.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/effects/UniformBufferLayouts.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightBufferPacking.h"
#include "scene/light/LightManager.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/render/LightVolumeTests.h"

namespace
{
constexpr int32_t kFrameLightsBenchLights = 300;
constexpr int32_t kFrameLightsBenchViews = 2;
constexpr int32_t kFrameLightsTableWords = 3072;

struct FrameLightsFixture
{
    LinearHeap mHeap{0x80000, -1, eMiscAlloc};
    LightManager mManager{nullptr};
    std::vector<std::unique_ptr<EnvironmentLight>> mLights;
    LightFrameView mViews[kFrameLightsBenchViews];
    std::vector<FrameLightRecord> mHandRecords;
    std::vector<uint32_t> mHandTable = std::vector<uint32_t>(kFrameLightsTableWords);

    FrameLightsFixture()
    {
        RegisterMainThread();
        BuildEffectParameterTables();
        for (int32_t v = 0; v < kFrameLightsBenchViews; ++v)
        {
            LightFrameView& view = mViews[v];
            view.mProjection.Perspective(1.0471976f, 16.0f / 9.0f, 0.1f, 100.0f);
            // The second view looks the other way along x.
            if (v == 1)
                view.mView.FromRotationTranslation(Quaternion(0.0f, 0.7071068f, 0.0f, 0.7071068f), Vector3());
            view.mViewProjection = view.mView * view.mProjection;
            ComputeFrustumPlanesOf(view.mViewProjection, view.mFrustumPlanes);
        }
        BenchRandom random(103);
        for (int32_t i = 0; i < kFrameLightsBenchLights; ++i)
        {
            mLights.push_back(std::make_unique<EnvironmentLight>());
            EnvironmentLight* light = mLights.back().get();
            EnvLightData& d = light->mData;
            d.mType = i % 3 == 0 ? eLightEnvType_Spot : eLightEnvType_Point;
            d.mMobility = i % 5 == 0 ? eLightEnvMobility_Static
                                     : (i % 2 ? eLightEnvMobility_Stationary : eLightEnvMobility_Moveable);
            d.mPosition = Vector3(random.Next(-60.0f, 60.0f), random.Next(-10.0f, 10.0f), random.Next(-60.0f, 60.0f));
            d.mRadius = random.Next(1.0f, 8.0f);
            d.mColor = Color(random.Next(0.1f, 1.0f), random.Next(0.1f, 1.0f), random.Next(0.1f, 1.0f), 1.0f);
            d.mIntensity = random.Next(0.5f, 4.0f);
            d.mDimmer = 1.0f;
            d.mPriority = int32_t(random.Next(0.0f, 3.0f));
            d.mSpotAngleInner = 0.4f;
            d.mSpotAngleOuter = 0.9f;
            d.mStateBits = EnvLightData::kStateEnabled | EnvLightData::kStateValid | EnvLightData::kStateEnabledGroup;
            light->mpLightManager = &mManager;
            mManager.AddEnvironmentLight(light);
        }
        mHandRecords.resize(kFrameLightsBenchLights);
    }

    SceneLightFrameData* NewData()
    {
        SceneLightFrameData* data = SceneLightFrameData::Create(mHeap);
        if (data == nullptr)
            return nullptr;
        data->mMode = 0;
        data->mLightQuality = 0;
        for (const LightFrameView& view : mViews)
            data->AddView(mHeap, view);
        return data;
    }
};

// The engine's work by hand: the same lights in the same list order (static, stationary, moveable).
int32_t HandFrameLightList(FrameLightsFixture& f, uint32_t* table)
{
    int32_t visible = 0;
    for (int32_t list = 0; list < 3; ++list)
        for (const auto& light : f.mLights)
        {
            const EnvLightData& d = light->mData;
            if (d.mMobility != list || !IsLightActiveForLOD(d, 0, true))
                continue;
            uint32_t mask = 0;
            float coverage = 0.0f;
            for (int32_t v = 0; v < kFrameLightsBenchViews; ++v)
            {
                const LightFrameView& view = f.mViews[v];
                bool inside = true;
                for (const Vector4& p : view.mFrustumPlanes)
                    inside =
                        inside && p.x * d.mPosition.x + p.y * d.mPosition.y + p.z * d.mPosition.z + p.w >= -d.mRadius;
                if (!inside)
                    continue;
                mask |= 1u << v;
                Vector3 lo, hi;
                if (d.mType == eLightEnvType_Spot)
                    SpotLightScreenBounds(lo, hi, d, view.mView, view.mProjection, view.mNearDistance);
                else
                    PointLightScreenBounds(lo, hi, d, view.mView, view.mProjection, view.mNearDistance);
                if (lo.x <= hi.x && lo.y <= hi.y)
                {
                    const float du =
                        std::clamp((hi.x + 1) * 0.5f, 0.0f, 1.0f) - std::clamp((lo.x + 1) * 0.5f, 0.0f, 1.0f);
                    const float dv =
                        std::clamp(0.5f - lo.y * 0.5f, 0.0f, 1.0f) - std::clamp(0.5f - hi.y * 0.5f, 0.0f, 1.0f);
                    coverage = std::max(coverage, std::fabs(du) * std::fabs(dv));
                }
            }
            if (mask == 0)
                continue;
            FrameLightRecord& r = f.mHandRecords[size_t(visible++)];
            r = FrameLightRecord();
            r.mpEnvLight = light.get();
            r.mLight = d;
            r.mViewMask = mask;
            r.mCoverage = coverage;
            r.mSortKey = MakeLightSortKey(d);
            r.mStaticShadowMapIndex = -1;
        }
    FrameLightRecord* records = f.mHandRecords.data();
    std::sort(records, records + visible,
              [](const FrameLightRecord& a, const FrameLightRecord& b) { return a.mSortKey > b.mSortKey; });
    visible = std::min(visible, 128);
    LightPositionQuantisation q;
    Vector3 lo = f.mHandRecords[0].mLight.mPosition, hi = lo;
    for (int32_t i = 0; i < visible; ++i)
    {
        const Vector3& p = f.mHandRecords[size_t(i)].mLight.mPosition;
        lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    hi = Vector3(std::max(hi.x, lo.x + 1e-6f), std::max(hi.y, lo.y + 1e-6f), std::max(hi.z, lo.z + 1e-6f));
    q.mScale = Vector3(1.0f / (hi.x - lo.x), 1.0f / (hi.y - lo.y), 1.0f / (hi.z - lo.z));
    q.mBias = Vector3(-lo.x * q.mScale.x, -lo.y * q.mScale.y, -lo.z * q.mScale.z);
    std::memset(table, 0, kFrameLightsTableWords * 4);
    LightEnvDataArrays arrays;
    GetLightEnvDataArrays(arrays, table, "BufferLightEnvData_High");
    for (int32_t i = 0; i < visible; ++i)
    {
        FrameLightRecord& r = f.mHandRecords[size_t(i)];
        r.mClusterSlot = uint32_t(i);
        PackLightEnvData(arrays, r.mClusterSlot, r, 0, q);
        PackLightEnvShadowData(arrays, r.mClusterSlot, r, nullptr, 0, LightShadowIndices());
    }
    return visible;
}

FrameLightsFixture& FrameLightsBench()
{
    static FrameLightsFixture* sFixture = [] {
        auto* f = new FrameLightsFixture();
        SceneLightFrameData* data = f->NewData();
        RenderFrameUpdateList updates(&f->mHeap, nullptr, 2, 0);
        FrameLightBuildArgs args;
        args.mpHeap = &f->mHeap;
        args.mpUpdates = &updates;
        f->mManager.BuildFrameLights(*data, args);
        const int32_t hand = HandFrameLightList(*f, f->mHandTable.data());
        if (data->mpLightTable == nullptr || data->mVisibleCount != hand || hand < 100 ||
            std::memcmp(data->mpLightTable, f->mHandTable.data(), kFrameLightsTableWords * 4) != 0)
        {
            std::fprintf(stderr, "frame lights: the hand loop's table differs (%d lights against %d)\n", hand,
                         data->mVisibleCount);
            std::abort();
        }
        f->mHeap.Reset();
        return f;
    }();
    return *sFixture;
}

void BM_FrameLights_Engine(benchmark::State& state)
{
    FrameLightsFixture& f = FrameLightsBench();
    for (auto _ : state)
    {
        SceneLightFrameData* data = f.NewData();
        RenderFrameUpdateList updates(&f.mHeap, nullptr, 2, 0);
        FrameLightBuildArgs args;
        args.mpHeap = &f.mHeap;
        args.mpUpdates = &updates;
        f.mManager.BuildFrameLights(*data, args);
        benchmark::DoNotOptimize(data->mpLightTable);
        f.mHeap.Reset();
    }
}

// bench goal: FrameLights HandLoop <= 2
void BM_FrameLights_HandLoop(benchmark::State& state)
{
    FrameLightsFixture& f = FrameLightsBench();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(HandFrameLightList(f, f.mHandTable.data()));
        benchmark::DoNotOptimize(f.mHandTable.data());
    }
}
} // namespace

BENCHMARK(BM_FrameLights_Engine);
BENCHMARK(BM_FrameLights_HandLoop);
