// Animated property writes beside direct key sets: an agent with 64 float keys, each driven by a
// keyframed track of one looping controller; a frame is the controller update and the manager's
// blend and write of every key. The alternative stores the same changing values into the same keys
// of the runtime set with SetKeyValue. Both report time per key and frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/Animation.h"
#include "animation/AnimationManager.h"
#include "animation/KeyframedValueInstantiations.h"
#include "chore/ChoreStartUp.h"
#include "playback/PlaybackController.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"

namespace
{
constexpr int kAnimatedKeys = 64;
constexpr float kFrameSeconds = 1.0f / 30.0f;

Symbol AnimatedKey(int i)
{
    return Symbol(("bench animated " + std::to_string(i)).c_str());
}

struct AnimatedAgentFixture
{
    std::unique_ptr<Scene> mScene;
    Agent* mAgent = nullptr;
    Animation mAnimation;
    Ptr<PlaybackController> mController;
    AnimationManager* mManager = nullptr;

    AnimatedAgentFixture()
    {
        StartUpToChore();
        mScene = std::make_unique<Scene>();
        mScene->SetName("bench_animation_manager.scene");
        mScene->mbActive = true;
        Scene::AgentInfo* info = mScene->AddAgentInfo("Animated", Handle<PropertySet>());
        mAgent = info != nullptr ? mScene->CreateAgentFromInfo(info, false) : nullptr;
        if (mAgent == nullptr)
            return;
        for (int i = 0; i < kAnimatedKeys; ++i)
        {
            mAgent->GetRuntimeProps()->SetKeyValue<float>(AnimatedKey(i), 0.0f);
            auto* track = new KeyframedValue<float>();
            track->mName = AnimatedKey(i);
            track->SetMixFlags(AnimationManager::kPropertyValueKind);
            for (const float time : {0.0f, 1.0f})
            {
                KeyframedValueSample<float>* key = track->mSamples.AddDefault();
                key->mTime = time;
                key->mValue = time * static_cast<float>(i + 1);
                key->mTangentMode = eTangentKnot;
            }
            track->FixupSamples();
            mAnimation.mValues.Push(Ptr<AnimationValueInterfaceBase>(track));
        }
        mController = PlaybackController::New();
        mController->SetLength(1.0f);
        mController->mFlags.Set(PlaybackController::eController_Looping);
        mController->Play();
        mManager = AnimationManager::GetOrCreate(mAgent);
        if (mManager != nullptr)
            mManager->ApplyAnimation(mController, &mAnimation, AnimationManager::eApply_All, Handle<TransitionMap>());
    }
    ~AnimatedAgentFixture()
    {
        mScene.reset();
        mController = nullptr;
        PlaybackController::FlushDeleted();
    }
    bool Ready() const
    {
        return mManager != nullptr && mManager->GetRuntimePropertyValues().size() == static_cast<size_t>(kAnimatedKeys);
    }
};

void BM_AnimatedPropertyWrite_Engine(benchmark::State& state)
{
    AnimatedAgentFixture fixture;
    if (!fixture.Ready())
    {
        state.SkipWithError("the agent's keys are not animated");
        return;
    }
    for (auto _ : state)
    {
        PlaybackController::UpdateAll(kFrameSeconds, kFrameSeconds);
        AnimationManager::RefreshAll(AnimationManager::eApply_Properties);
    }
    state.SetItemsProcessed(state.iterations() * kAnimatedKeys);
}

void BM_AnimatedPropertyWrite_DirectSet(benchmark::State& state)
{
    AnimatedAgentFixture fixture;
    if (!fixture.Ready())
    {
        state.SkipWithError("the agent's keys are not animated");
        return;
    }
    PropertySet* runtime = fixture.mAgent->GetRuntimeProps();
    std::vector<Symbol> keys;
    for (int i = 0; i < kAnimatedKeys; ++i)
        keys.push_back(AnimatedKey(i));
    float time = 0.0f;
    for (auto _ : state)
    {
        time += kFrameSeconds;
        if (time > 1.0f)
            time -= 1.0f;
        for (int i = 0; i < kAnimatedKeys; ++i)
            runtime->SetKeyValue<float>(keys[static_cast<size_t>(i)], time * static_cast<float>(i + 1));
    }
    state.SetItemsProcessed(state.iterations() * kAnimatedKeys);
}

} // namespace

BENCHMARK(BM_AnimatedPropertyWrite_Engine);
BENCHMARK(BM_AnimatedPropertyWrite_DirectSet);
