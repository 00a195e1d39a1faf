#pragma once

// Shared by the footstep module tests: an active scene over a footstep walk-box floor whose cells
// carry materials, a walking agent "Stepper" with two foot nodes whose heights the test scripts
// frame by frame, the footstep modules' sets holding their defaults, a running sound system whose
// playbacks the tests read back, and sound files and events made in memory.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/thread/FrameTimer.h"
#include "movement/FootSteps.h"
#include "movement/Footsteps2.h"
#include "movement/WalkAnimator.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundPlaybackScheduler.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"
#include "support/CachedWalkBoxGrid.h"
#include "support/ModulePropertySetsSupport.h"

namespace footsteptest
{
// One playback the sound system was asked for, in the order of the calls.
struct PlayedSound
{
    Symbol mName;
    int32_t mKind = 0;
    Vector3 mPosition;
    bool mbPositionGiven = false;
    bool mb3D = false;
    Symbol mBus;
    float mContribution = 1.0f;
};

class FootstepsFixture : public ModulePropertySetsTest
{
protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        SoundSystem::Initialize();
        FrameTimer::Advance(kFrame);
        ASSERT_GT(FrameTimer::GetFrameDelta(), 0.0f);
        FootSteps::WriteModuleDefaults(*ModuleSet(ModuleId::Footsteps));
        Footsteps2::WriteModuleDefaults(*ModuleSet(ModuleId::Footsteps2));
        mScene = mScenes.Make("footsteps_test.scene");
        mScene->mbActive = true;
        // A 4 x 4 floor; the cells with x >= 2 are grass.
        mhFloor = CacheWalkBoxGrid("footstep_floor", 4);
        WalkBoxes* floor = mhFloor.GetObject();
        ASSERT_NE(floor, nullptr);
        for (int32_t tri = 0; tri < floor->mTris.GetSize(); ++tri)
        {
            const WalkBoxes::Tri& t = floor->mTris[tri];
            const float x = (floor->mVerts[t.mVerts[0]].mPos.x + floor->mVerts[t.mVerts[1]].mPos.x +
                             floor->mVerts[t.mVerts[2]].mPos.x) /
                            3.0f;
            floor->mTris[tri].mFootstepMaterial.mVal = x >= 2.0f ? kGrass : SoundFootsteps::eMaterial_Default;
        }
        mScene->mhFootstepWalkBoxes = mhFloor;
        mAgent = scenetest::SceneHolder::AddAgentAt(mScene, "Stepper", Vector3(0.5f, 0.0f, 0.5f));
        ASSERT_NE(mAgent, nullptr);
        for (const char* name : {"foot_l", "foot_r"})
        {
            Ptr<Node> foot = Node::Create();
            ASSERT_TRUE(foot);
            foot->mName = Symbol(name);
            foot->SetParent(mAgent->GetNode(), false);
            mFeet.push_back(foot);
        }
        SetFootHeights({0.06f, 0.06f});
    }
    void TearDown() override
    {
        if (WalkAnimator* walk = WalkAnimator::FindForAgent(mAgent))
            if (Ptr<PlaybackController> forward = walk->mpForwardController)
            {
                walk->mpForwardController = nullptr;
                forward->Kill();
            }
        mScene->mhFootstepWalkBoxes = Handle<WalkBoxes>();
        mhFloor = Handle<WalkBoxes>();
        for (Ptr<Node>& foot : mFeet)
            foot->Detach(false, true);
        mFeet.clear();
        if (PropertySet* props = mAgent != nullptr ? mAgent->GetAgentProps() : nullptr)
            props->ClearKeys(false);
        if (PropertySet* runtime = mAgent != nullptr ? mAgent->GetRuntimeProps() : nullptr)
            runtime->ClearKeys(false);
        mScenes = scenetest::SceneHolder();
        SoundSystem::Shutdown();
        PlaybackController::FlushDeleted();
        ModulePropertySetsTest::TearDown();
    }

    static constexpr int32_t kGrass = 6;

    // Places every foot beside the agent's root, at its height along the root's up axis.
    void SetFootHeights(const std::vector<float>& heights)
    {
        const Transform& root = mAgent->GetNode()->GetGlobalTransform();
        for (size_t i = 0; i < heights.size() && i < mFeet.size(); ++i)
        {
            const Vector3 local(i == 0 ? -0.1f : 0.1f, heights[i], 0.0f);
            mFeet[i]->SetWorldPosition(root.mTrans + RotateVector(local, root.mRot));
        }
    }

    // Writes the key and runs its callbacks, as the frame's change propagation would.
    template <class T>
    void SetKey(const Symbol& key, const T& value)
    {
        mAgent->GetAgentProps()->SetKeyValue(key, value);
        mAgent->GetAgentProps()->CallPendingKeyCallbacks(true);
    }

    // A sound file of the object cache under a name new to each call.
    Handle<SoundData> MakeSound(const char* stem)
    {
        static int sCount = 0;
        const std::string name = std::string("footstep_") + stem + std::to_string(++sCount) + ".wav";
        auto* sound = new SoundData();
        sound->mName = Symbol(name.c_str());
        sound->SetCachedLength(0.5f);
        const ResourceAddress address(Symbol(name.c_str()), ResourceAddress::eScheme_Locator);
        HandleBase added = ObjCacheMgr::Get()->AddObject(address, sound, GetMetaClassDescription<SoundData>());
        return Handle<SoundData>(added.GetHandleObjectInfo());
    }
    // A handle to a sound file that no location holds: it never loads.
    static Handle<SoundData> MissingSound(const char* name) { return Handle<SoundData>::HandleFromName(Symbol(name)); }

    // Every playback scheduled so far, in the order they were asked for.
    static std::vector<PlayedSound> Played()
    {
        std::vector<PlayedSound> played;
        for (const auto& entry : SoundSystem::Get()->GetImplementation()->mPlaybacks)
        {
            const ChannelPlayback* playback = entry.second.mpPlayback.Get();
            if (playback == nullptr)
                continue;
            PlayedSound sound;
            sound.mName = playback->mReference.mhSound.GetObjectName();
            sound.mKind = playback->mReference.mKind;
            sound.mPosition = playback->mPosition;
            sound.mbPositionGiven = playback->mbPositionGiven;
            sound.mb3D = playback->mb3D;
            sound.mBus = playback->mBus;
            sound.mContribution = playback->mpController ? playback->mpController->mContribution : -1.0f;
            played.push_back(sound);
        }
        return played;
    }
    static std::vector<Symbol> PlayedNames()
    {
        std::vector<Symbol> names;
        for (const PlayedSound& sound : Played())
            names.push_back(sound.mName);
        return names;
    }

    // A walk animator whose forward clip has the given share.
    void SetForwardWeight(float weight)
    {
        WalkAnimator* walk = WalkAnimator::GetOrCreateForAgent(mAgent);
        ASSERT_NE(walk, nullptr);
        if (!walk->mpForwardController)
            walk->mpForwardController = PlaybackController::New();
        walk->mpForwardController->mEffectiveContribution = weight;
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    Agent* mAgent = nullptr;
    Handle<WalkBoxes> mhFloor;
    std::vector<Ptr<Node>> mFeet;
};
} // namespace footsteptest
