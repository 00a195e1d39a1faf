// Playing chores beside hand-written equivalents.
//
// ChoreInstanceUpdate: 100 playing chores of 4 agents with 6 resources each, every resource with a
// "time", a "contribution" and an "additive" curve of 8 keys; a frame is ChoreInst::UpdateAll. The
// alternative walks a flat array of the same 2400 resource controllers and samples the same curves
// into the same setters. Both report time per resource and frame.
//
// ChoreCreateInstance: starting one such chore (4 agents, 6 resources each) and letting it go. The
// alternative makes the same 24 child controllers with the same settings and keeps the same 72
// curve bindings in a plain array, then lets them go.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "animation/KeyframedValueInstantiations.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreResource.h"
#include "chore/ChoreStartUp.h"
#include "meta/ComputedValue.h"
#include "resources/ObjCacheMgr.h"

namespace
{
constexpr int kBenchChoreAgents = 4;
constexpr int kBenchChoreResources = 6;
constexpr int kBenchCurveKeys = 8;
constexpr float kBenchChoreLength = 4.0f;
constexpr float kBenchChoreFrame = 1.0f / 30.0f;
const char* const kBenchCurveNames[] = {"time", "contribution", "additive"};

ResourceAddress BenchChoreAddress(int index)
{
    return ResourceAddress(Symbol(("bench_chore_" + std::to_string(index) + ".chore").c_str()),
                           ResourceAddress::eScheme_Locator);
}

// A chore of agents of its own, each with resources that only carry control curves.
Chore* MakeBenchChore(int index)
{
    auto* chore = new Chore();
    chore->mName = ("bench_chore_" + std::to_string(index) + ".chore").c_str();
    chore->mLength = kBenchChoreLength;
    for (int a = 0; a < kBenchChoreAgents; ++a)
    {
        ChoreAgent* agent = chore->GetAgent(chore->AddAgent(String(("Agent" + std::to_string(a)).c_str())));
        agent->SetChoreAgentFlag(true);
        for (int r = 0; r < kBenchChoreResources; ++r)
        {
            const std::string name = "res" + std::to_string(a) + "_" + std::to_string(r);
            const int32_t slot =
                chore->AddResource(Symbol(name.c_str()), nullptr, Chore::eAdd_AgentResource, HandleBase());
            ChoreResource* resource = chore->GetResource(slot);
            resource->mResLength = kBenchChoreLength;
            resource->GetControlAnimation().ReleaseValues();
            for (const char* curveName : kBenchCurveNames)
            {
                auto* curve = new KeyframedValue<float>();
                curve->mName = Symbol(curveName);
                for (int k = 0; k < kBenchCurveKeys; ++k)
                    curve->AddSample(kBenchChoreLength * static_cast<float>(k) / (kBenchCurveKeys - 1),
                                     static_cast<float>((k * 37 + r) % 11) / 10.0f, eTangentKnot);
                resource->GetControlAnimation().mValues.Push(Ptr<AnimationValueInterfaceBase>(curve));
            }
            agent->AddResource(slot);
        }
    }
    ObjCacheMgr::Get()->AddObject(BenchChoreAddress(index), chore, GetMetaClassDescription<Chore>());
    return chore;
}

struct BenchChores
{
    std::vector<Chore*> mChores;
    std::vector<Ptr<PlaybackController>> mControllers;

    explicit BenchChores(int count)
    {
        StartUpToChore();
        for (int i = 0; i < count; ++i)
            mChores.push_back(MakeBenchChore(i));
    }
    ~BenchChores()
    {
        for (Ptr<PlaybackController>& controller : mControllers)
            RemoveChoreInst(*controller);
        mControllers.clear();
        PlaybackController::FlushDeleted();
        for (size_t i = 0; i < mChores.size(); ++i)
            ObjCacheMgr::Get()->DropObjectByAddress(BenchChoreAddress(static_cast<int>(i)));
    }
    // Every chore started and playing.
    void PlayAll()
    {
        for (Chore* chore : mChores)
        {
            Ptr<PlaybackController> controller(PlaybackController::New());
            Ptr<ChoreInst> inst;
            chore->CreateInstance(inst, nullptr, 0, nullptr, controller, true);
            controller->Play();
            mControllers.push_back(controller);
        }
    }
};

int BenchChoreCount()
{
    return 100;
}

float SampleBenchCurve(AnimationValueInterfaceBase& curve, float time)
{
    ComputedValue<float> result;
    curve.ComputeValue(&result, nullptr, time, Animation::sUnitWeights.data());
    return result.mValue + result.mAdditiveValue;
}

void BM_ChoreInstanceUpdate_Engine(benchmark::State& state)
{
    BenchChores chores(BenchChoreCount());
    chores.PlayAll();
    float time = 0.0f;
    for (auto _ : state)
    {
        time = std::fmod(time + kBenchChoreFrame, kBenchChoreLength);
        for (Ptr<PlaybackController>& controller : chores.mControllers)
            controller->mEffectiveTime = time;
        ChoreInst::UpdateAll();
    }
    state.SetItemsProcessed(state.iterations() * BenchChoreCount() * kBenchChoreAgents * kBenchChoreResources);
}

struct HandSync
{
    PlaybackController* mpController;
    AnimationValueInterfaceBase* mpTime;
    AnimationValueInterfaceBase* mpContribution;
    AnimationValueInterfaceBase* mpAdditive;
};

void BM_ChoreInstanceUpdate_HandLoop(benchmark::State& state)
{
    BenchChores chores(BenchChoreCount());
    chores.PlayAll();
    // The same controllers and curves the instances hold, in one flat array.
    std::vector<HandSync> syncs;
    for (Ptr<PlaybackController>& controller : chores.mControllers)
        for (const ChoreAgentInst* agentInst = GetChoreInst(*controller)->GetAgentInsts().GetHead();
             agentInst != nullptr; agentInst = LinkedList<ChoreAgentInst>::Next(const_cast<ChoreAgentInst*>(agentInst)))
        {
            const auto* time = agentInst->GetSyncs(ChoreAgentInst::eSync_Time).GetHead();
            const auto* contribution = agentInst->GetSyncs(ChoreAgentInst::eSync_Contribution).GetHead();
            const auto* additive = agentInst->GetSyncs(ChoreAgentInst::eSync_Additive).GetHead();
            for (; time != nullptr && contribution != nullptr && additive != nullptr;
                 time = time->mpNext, contribution = contribution->mpNext, additive = additive->mpNext)
                syncs.push_back({time->mpController.Get(), time->mpValue, contribution->mpValue, additive->mpValue});
        }
    float time = 0.0f;
    for (auto _ : state)
    {
        time = std::fmod(time + kBenchChoreFrame, kBenchChoreLength);
        for (const HandSync& sync : syncs)
        {
            sync.mpController->SetTimePercent(SampleBenchCurve(*sync.mpTime, time));
            sync.mpController->SetContribution(SampleBenchCurve(*sync.mpContribution, time));
            sync.mpController->SetAdditiveMix(std::clamp(1.0f - SampleBenchCurve(*sync.mpAdditive, time), 0.0f, 1.0f));
        }
    }
    if (syncs.size() != static_cast<size_t>(BenchChoreCount() * kBenchChoreAgents * kBenchChoreResources))
        state.SkipWithError("the instances hold other syncs than the chores ask");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(syncs.size()));
}

void BM_ChoreCreateInstance_Engine(benchmark::State& state)
{
    BenchChores chores(1);
    Chore& chore = *chores.mChores[0];
    for (auto _ : state)
    {
        Ptr<PlaybackController> controller(PlaybackController::New());
        Ptr<ChoreInst> inst;
        chore.CreateInstance(inst, nullptr, 0, nullptr, controller, true);
        benchmark::DoNotOptimize(inst.Get());
        RemoveChoreInst(*controller);
        controller = nullptr;
        PlaybackController::FlushDeleted();
    }
    state.SetItemsProcessed(state.iterations() * kBenchChoreAgents * kBenchChoreResources);
}

struct DirectBinding
{
    Ptr<PlaybackController> mpController;
    AnimationValueInterfaceBase* mpCurve;
};

void BM_ChoreCreateInstance_DirectControllers(benchmark::State& state)
{
    BenchChores chores(1);
    Chore& chore = *chores.mChores[0];
    std::vector<DirectBinding> bindings;
    for (auto _ : state)
    {
        Ptr<PlaybackController> parent(PlaybackController::New());
        parent->SetName(Symbol(chore.mName.c_str()));
        parent->SetLength(chore.mLength);
        for (int32_t a = 0; a < chore.GetNumAgents(); ++a)
        {
            const ChoreAgent* agent = chore.GetAgent(a);
            for (int32_t position = 0; position < agent->GetNumResources(); ++position)
            {
                ChoreResource* resource = chore.GetResource(agent->GetResourceIndex(position));
                Ptr<PlaybackController> own(PlaybackController::New());
                own->mFlags.Set(PlaybackController::eController_ExternallyDriven);
                own->SetParent(parent);
                own->SetLength(resource->mResLength);
                own->SetPriority(resource->mPriority);
                own->SetName(resource->mResName);
                for (const char* curveName : kBenchCurveNames)
                    bindings.push_back(
                        {own, resource->GetControlAnimation().FindValue(Symbol(curveName), nullptr, 0, 0)});
                own->CompleteWithParentToo();
                own->FollowParentPlayState();
            }
        }
        benchmark::DoNotOptimize(bindings.data());
        parent->Kill();
        bindings.clear();
        parent = nullptr;
        PlaybackController::FlushDeleted();
    }
    state.SetItemsProcessed(state.iterations() * kBenchChoreAgents * kBenchChoreResources);
}

} // namespace

BENCHMARK(BM_ChoreInstanceUpdate_Engine);
BENCHMARK(BM_ChoreInstanceUpdate_HandLoop);
BENCHMARK(BM_ChoreCreateInstance_Engine);
BENCHMARK(BM_ChoreCreateInstance_DirectControllers);
