#pragma once

// Shared by the tests of playing chores: an active scene whose agents' class set defines float
// keys, animations in the object cache that animate one key each, and chores in the object cache
// made of those animations, with the control curves of each resource keyed as a test asks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/AnimationManagerTestSupport.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreResource.h"
#include "resources/ObjCacheMgr.h"

namespace choreplaytest
{
struct CurveKey
{
    float mTime;
    float mValue;
};

class ChorePlaybackTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        static int sRun = 0;
        const std::string run = std::to_string(++sRun);
        mClass = scenetest::MakeClassSet(("chore_play_class" + run + ".prop").c_str());
        for (const char* key : {"Wave", "Nod"})
            mClass.GetObject()->SetKeyValue<float>(Symbol(key), animmanagertest::kStartValue);
        mScene = mScenes.Make(("chore_play" + run + ".scene").c_str());
        mScene->mbActive = true;
    }

    void TearDown() override
    {
        PlaybackController::KillAll();
        for (const std::string& name : mCached)
            ObjCacheMgr::Get()->DropObjectByAddress(scenetest::LocatorAddress(name.c_str()));
        PlaybackController::FlushDeleted();
        scenetest::SceneHolderTest::TearDown();
    }

    Agent* AddAgent(const char* name) { return scenetest::SceneHolder::AddAgent(mScene, name, mClass); }

    template <class T>
    T* Cache(const std::string& name, T* object)
    {
        ObjCacheMgr::Get()->AddObject(scenetest::LocatorAddress(name.c_str()), object, GetMetaClassDescription<T>());
        mCached.push_back(name);
        return object;
    }

    // An animation of `length` seconds whose one property track moves `key` from 0 to 1.
    void AddAnimation(const std::string& name, const char* key, float length)
    {
        Animation* animation =
            animmanagertest::MakePropertyAnimation(key, {{0.0f, 0.0f, eTangentKnot}, {length, 1.0f, eTangentKnot}})
                .release();
        animation->mName = Symbol(name.c_str());
        Cache(name, animation);
        animation->SetHandleObjectInfo(
            Handle<Animation>(scenetest::LocatorAddress(name.c_str())).GetHandleObjectInfo());
    }

    Chore* AddChore(const std::string& name, float length)
    {
        auto* chore = new Chore();
        chore->mName = name.c_str();
        chore->mLength = length;
        return Cache(name, chore);
    }

    // Adds the animation as a resource of the chore agent (made when missing); its control curves
    // get the keys given (an empty list removes the curve).
    ChoreResource* AddAnimationResource(Chore& chore, const char* agentName, const std::string& animation,
                                        const std::vector<CurveKey>& time, const std::vector<CurveKey>& contribution)
    {
        const int32_t index =
            chore.AddResource(Symbol(animation.c_str()), GetMetaClassDescription<Animation>(), 0, HandleBase());
        ChoreResource* resource = chore.GetResource(index);
        if (resource == nullptr)
            return nullptr;
        chore.GetAgent(chore.AddAgent(String(agentName)))->AddResource(index);
        KeyCurve(*resource, "time", time);
        KeyCurve(*resource, "contribution", contribution);
        return resource;
    }

    static void KeyCurve(ChoreResource& resource, const char* name, const std::vector<CurveKey>& keys)
    {
        Animation& control = resource.GetControlAnimation();
        Ptr<AnimationValueInterfaceBase> found(control.FindValue(Symbol(name), nullptr, 0, 0));
        auto* curve = dynamic_cast<KeyframedValue<float>*>(found.Get());
        if (keys.empty())
        {
            if (found)
                control.RemoveValue(found);
            return;
        }
        if (curve == nullptr)
        {
            curve = new KeyframedValue<float>();
            curve->mName = Symbol(name);
            control.mValues.Push(Ptr<AnimationValueInterfaceBase>(curve));
        }
        curve->mSamples.Truncate(0);
        for (const CurveKey& key : keys)
            curve->AddSample(key.mTime, key.mValue, eTangentKnot);
    }

    // Plays the chore on the test's scene; the instance is the controller's.
    Ptr<PlaybackController> Play(Chore& chore, const Map<String, String>* remap = nullptr, int32_t priority = 0)
    {
        Ptr<PlaybackController> controller(PlaybackController::New());
        Ptr<ChoreInst> inst;
        chore.CreateInstance(inst, mScene, priority, remap, controller);
        controller->Play();
        return controller;
    }

    // Sets a key on the agent's own properties; key callbacks run when the modified sets are
    // processed.
    template <class T>
    static void SetAgentKey(Agent* agent, const char* key, const T& value)
    {
        agent->GetAgentProps()->SetKeyValue(Symbol(key), value);
        PropertySet::ProcessModifiedSets();
    }

    static float KeyOf(Agent* agent, const char* key)
    {
        const float* value = agent->GetRuntimeProps()->GetKeyValue<float>(Symbol(key));
        return value != nullptr ? *value : -100.0f;
    }

    // One frame: the controllers' clocks, the chores' syncs, the animated keys.
    static void Frame(float delta)
    {
        PlaybackController::UpdateAll(delta, delta);
        ChoreInst::UpdateAll();
        AnimationManager::RefreshAll(AnimationManager::eApply_All & ~AnimationManager::eApply_Skeleton);
        PropertySet::ProcessModifiedSets();
    }

    Scene* mScene = nullptr;
    Handle<PropertySet> mClass;
    std::vector<std::string> mCached;
};
} // namespace choreplaytest
