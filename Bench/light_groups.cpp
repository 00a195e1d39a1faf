// The lighting update of light group instances: 500 instances of one group of 24 point lights
// (three of them key lights), every instance updated each round as if all were dirty, with legacy
// light limits off (/0) and on (/1). Beside it a hand loop over plain arrays that does the same
// work: the sphere moved by the owner's transform, each light checked for being lit, culled by
// its reach and weighed (its luminance from its colour, intensity and dimmer),
// the candidates kept in rank order, the legacy trim, the four key lights with the fourth slot's
// strength, the old slots and entries carried over, the key slots ordered by name, and the lists
// stored. Both give the same key lights, strengths and lists (checked once when the data is made).
// The engine's rounds count their heap calls (none expected once the lists have their room).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchHeapCalls.h"
#include "BenchRandom.h"
#include "BenchScale.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "scene/Scene.h"
#include "scene/SceneStartUp.h"
#include "scene/light/LightGroup.h"
#include "scene/light/LightGroupInstance.h"

namespace lightgroupbench
{
constexpr int kLightCount = 24;
constexpr int kKeyLightCount = 4;

using Slot = LightGroupInstance::KeyLightSlot;
using Entry = LightGroupInstance::SHLightEntry;

// What the hand loop reads of a light, laid out flat.
struct HandLight
{
    LightInstance* mpLight;
    Vector3 mPosition;
    Color mColor, mFinalColor;
    float mIntensity, mDimmer, mMin, mMax, mWrap, mSpecular;
    bool mbKey, mbOn;
};

struct HandInstance
{
    Slot mKeys[kKeyLightCount];
    Entry mSH[kLightCount];
    int mSHCount = 0;
};

struct Candidate
{
    int mLight;
    float mWeight;
    bool mbKey;
};

float Falloff(float x, float m, float M)
{
    float range = M - m;
    if (!(range > 0.01f))
        range = 0.01f;
    const float beyond = x - m;
    const float v = 1.0f - (beyond > 0.0f ? beyond : 0.0f) / range;
    return v > 0.0f ? v * v : 0.0f;
}

bool Before(const Candidate& a, const Candidate& b)
{
    return a.mbKey != b.mbKey ? a.mbKey : a.mWeight > b.mWeight;
}

struct GroupFixture
{
    Scene mScene;
    LightGroup* mpGroup = nullptr;
    std::vector<std::unique_ptr<LightInstance>> mLights;
    std::vector<HandLight> mHandLights;
    std::vector<LightGroupInstance> mInstances;
    std::vector<Transform> mWorld;
    std::vector<HandInstance> mHand;

    GroupFixture()
    {
        static const bool sStarted = StartUpToScene();
        (void)sStarted;
        mpGroup = mScene.FindLightGroup(Symbol("bench"), true);
        BenchRandom random(102);
        for (int i = 0; i < kLightCount; ++i)
        {
            auto light = std::make_unique<LightInstance>();
            light->mLightType.mLightType = LightType::ePointLight;
            light->mCachedTransform.mTrans =
                Vector3(random.Next(-10.0f, 10.0f), random.Next(-3.0f, 3.0f), random.Next(-10.0f, 10.0f));
            light->mbTransformDirty = false;
            light->mMinDistance = random.Next(0.2f, 2.0f);
            light->mMaxDistance = light->mMinDistance + random.Next(3.0f, 10.0f);
            light->mColor = Color(random.Next(0.2f, 1.0f), random.Next(0.2f, 1.0f), random.Next(0.2f, 1.0f), 1.0f);
            light->mIntensity = random.Next(0.5f, 2.0f);
            light->mWrapAround = random.Next(-0.5f, 0.5f);
            light->mSpecularIntensity = random.Next(0.0f, 2.0f);
            light->mbKeyLight = i % 8 == 0;
            light->UpdateFinalColor();
            mpGroup->AddLight(light.get());
            mHandLights.push_back({light.get(), light->mCachedTransform.mTrans, light->mColor, light->mFinalColor,
                                   light->mIntensity, light->mDimmer, light->mMinDistance, light->mMaxDistance,
                                   light->mWrapAround, light->mSpecularIntensity, light->mbKeyLight,
                                   light->mbTurnedOn});
            mLights.push_back(std::move(light));
        }
        const size_t count = BenchSize(500);
        mInstances.resize(count);
        mHand.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            Quaternion q(random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f),
                         random.Next(-1.0f, 1.0f));
            q.Normalize();
            mWorld.push_back(Transform(
                q, Vector3(random.Next(-10.0f, 10.0f), random.Next(-3.0f, 3.0f), random.Next(-10.0f, 10.0f))));
            mInstances[i].mBoundingSphereCentre = Vector3(0.0f, 0.0f, random.Next(0.0f, 1.0f));
            mInstances[i].mBoundingSphereRadius = random.Next(0.2f, 2.0f);
            mInstances[i].SetLightGroup(mpGroup);
        }
    }

    void EngineRound(bool bLegacy)
    {
        for (size_t i = 0; i < mInstances.size(); ++i)
        {
            mInstances[i].UpdateLighting(mpGroup, mWorld[i], 1.0f, bLegacy);
            mInstances[i].mbDirty = false;
        }
    }

    void HandRound(bool bLegacy)
    {
        for (size_t i = 0; i < mHand.size(); ++i)
            HandUpdate(mHand[i], mInstances[i], mWorld[i], bLegacy);
    }

    void HandUpdate(HandInstance& h, const LightGroupInstance& shape, const Transform& world, bool bLegacy) const
    {
        const Vector3 centre = world.mTrans + RotateVector(shape.mBoundingSphereCentre, world.mRot);
        const float radius = shape.mBoundingSphereRadius;
        Candidate points[kLightCount];
        int count = 0;
        for (int i = 0; i < kLightCount; ++i)
        {
            const HandLight& l = mHandLights[i];
            const Color& f = l.mFinalColor;
            if (!l.mbOn || (f.r == 0.0f && f.g == 0.0f && f.b == 0.0f && f.a == 0.0f))
                continue;
            const Vector3 d3 = centre - l.mPosition;
            const float d = std::sqrt(d3.x * d3.x + d3.y * d3.y + d3.z * d3.z);
            if (d - radius > l.mMax)
                continue;
            Candidate c{i, 0.0f, false};
            if (bLegacy)
                c.mWeight = d > l.mMax ? -l.mMax : d > l.mMin ? l.mMin - d : static_cast<float>(kLightCount - i);
            else
            {
                const float lum =
                    (0.3f * l.mColor.r + 0.59f * l.mColor.g + 0.11f * l.mColor.b) * l.mIntensity * l.mDimmer;
                const float b = (l.mWrap >= 0.0f ? lum + l.mWrap : lum * 0.01f) + (l.mSpecular + 1.0f) * 0.5f;
                c.mWeight = (Falloff(d - radius * 0.5f, l.mMin, l.mMax) + Falloff(d + radius * 0.5f, l.mMin, l.mMax)) *
                            0.5f * b;
                if (l.mpLight == h.mKeys[0].mpLight)
                    c.mWeight *= 10.0f;
                c.mbKey = l.mbKey;
            }
            int at = count++;
            while (at > 0 && Before(c, points[at - 1]))
            {
                points[at] = points[at - 1];
                --at;
            }
            points[at] = c;
        }
        if (bLegacy)
            while (count > 3)
            {
                const Candidate last = points[--count];
                while (count > 0 && points[count - 1].mbKey == last.mbKey && points[count - 1].mWeight == last.mWeight)
                    --count;
            }

        Slot keys[kKeyLightCount] = {};
        Entry sh[kLightCount];
        int keyCount = 0, shCount = 0, next = 0;
        const auto takeEntry = [&](LightInstance* light) {
            Entry e{light, 2.0f, false};
            for (int j = 0; j < h.mSHCount; ++j)
                if (h.mSH[j].mpLight == light)
                {
                    e = h.mSH[j];
                    for (int k = j + 1; k < h.mSHCount; ++k)
                        h.mSH[k - 1] = h.mSH[k];
                    --h.mSHCount;
                    break;
                }
            sh[shCount++] = e;
        };
        float previous = 100000.0f;
        bool previousKey = true;
        while (next < count && keyCount < kKeyLightCount)
        {
            const Candidate e = points[next++];
            float strength = 1.0f;
            if (keyCount == 3 && next < count && points[next].mbKey == e.mbKey)
            {
                const float top = previousKey == e.mbKey ? previous : e.mWeight + 0.1f;
                const float span = top - points[next].mWeight;
                if (span > 0.0f && (e.mWeight - points[next].mWeight) / span < strength)
                    strength = (e.mWeight - points[next].mWeight) / span;
            }
            LightInstance* light = mHandLights[e.mLight].mpLight;
            if (strength > 0.000001f)
            {
                Slot& slot = keys[keyCount++];
                slot = {light, 0.0f, 2.0f, false};
                for (Slot& old : h.mKeys)
                    if (old.mpLight == light)
                    {
                        slot = old;
                        old = Slot();
                        break;
                    }
                slot.mStrength = strength < 1.0f ? strength : 1.0f;
            }
            else
                takeEntry(light);
            previous = e.mWeight;
            previousKey = e.mbKey;
        }
        for (; next < count; ++next)
            takeEntry(mHandLights[points[next].mLight].mpLight);
        // Slots after the first by name (a light's name read from its record).
        for (int i = 2; i < keyCount; ++i)
        {
            const Slot slot = keys[i];
            const uint64_t name = slot.mpLight->GetAgentName().GetCRC();
            int at = i;
            while (at > 1 && name < keys[at - 1].mpLight->GetAgentName().GetCRC())
            {
                keys[at] = keys[at - 1];
                --at;
            }
            keys[at] = slot;
        }
        for (int i = 0; i < kKeyLightCount; ++i)
            h.mKeys[i] = keys[i];
        for (int i = 0; i < shCount; ++i)
            h.mSH[i] = sh[i];
        h.mSHCount = shCount;
    }

    bool Same() const
    {
        for (size_t i = 0; i < mInstances.size(); ++i)
        {
            const LightGroupInstance& e = mInstances[i];
            const HandInstance& h = mHand[i];
            for (int k = 0; k < kKeyLightCount; ++k)
                if (e.mKeyLights[k].mpLight != h.mKeys[k].mpLight || e.mKeyLights[k].mStrength != h.mKeys[k].mStrength)
                    return false;
            if (e.mSHLights.GetSize() != h.mSHCount)
                return false;
            for (int k = 0; k < h.mSHCount; ++k)
                if (e.mSHLights[k].mpLight != h.mSH[k].mpLight)
                    return false;
        }
        return true;
    }
};

GroupFixture& Fixture()
{
    static GroupFixture* sFixture = [] {
        auto* f = new GroupFixture();
        int keyLights = 0, shLights = 0;
        for (bool legacy : {false, true, false})
        {
            f->EngineRound(legacy);
            f->HandRound(legacy);
            if (!f->Same())
            {
                std::fprintf(stderr, "light groups: the hand loop's lights differ (legacy %d)\n", legacy);
                std::abort();
            }
        }
        for (const LightGroupInstance& instance : f->mInstances)
        {
            keyLights += instance.GetKeyLightCount();
            shLights += instance.mSHLights.GetSize();
        }
        if (keyLights == 0 || shLights == 0)
        {
            std::fprintf(stderr, "light groups: %d key lights and %d list lights: nothing to compare\n", keyLights,
                         shLights);
            std::abort();
        }
        return f;
    }();
    return *sFixture;
}

} // namespace lightgroupbench

namespace
{
using lightgroupbench::GroupFixture;

void BM_UpdateLighting_Engine(benchmark::State& state)
{
    GroupFixture& f = lightgroupbench::Fixture();
    const bool legacy = state.range(0) != 0;
    f.EngineRound(legacy);
    HeapCallCount heapCalls;
    for (auto _ : state)
    {
        f.EngineRound(legacy);
        benchmark::ClobberMemory();
    }
    state.counters["heap_calls"] = HeapCallsCounted(heapCalls);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.mInstances.size()));
}

// bench goal: UpdateLighting HandLoop <= 2
void BM_UpdateLighting_HandLoop(benchmark::State& state)
{
    GroupFixture& f = lightgroupbench::Fixture();
    const bool legacy = state.range(0) != 0;
    f.HandRound(legacy);
    for (auto _ : state)
    {
        f.HandRound(legacy);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.mInstances.size()));
}
} // namespace

BENCHMARK(BM_UpdateLighting_Engine)->Arg(0)->Arg(1);
BENCHMARK(BM_UpdateLighting_HandLoop)->Arg(0)->Arg(1);
