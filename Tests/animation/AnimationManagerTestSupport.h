#pragma once

// An agent in an active scene whose class set defines float keys, the agent's animation manager,
// animations of one keyframed property track each and root-motion values, for the animation
// manager's tests and those of what it routes to.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"
#include "animation/Animation.h"
#include "animation/AnimationManager.h"
#include "animation/AnimationMixerBase.h"
#include "core/math/Transform.h"
#include "core/object/Ptr.h"
#include "playback/PlaybackController.h"
#include "properties/PropertySet.h"
#include "scene/SceneTestSupport.h"

namespace animmanagertest
{

// Keys the class set defines, with the value they start at.
inline constexpr float kStartValue = -1.0f;

// An animation whose one property track goes linearly through the rows.
inline std::unique_ptr<Animation> MakePropertyAnimation(const char* key, const std::vector<KeyRow<float>>& rows,
                                                        uint32_t extraFlags = 0)
{
    auto animation = std::make_unique<Animation>();
    auto* track = new KeyframedValue<float>();
    track->mName = Symbol(key);
    track->SetMixFlags(AnimationManager::kPropertyValueKind);
    track->mFlags.Set(extraFlags);
    FillTrack(*track, rows);
    animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(track));
    animation->mLength = rows.empty() ? 0.0f : rows.back().mTime;
    return animation;
}

// Appends a root-motion value (an empty transform track) with the extra value flags.
inline AnimationValueInterfaceBase* AddRootMotionValue(Animation* animation, uint32_t extraFlags)
{
    auto* root = new KeyframedValue<Transform>();
    root->mName = Symbol("root");
    root->SetMixFlags(AnimationManager::kMoverValueKind);
    root->mFlags.Set(extraFlags);
    animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(root));
    return root;
}

// A playing controller of the given length, held by the result.
inline Ptr<PlaybackController> PlayingController(const char* name, float length)
{
    Ptr<PlaybackController> controller(PlaybackController::New());
    controller->SetName(Symbol(name));
    controller->SetLength(length);
    controller->Play();
    return controller;
}

class AnimationManagerTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        static int sRun = 0;
        mClass = scenetest::MakeClassSet(("anim_manager_class" + std::to_string(++sRun) + ".prop").c_str());
        for (const char* key : {"Wave", "Glow", "Bob"})
            mClass.GetObject()->SetKeyValue<float>(Symbol(key), kStartValue);
        mScene = mScenes.Make(("anim_manager" + std::to_string(sRun) + ".scene").c_str());
        mScene->mbActive = true;
        mAgent = scenetest::SceneHolder::AddAgent(mScene, "Dancer", mClass);
        ASSERT_NE(mAgent, nullptr);
        mManager = AnimationManager::GetOrCreate(mAgent);
        ASSERT_NE(mManager, nullptr);
    }

    void TearDown() override
    {
        // The agents (and their managers) go before the animations whose values they mix.
        scenetest::SceneHolderTest::TearDown();
        PlaybackController::FlushDeleted();
        mAnimations.clear();
    }

    Animation* Keep(std::unique_ptr<Animation> animation)
    {
        mAnimations.push_back(std::move(animation));
        return mAnimations.back().get();
    }

    // One frame as the engine runs it: controllers, the property write, the change propagation.
    static void Frame(float delta)
    {
        PlaybackController::UpdateAll(delta, delta);
        AnimationManager::RefreshAll(AnimationManager::eApply_All & ~AnimationManager::eApply_Skeleton);
        PropertySet::ProcessModifiedSets();
    }

    float Read(PropertySet* set, const char* key) const
    {
        const float* value = set->GetKeyValue<float>(Symbol(key));
        return value != nullptr ? *value : -99.0f;
    }
    PropertySet* Runtime() const { return mAgent->GetRuntimeProps(); }
    PropertySet* Transient() const { return &mAgent->mAgentTransientProps; }

    Handle<PropertySet> mClass;
    Scene* mScene = nullptr;
    Agent* mAgent = nullptr;
    AnimationManager* mManager = nullptr;
    std::vector<std::unique_ptr<Animation>> mAnimations;
};

} // namespace animmanagertest
