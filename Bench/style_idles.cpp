// Style idles beside hand-written equivalents.
//
// StyleIdleUpdate: 100 or 1,000 agents' style idle managers, each playing an idle in two slots; every
// tenth agent cross-fades its first slot over and over (a new idle fading in over 0.5 s above the
// old one, the old one faded out within 0.01 s once the new one is in, then stopped and the new one
// back at the base priority). A frame is the controllers' update, the periodic update and the
// restart of finished cross-fades. The alternative keeps the same controllers in a flat array and
// makes the same checks, fade-outs, priority resets and new controllers by hand. Both report time
// per agent and frame.
//
// StyleIdleChange: replacing the idle of a slot on an agent (the old one is then killed): the
// manager's PlayIdle beside making the controller by hand, applying the same animation, setting the
// priority one above the old idle and starting the fade-in; and beside the same work plus the fade
// record and the two delegates every new idle carries (the floor of the manager's bookkeeping).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchScale.h"
#include "animation/AnimOrChore.h"
#include "animation/Animation.h"
#include "animation/AnimationManager.h"
#include "animation/KeyframedValueInstantiations.h"
#include "chore/ChoreStartUp.h"
#include "chore/StyleIdleManager.h"
#include "core/object/FunctionBase.h"
#include "core/object/Periodic.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"

namespace
{
constexpr float kStyleBenchFrame = 1.0f / 30.0f;
constexpr float kStyleBenchIdleLength = 4.0f;
constexpr float kStyleBenchFadeIn = 0.5f;
const char* const kStyleBenchIdles[] = {"bench_style_a.anm", "bench_style_b.anm", "bench_style_c.anm"};

ResourceAddress StyleBenchAddress(const char* name)
{
    return ResourceAddress(Symbol(name), ResourceAddress::eScheme_Locator);
}

// Idle animations in the object cache, each animating the float key "Wave".
struct StyleBenchIdles
{
    AnimOrChore mIdles[3];

    StyleBenchIdles()
    {
        StartUpToChore();
        for (int i = 0; i < 3; ++i)
        {
            auto* animation = new Animation();
            animation->mName = Symbol(kStyleBenchIdles[i]);
            animation->mLength = kStyleBenchIdleLength;
            auto* track = new KeyframedValue<float>();
            track->mName = Symbol("Wave");
            track->SetMixFlags(AnimationManager::kPropertyValueKind);
            track->AddSample(0.0f, 0.0f, eTangentKnot);
            track->AddSample(kStyleBenchIdleLength, 1.0f, eTangentKnot);
            animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(track));
            ObjCacheMgr::Get()->AddObject(StyleBenchAddress(kStyleBenchIdles[i]), animation,
                                          GetMetaClassDescription<Animation>());
            mIdles[i].SetAnimation(Handle<Animation>(StyleBenchAddress(kStyleBenchIdles[i])));
        }
    }
    ~StyleBenchIdles()
    {
        PlaybackController::KillAll();
        PlaybackController::FlushDeleted();
        for (const char* name : kStyleBenchIdles)
            ObjCacheMgr::Get()->DropObjectByAddress(StyleBenchAddress(name));
    }
};

bool IsCrossFading(size_t agent)
{
    return agent % 10 == 0;
}

// ---- The update of many agents --------------------------------------------------------------------

void BM_StyleIdleUpdate_Engine(benchmark::State& state)
{
    StyleBenchIdles idles;
    const size_t count = BenchSize(static_cast<size_t>(state.range(0)));
    std::vector<std::unique_ptr<StyleIdleManager>> managers;
    std::vector<int> next(count, 1);
    for (size_t i = 0; i < count; ++i)
    {
        managers.push_back(std::make_unique<StyleIdleManager>());
        for (int kind = 1; kind <= 2; ++kind)
            managers.back()->PlayIdle(idles.mIdles[0], StyleIdleManager::kBaseIdlePriority, nullptr, 0.0f, 0,
                                      Handle<TransitionMap>(), StyleIdleManager::SlotOfKind(kind), false, nullptr);
    }
    const Symbol slot = StyleIdleManager::SlotOfKind(1);
    for (auto _ : state)
    {
        PlaybackController::UpdateAll(kStyleBenchFrame, kStyleBenchFrame);
        Periodic::UpdateAll();
        for (size_t i = 0; i < count; i += 10)
        {
            const auto* outgoing = managers[i]->GetOutgoingControllers(slot);
            if (outgoing != nullptr && outgoing->GetSize() > 0)
                continue;
            next[i] = (next[i] + 1) % 3;
            managers[i]->PlayIdle(idles.mIdles[next[i]], StyleIdleManager::kBaseIdlePriority, nullptr,
                                  kStyleBenchFadeIn, 0, Handle<TransitionMap>(), slot, false, nullptr);
        }
    }
    managers.clear();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

struct HandSlot
{
    Ptr<PlaybackController> mpCurrent;
    Ptr<PlaybackController> mpOld;
};

Ptr<PlaybackController> StartHandIdle(const AnimOrChore& idle, int32_t priority, float fadeIn)
{
    Ptr<PlaybackController> controller(PlaybackController::New());
    controller->SetLength(idle.mhAnim.GetObject()->mLength);
    controller->SetPriority(priority);
    controller->SetName(idle.GetName());
    controller->Play();
    controller->mFlags.Set(PlaybackController::eController_Looping);
    controller->FadeIn(fadeIn, 0);
    return controller;
}

void BM_StyleIdleUpdate_HandLoop(benchmark::State& state)
{
    StyleBenchIdles idles;
    const size_t count = BenchSize(static_cast<size_t>(state.range(0)));
    std::vector<HandSlot> slots(count * 2);
    std::vector<int> next(count, 1);
    for (HandSlot& slot : slots)
        slot.mpCurrent = StartHandIdle(idles.mIdles[0], StyleIdleManager::kBaseIdlePriority, 0.0f);
    for (auto _ : state)
    {
        PlaybackController::UpdateAll(kStyleBenchFrame, kStyleBenchFrame);
        for (size_t i = 0; i < count; ++i)
        {
            HandSlot& slot = slots[2 * i];
            if (!IsCrossFading(i))
                continue;
            if (slot.mpOld)
            {
                // Promotion once the new idle is in; the kill once the old one stopped.
                if (slot.mpCurrent->mEffectiveContribution >= 1.0f &&
                    !slot.mpOld->mFlags.Test(PlaybackController::eController_FadingOut) && slot.mpOld->IsPlaying())
                    slot.mpOld->FadeOut(StyleIdleManager::kQuickFadeOutTime, 0);
                if (slot.mpOld->IsPlaying())
                    continue;
                slot.mpOld->Kill();
                slot.mpOld = nullptr;
                slot.mpCurrent->SetPriority(StyleIdleManager::kBaseIdlePriority);
            }
            next[i] = (next[i] + 1) % 3;
            slot.mpOld = slot.mpCurrent;
            slot.mpCurrent = StartHandIdle(idles.mIdles[next[i]], slot.mpOld->mPriority + 1, kStyleBenchFadeIn);
        }
    }
    slots.clear();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

// ---- Changing a slot's idle ------------------------------------------------------------------------

struct StyleBenchAgent
{
    std::unique_ptr<Scene> mScene;
    Agent* mAgent = nullptr;
    AnimationManager* mManager = nullptr;

    StyleBenchAgent()
    {
        mScene = std::make_unique<Scene>();
        mScene->SetName("bench_style_idles.scene");
        mScene->mbActive = true;
        Scene::AgentInfo* info = mScene->AddAgentInfo("Idler", Handle<PropertySet>());
        mAgent = info != nullptr ? mScene->CreateAgentFromInfo(info, false) : nullptr;
        if (mAgent == nullptr)
            return;
        mAgent->GetAgentProps()->SetKeyValue<float>(Symbol("Wave"), 0.0f);
        mManager = AnimationManager::GetOrCreate(mAgent);
    }
};

// Runs the benchmark's loop with the idles and an agent ready.
template <class Loop>
void RunStyleIdleChange(benchmark::State& state, Loop loop)
{
    StyleBenchIdles idles;
    StyleBenchAgent agent;
    if (agent.mManager == nullptr)
    {
        state.SkipWithError("no agent");
        return;
    }
    loop(idles, agent);
}

// One change by the manager; kept out of line, as the change by hand, so that an instruction count
// (callgrind, inclusive) gives each side's cost per change.
[[gnu::noinline]] void ChangeIdleByManager(StyleIdleManager& manager, const AnimOrChore& idle, Agent* agent)
{
    const Symbol slot = StyleIdleManager::SlotOfKind(1);
    manager.PlayIdle(idle, StyleIdleManager::kBaseIdlePriority, agent, kStyleBenchFadeIn, 0, Handle<TransitionMap>(),
                     slot, false, nullptr);
    const auto* outgoing = manager.GetOutgoingControllers(slot);
    if (outgoing != nullptr && outgoing->GetSize() > 0)
    {
        // Uncounted, as the old controller by hand: the stop takes it off the list, but only a flush
        // deletes controllers.
        PlaybackController* old = (*outgoing)[0].Get();
        old->Stop();
        old->Kill();
    }
    PlaybackController::FlushDeleted();
}

void BM_StyleIdleChange_Engine(benchmark::State& state)
{
    RunStyleIdleChange(state, [&](StyleBenchIdles& idles, StyleBenchAgent& agent) {
        StyleIdleManager manager;
        int next = 0;
        for (auto _ : state)
        {
            next = (next + 1) % 3;
            ChangeIdleByManager(manager, idles.mIdles[next], agent.mAgent);
        }
    });
}

// The fade record (object data of the controller) and the fade-done and stopped delegates that every
// idle the manager starts carries: what the floor of its bookkeeping adds to the work by hand.
struct StyleBenchDelegateTarget
{
    void OnController(PlaybackController*) {}
};

void AddStyleBenchRecords(PlaybackController& controller, StyleBenchDelegateTarget& target)
{
    auto* fade = new StyleIdleManager::FadeData();
    fade->mSlot = StyleIdleManager::SlotOfKind(1);
    controller.AddObjData<StyleIdleManager::FadeData>(Symbol(), fade);
    for (Callbacks* ring : {&controller.GetFadeDoneCallbacks(), &controller.GetStoppedCallbacks()})
        ring->AddCallback(NewMethodDelegate<StyleBenchDelegateTarget, PlaybackController*>(
            &target, &StyleBenchDelegateTarget::OnController));
}

// The slot's idle changed by hand: a controller made, the animation applied, the priority one above
// the old idle, the fade-in started (with the manager's records when given a target), the old one
// killed.
void ChangeIdleByHandOnce(Ptr<PlaybackController>& current, const AnimOrChore& idle, AnimationManager& manager,
                          StyleBenchDelegateTarget* target)
{
    Animation* animation = idle.mhAnim.GetObject();
    Ptr<PlaybackController> controller(PlaybackController::New());
    controller->SetLength(animation->mLength);
    controller->SetPriority(current ? current->mPriority + 1 : StyleIdleManager::kBaseIdlePriority);
    manager.ApplyAnimation(controller, animation, -3, Handle<TransitionMap>());
    controller->SetName(idle.GetName());
    controller->Play();
    controller->mFlags.Set(PlaybackController::eController_Looping);
    controller->FadeIn(current ? kStyleBenchFadeIn : 0.0f, 0);
    if (target != nullptr)
        AddStyleBenchRecords(*controller, *target);
    if (current)
    {
        current->Stop();
        current->Kill();
    }
    current = controller;
    PlaybackController::FlushDeleted();
}

[[gnu::noinline]] void ChangeIdleByHandOnly(Ptr<PlaybackController>& current, const AnimOrChore& idle,
                                            AnimationManager& manager)
{
    ChangeIdleByHandOnce(current, idle, manager, nullptr);
}

[[gnu::noinline]] void ChangeIdleByHandWithRecords(Ptr<PlaybackController>& current, const AnimOrChore& idle,
                                                   AnimationManager& manager, StyleBenchDelegateTarget& target)
{
    ChangeIdleByHandOnce(current, idle, manager, &target);
}

void ChangeIdleByHand(benchmark::State& state, bool withRecords)
{
    RunStyleIdleChange(state, [&](StyleBenchIdles& idles, StyleBenchAgent& agent) {
        StyleBenchDelegateTarget target;
        Ptr<PlaybackController> current;
        int next = 0;
        for (auto _ : state)
        {
            next = (next + 1) % 3;
            if (withRecords)
                ChangeIdleByHandWithRecords(current, idles.mIdles[next], *agent.mManager, target);
            else
                ChangeIdleByHandOnly(current, idles.mIdles[next], *agent.mManager);
        }
        current = nullptr;
        PlaybackController::KillAll();
        PlaybackController::FlushDeleted();
    });
}

void BM_StyleIdleChange_ByHand(benchmark::State& state)
{
    ChangeIdleByHand(state, false);
}

void BM_StyleIdleChange_ByHandWithRecords(benchmark::State& state)
{
    ChangeIdleByHand(state, true);
}
} // namespace

BENCHMARK(BM_StyleIdleUpdate_Engine)->Arg(100)->Arg(1000);
BENCHMARK(BM_StyleIdleUpdate_HandLoop)->Arg(100)->Arg(1000);
BENCHMARK(BM_StyleIdleChange_Engine);
BENCHMARK(BM_StyleIdleChange_ByHand);
BENCHMARK(BM_StyleIdleChange_ByHandWithRecords);
