// Light-environment assignment of 1,000 objects against 64 lights of one group, with the choice
// unchanged from the frame before (the steady state: nothing is written, each buffer is only marked
// used): QXLightEnvGroupInstance::Update beside a hand loop that walks the same chains with the same
// range tests, keeps the four highest priorities by insertion, compares them with the previous choice
// and marks the same buffers. Checked once to choose the same lights.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchHeapCalls.h"
#include "BenchRandom.h"
#include "BenchScale.h"
#include "core/memory/LinearHeap.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterTypes.h"
#include "scene/SceneStartUp.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/FrameLightRecord.h"
#include "scene/light/LightInstance.h"
#include "scene/light/LightManager.h"
#include "scene/light/QXLightEnvGroupInstance.h"
#include "scene/light/SceneLightFrameData.h"

namespace lightenvassignbench
{
constexpr int32_t kLightCount = 64;
constexpr int32_t kGroup = 0;

struct HandChoice
{
    EnvironmentLight* mpLights[4] = {};
    int32_t mChannels[4] = {-1, -1, -1, -1};
    uint32_t mCount = 0;
    uint32_t mFlags = 0;
    QXEffectParameterBuffer* mpBuffer = nullptr;
};

struct AssignFixture
{
    LinearHeap mHeap{0x40000, -1, eMiscAlloc};
    LightManager mManager{nullptr};
    std::vector<std::unique_ptr<EnvironmentLight>> mLights;
    std::vector<FrameLightRecord> mRecords;
    SceneLightFrameData mFrame;
    std::vector<QXLightEnvGroupInstance> mAssignments;
    std::vector<LightEnvObjectQuery> mQueries;
    std::vector<HandChoice> mHand;
    std::unique_ptr<RenderFrameUpdateList> mpUpdates;

    AssignFixture()
    {
        static const bool sStarted = StartUpToScene();
        (void)sStarted;
        BuildEffectParameterTables();
        BenchRandom random(122);
        mRecords.resize(kLightCount);
        for (int32_t i = 0; i < kLightCount; ++i)
        {
            mLights.push_back(std::make_unique<EnvironmentLight>());
            FrameLightRecord& record = mRecords[i];
            record.mpEnvLight = mLights.back().get();
            EnvLightData& light = record.mLight;
            light.mType = i % 4 == 0 ? eLightEnvType_Spot : eLightEnvType_Point;
            light.mMobility = i % 2 ? eLightEnvMobility_Stationary : eLightEnvMobility_Moveable;
            light.mGroupMask = 1u << kGroup;
            light.mPosition = Vector3(random.Next(-20.0f, 20.0f), random.Next(-2.0f, 2.0f), random.Next(-20.0f, 20.0f));
            light.mRadius = random.Next(4.0f, 8.0f);
            light.mRotation = Quaternion(0.7071068f, 0.0f, 0.0f, 0.7071068f); // spots look down
            light.mSpotAngleInner = 0.8f;
            light.mSpotAngleOuter = 1.6f;
            light.mOpacity = 1.0f;
            light.mPriority = (i * 37) % kLightCount; // distinct: the sort is unstable
            record.mStationaryChannel = i % 5 == 0 ? i % 4 : -1;
        }
        mFrame.mQualityLevel = 3;
        mFrame.mpLights = mRecords.data();
        mFrame.mLightCapacity = kLightCount;
        mFrame.mVisibleCount = kLightCount;
        mManager.LinkGroupLights(mFrame);

        const size_t objects = BenchSize(1000);
        mAssignments.resize(objects);
        mQueries.resize(objects);
        mHand.resize(objects);
        for (size_t i = 0; i < objects; ++i)
        {
            mQueries[i].mSphere =
                Sphere(Vector3(random.Next(-20.0f, 20.0f), 0.0f, random.Next(-20.0f, 20.0f)), random.Next(0.5f, 1.0f));
            mAssignments[i].Register(mManager, kGroup);
        }
        mpUpdates = std::make_unique<RenderFrameUpdateList>(&mHeap, nullptr, 1, 0);
        // The first round writes every buffer; from then on the choice stays.
        EngineRound();
        for (size_t i = 0; i < objects; ++i)
        {
            HandChoice& hand = mHand[i];
            const QXLightEnvGroupInstance& a = mAssignments[i];
            hand.mpBuffer = a.mpBuffer.Get();
            hand.mCount = a.mCount;
            for (int32_t s = 0; s < 4; ++s)
            {
                hand.mpLights[s] = a.mSlots[s].mpLight;
                hand.mChannels[s] = a.mSlots[s].mShadowChannel;
            }
        }
        mpUpdates = std::make_unique<RenderFrameUpdateList>(&mHeap, nullptr, 2, 0);
    }

    ~AssignFixture()
    {
        for (QXLightEnvGroupInstance& a : mAssignments)
            a.Clear(mManager);
    }

    void EngineRound()
    {
        for (size_t i = 0; i < mAssignments.size(); ++i)
            mAssignments[i].Update(mFrame, *mpUpdates, mQueries[i]);
    }

    // Returns how many choices changed (none in the steady state).
    int32_t HandRound()
    {
        int32_t changes = 0;
        const LightEnvGroupFrameData& group = mFrame.mGroups[kGroup];
        const uint32_t frame = uint32_t(mpUpdates->GetFrameNumber());
        for (size_t i = 0; i < mHand.size(); ++i)
        {
            const Sphere& sphere = mQueries[i].mSphere;
            int32_t top[4];
            int32_t topPriority[4];
            int32_t kept = 0;
            for (const int32_t mobility : {int32_t(eLightEnvMobility_Stationary), int32_t(eLightEnvMobility_Moveable)})
                for (int32_t index = group.mChainHeads[mobility]; index >= 0;
                     index = mRecords[index].mNextInGroup[kGroup])
                {
                    const EnvLightData& light = mRecords[index].mLight;
                    const bool touches = light.mType == eLightEnvType_Point
                                             ? LightInstance::IsPointInRange(sphere.mCenter, sphere.mRadius, light)
                                             : LightInstance::IsSphereInCone(sphere.mCenter, sphere.mRadius, light);
                    if (!touches)
                        continue;
                    int32_t at = kept < 4 ? kept++ : 4;
                    while (at > 0 && topPriority[at - 1] < light.mPriority)
                    {
                        if (at < 4)
                        {
                            top[at] = top[at - 1];
                            topPriority[at] = topPriority[at - 1];
                        }
                        --at;
                    }
                    if (at < 4)
                    {
                        top[at] = index;
                        topPriority[at] = light.mPriority;
                    }
                }
            HandChoice& hand = mHand[i];
            bool changed = uint32_t(kept) != hand.mCount;
            bool lit = false;
            for (int32_t s = 0; s < kept; ++s)
            {
                const FrameLightRecord& record = mRecords[top[s]];
                lit = lit || record.mLight.mNPRBanding > 0.0f || record.mLight.mOpacity > 0.0f;
                if (hand.mpLights[s] != record.mpEnvLight || hand.mChannels[s] != record.mStationaryChannel)
                {
                    hand.mpLights[s] = record.mpEnvLight;
                    hand.mChannels[s] = record.mStationaryChannel;
                    changed = true;
                }
            }
            hand.mFlags = (lit ? 0u : 0x1u) | (kept > 0 ? 0x10u : 0u);
            if (changed)
                ++changes;
            else if (hand.mpBuffer != nullptr)
                hand.mpBuffer->SetLastUsedFrame(frame);
        }
        return changes;
    }

    bool Same() const
    {
        for (size_t i = 0; i < mHand.size(); ++i)
        {
            const QXLightEnvGroupInstance& a = mAssignments[i];
            if (a.mCount != mHand[i].mCount || a.mFlags != mHand[i].mFlags)
                return false;
            for (uint32_t s = 0; s < a.mCount; ++s)
                if (a.mSlots[s].mpLight != mHand[i].mpLights[s])
                    return false;
        }
        return true;
    }
};

AssignFixture& Fixture()
{
    static AssignFixture* sFixture = [] {
        auto* f = new AssignFixture();
        f->EngineRound();
        const int32_t changes = f->HandRound();
        uint32_t lights = 0;
        for (const QXLightEnvGroupInstance& a : f->mAssignments)
            lights += a.mCount;
        if (changes != 0 || !f->Same() || f->mpUpdates->GetBufferUpdates().GetCount() != 0 || lights == 0)
        {
            std::fprintf(stderr, "light-environment assignment: the hand loop differs (%d changes, %u lights)\n",
                         changes, lights);
            std::abort();
        }
        return f;
    }();
    return *sFixture;
}
} // namespace lightenvassignbench

namespace
{
void BM_LightEnvAssign_Engine(benchmark::State& state)
{
    lightenvassignbench::AssignFixture& f = lightenvassignbench::Fixture();
    HeapCallCount heapCalls;
    for (auto _ : state)
    {
        f.EngineRound();
        benchmark::ClobberMemory();
    }
    state.counters["heap_calls"] = HeapCallsCounted(heapCalls);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.mAssignments.size()));
}

// bench goal: LightEnvAssign HandTopFour <= 2
void BM_LightEnvAssign_HandTopFour(benchmark::State& state)
{
    lightenvassignbench::AssignFixture& f = lightenvassignbench::Fixture();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(f.HandRound());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.mHand.size()));
}
} // namespace

BENCHMARK(BM_LightEnvAssign_Engine);
BENCHMARK(BM_LightEnvAssign_HandTopFour);
