// The playback modules of agents: the module set-up and key bindings (defaults, wrong types, NaN),
// and, with the sound system running, the frame's step: starting, overlapping one-shots, replacing
// loops, parameter changes without a restart, waiting for event banks, stopping with the agent,
// snapshots and the emitter's forwarded float keys.

#include <cmath>
#include <limits>

#include "SoundModulesTestSupport.h"
#include "scene/sound/Sound3dInstance.h"
#include "scene/sound/SoundEventEmitterInstance.h"
#include "scene/sound/SoundModules.h"
#include "scene/sound/SoundSnapshotInstance.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundFrameHooks.h"
#include "sound/SoundPlaybackScheduler.h"

namespace
{
using soundmodulestest::SoundModulesTest;

class SoundPlaybackModulesTest : public SoundModulesTest
{
protected:
    // The channel playback of a module's playing entry.
    static ChannelPlayback* PlaybackOf(SoundSystem::Implementation& impl, const SoundModulePlaying& playing)
    {
        const auto entry = impl.mPlaybacks.find(playing.mChannelId);
        return entry != impl.mPlaybacks.end() ? entry->second.mpPlayback.Get() : nullptr;
    }
    static void Step(SoundSystem::Implementation& impl) { UpdateSoundPlaybackModules(impl); }
};

TEST_F(SoundPlaybackModulesTest, TheStartUpRowInstallsTheSetUpStepsAndTheFramesStep)
{
    EXPECT_EQ(GetSoundFrameHooks().playbackModules, &UpdateSoundPlaybackModules);
    Agent* hum = AddModuleAgent("SmSetupHum", ModuleId::Sound3d);
    Agent* snap = AddModuleAgent("SmSetupSnap", ModuleId::SoundSnapshot);
    Agent* emitter = AddModuleAgent("SmSetupEmitter", ModuleId::SoundEventEmitter);
    Agent* plain = scenetest::SceneHolder::AddAgent(mScene, "SmSetupPlain");
    ASSERT_TRUE(hum && snap && emitter && plain);
    SetupAllAgentModules(plain);
    ASSERT_NE(ModuleOf<Sound3dInstance>(hum), nullptr);
    ASSERT_NE(ModuleOf<SoundSnapshotInstance>(snap), nullptr);
    ASSERT_NE(ModuleOf<SoundEventEmitterInstance>(emitter), nullptr);
    EXPECT_EQ(ModuleOf<Sound3dInstance>(plain), nullptr);
    EXPECT_EQ(ModuleOf<SoundEventEmitterInstance>(hum), nullptr);
    // A new instance waits at level 3 in its class's list.
    EXPECT_EQ(ModuleOf<Sound3dInstance>(hum)->GetDirtyLevel(), 3);
    EXPECT_EQ(SoundGenericPlaybackModuleInstance<Sound3dInstance>::GetDirtyList().mCount, 1);
    // Without a sound system nothing is ready: the instances keep their levels.
    SoundSystem::Implementation alone;
    Step(alone);
    EXPECT_EQ(ModuleOf<Sound3dInstance>(hum)->GetDirtyLevel(), 3);
    // Going with its agent, an instance leaves the list.
    mScenes = scenetest::SceneHolder();
    EXPECT_EQ(SoundGenericPlaybackModuleInstance<Sound3dInstance>::GetDirtyList().mCount, 0);
    EXPECT_EQ(SoundGenericPlaybackModuleInstance<SoundSnapshotInstance>::GetDirtyList().mCount, 0);
    EXPECT_EQ(SoundGenericPlaybackModuleInstance<SoundEventEmitterInstance>::GetDirtyList().mCount, 0);
}

TEST_F(SoundPlaybackModulesTest, KeysTakeTheirDefaultsAndAValueOfAnotherTypeReadsAsTheDefault)
{
    Agent* hum = AddModuleAgent("SmKeysHum", ModuleId::Sound3d);
    Agent* emitter = AddModuleAgent("SmKeysEmitter", ModuleId::SoundEventEmitter);
    ASSERT_TRUE(hum && emitter);
    Sound3dInstance* sound = ModuleOf<Sound3dInstance>(hum);
    SoundEventEmitterInstance* emitted = ModuleOf<SoundEventEmitterInstance>(emitter);
    ASSERT_TRUE(sound && emitted);
    // The 3D module's distances are 5 and 30; the emitter's legacy ones 5 and 10.
    EXPECT_EQ(sound->mMinDistance, 5.0f);
    EXPECT_EQ(sound->mMaxDistance, 30.0f);
    EXPECT_EQ(sound->mPitch, 1.0f);
    EXPECT_EQ(sound->GetVolume(), 1.0f);
    EXPECT_EQ(emitted->mMinDistance, 5.0f);
    EXPECT_EQ(emitted->mMaxDistance, 10.0f);
    EXPECT_FALSE(sound->ShouldPlay());

    SetKey(hum, "Sound3d: Min distance", 7.5f);
    EXPECT_EQ(sound->mMinDistance, 7.5f);
    // A NaN is never a change.
    SetKey(hum, "Sound3d: Min distance", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(sound->mMinDistance, 7.5f);
    // Values of another type: the key's default.
    SetKey(hum, "Sound3d: Min distance", String("far"));
    EXPECT_EQ(sound->mMinDistance, 5.0f);
    SetKey(hum, "Sound3d: Pitch", 2.0f);
    SetKey(hum, "Sound3d: Pitch", int32_t(3));
    EXPECT_EQ(sound->mPitch, 1.0f);
    SetKey(hum, "Sound3d: Play", true);
    SetKey(hum, "Sound3d: Play", 1.0f);
    EXPECT_FALSE(sound->ShouldPlay());
    SetKey(emitter, "Sound Event Emitter - Max Distance (Legacy)", String("x"));
    EXPECT_EQ(emitted->mMaxDistance, 10.0f);
    SetKey(hum, "Sound3d: Filename", Sound("sm_hum.wav"));
    EXPECT_EQ(sound->mhSound.GetObjectName(), Symbol("sm_hum.wav"));
    SetKey(hum, "Sound3d: Filename", String("sm_hum.wav"));
    EXPECT_TRUE(sound->mhSound.IsEmpty());
}

TEST_F(SoundPlaybackModulesTest, KeyChangesRaiseTheirLevelsThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Agent* hum = AddModuleAgent("SmLevelsHum", ModuleId::Sound3d);
    ASSERT_NE(hum, nullptr);
    Sound3dInstance* sound = ModuleOf<Sound3dInstance>(hum);
    ASSERT_NE(sound, nullptr);
    Step(impl);
    ASSERT_EQ(sound->GetDirtyLevel(), 0);
    struct Case
    {
        const char* key;
        float floatValue;
        bool boolValue;
        bool isFloat;
        int32_t level;
    };
    const Case cases[] = {
        {"Sound3d: Volume", 0.5f, false, true, 1},
        {"Sound3d: Pitch", 1.5f, false, true, 1},
        {"Sound3d: Min distance", 2.0f, false, true, 1},
        {"Sound3d: Max distance", 40.0f, false, true, 1},
        {"Sound3d: Loop", 0.0f, true, false, 2},
        {"Sound3d: Stream", 0.0f, true, false, 2},
        {"Sound3d: Play", 0.0f, true, false, 2},
        {"Sound3d: Draw Min/Max Spheres", 0.0f, true, false, 0},
        // The same value again changes nothing.
        {"Sound3d: Volume", 0.5f, false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        if (c.isFloat)
            SetKey(hum, c.key, c.floatValue);
        else
            SetKey(hum, c.key, c.boolValue);
        EXPECT_EQ(sound->GetDirtyLevel(), c.level);
        Step(impl);
        EXPECT_EQ(sound->GetDirtyLevel(), 0);
    }
    EXPECT_TRUE(sound->mbDrawSpheres);
    SetKey(hum, "Sound3d: Filename", Sound("sm_drip.wav"));
    EXPECT_EQ(sound->GetDirtyLevel(), 3);
}

TEST_F(SoundPlaybackModulesTest, APlayingSoundStartsIn3dAndChangesWithoutARestartThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Agent* hum = AddModuleAgent("SmPlayHum", ModuleId::Sound3d);
    ASSERT_NE(hum, nullptr);
    Sound3dInstance* sound = ModuleOf<Sound3dInstance>(hum);
    SetKey(hum, "Sound3d: Filename", Sound("sm_hum.wav"));
    Step(impl);
    EXPECT_TRUE(sound->GetPlaying().empty()) << "Play is false";

    SetKey(hum, "Sound3d: Play", true);
    SetKey(hum, "Sound3d: Stream", true);
    Step(impl);
    ASSERT_EQ(sound->GetPlaying().size(), 1u);
    const SoundModulePlaying first = sound->GetPlaying()[0];
    ChannelPlayback* playback = PlaybackOf(impl, first);
    ASSERT_NE(playback, nullptr);
    EXPECT_TRUE(playback->mb3D);
    EXPECT_EQ(playback->mMinDistance, 5.0f);
    EXPECT_EQ(playback->mMaxDistance, 30.0f);
    EXPECT_TRUE(sound->mhSound.GetObject()->GetPlaybackFlag()) << "streamed as asked";
    EXPECT_TRUE(first.mpController->mFlags.Test(PlaybackController::eController_TimeSyncDisabled));
    EXPECT_FALSE(first.mpController->mFlags.Test(PlaybackController::eController_Looping));

    SetKey(hum, "Sound3d: Volume", 0.25f);
    SetKey(hum, "Sound3d: Max distance", 12.0f);
    Step(impl);
    ASSERT_EQ(sound->GetPlaying().size(), 1u);
    EXPECT_EQ(sound->GetPlaying()[0].mpController.Get(), first.mpController.Get());
    EXPECT_EQ(first.mpController->mContribution, 0.25f);
    EXPECT_EQ(playback->mMaxDistance, 12.0f);

    // Play false stops it: the controller is ended and leaves the array.
    SetKey(hum, "Sound3d: Play", false);
    Step(impl);
    EXPECT_TRUE(sound->GetPlaying().empty());
    EXPECT_TRUE(first.mpController->mFlags.Test(PlaybackController::eController_EndReached));

    // A new file restarts with the new sound.
    SetKey(hum, "Sound3d: Play", true);
    Step(impl);
    ASSERT_EQ(sound->GetPlaying().size(), 1u);
    const Ptr<PlaybackController> second = sound->GetPlaying()[0].mpController;
    SetKey(hum, "Sound3d: Filename", Sound("sm_drip.wav"));
    Step(impl);
    ASSERT_EQ(sound->GetPlaying().size(), 1u);
    EXPECT_NE(sound->GetPlaying()[0].mpController.Get(), second.Get());
    EXPECT_TRUE(second->mFlags.Test(PlaybackController::eController_EndReached));
    EXPECT_EQ(PlaybackOf(impl, sound->GetPlaying()[0])->mReference.mhSound.GetObjectName(), Symbol("sm_drip.wav"));

    // Going with its agent, the instance ends what it plays.
    const Ptr<PlaybackController> last = sound->GetPlaying()[0].mpController;
    mScenes = scenetest::SceneHolder();
    EXPECT_TRUE(last->mFlags.Test(PlaybackController::eController_EndReached));
}

// A one-shot restarted at level 2 while it still plays overlaps the first; a loop replaces it.
TEST_F(SoundPlaybackModulesTest, ANonLoopingRestartOverlapsAndALoopReplacesThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    for (const bool loop : {false, true})
    {
        SCOPED_TRACE(loop);
        Agent* hum = AddModuleAgent(loop ? "SmOverlapLoop" : "SmOverlapOnce", ModuleId::Sound3d);
        ASSERT_NE(hum, nullptr);
        Sound3dInstance* sound = ModuleOf<Sound3dInstance>(hum);
        SetKey(hum, "Sound3d: Filename", Sound("sm_hum.wav"));
        SetKey(hum, "Sound3d: Loop", loop);
        SetKey(hum, "Sound3d: Play", true);
        Step(impl);
        ASSERT_EQ(sound->GetPlaying().size(), 1u);
        const Ptr<PlaybackController> first = sound->GetPlaying()[0].mpController;
        EXPECT_EQ(first->mFlags.Test(PlaybackController::eController_Looping), loop);
        // Play false and back to true between two updates: level 2 with Play true.
        SetKey(hum, "Sound3d: Play", false);
        SetKey(hum, "Sound3d: Play", true);
        ASSERT_EQ(sound->GetDirtyLevel(), 2);
        Step(impl);
        ASSERT_EQ(sound->GetPlaying().size(), loop ? 1u : 2u);
        EXPECT_EQ(sound->GetPlaying()[0].mpController.Get() == first.Get(), !loop);
        EXPECT_EQ(first->mFlags.Test(PlaybackController::eController_EndReached), loop);
    }
}

TEST_F(SoundPlaybackModulesTest, DirtyInstancesWaitWhileEventBanksSettleThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Agent* hum = AddModuleAgent("SmWaitHum", ModuleId::Sound3d);
    ASSERT_NE(hum, nullptr);
    Sound3dInstance* sound = ModuleOf<Sound3dInstance>(hum);
    SetKey(hum, "Sound3d: Filename", Sound("sm_hum.wav"));
    SetKey(hum, "Sound3d: Play", true);
    const bool eventMode = impl.mbEventMode;
    const bool settled = impl.mbBanksSettled;
    impl.mbEventMode = true;
    impl.mbBanksSettled = false;
    Step(impl);
    EXPECT_EQ(sound->GetDirtyLevel(), 3);
    EXPECT_TRUE(sound->GetPlaying().empty());
    impl.mbEventMode = eventMode;
    impl.mbBanksSettled = settled;
    Step(impl);
    EXPECT_EQ(sound->GetDirtyLevel(), 0);
    EXPECT_EQ(sound->GetPlaying().size(), 1u);
}

// A controller that completes takes its entry out of the playing array.
TEST_F(SoundPlaybackModulesTest, ACompletedControllerLeavesThePlayingArrayThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Agent* hum = AddModuleAgent("SmCompleteHum", ModuleId::Sound3d);
    ASSERT_NE(hum, nullptr);
    Sound3dInstance* sound = ModuleOf<Sound3dInstance>(hum);
    SetKey(hum, "Sound3d: Filename", Sound("sm_hum.wav"));
    SetKey(hum, "Sound3d: Play", true);
    Step(impl);
    ASSERT_EQ(sound->GetPlaying().size(), 1u);
    const Ptr<PlaybackController> controller = sound->GetPlaying()[0].mpController;
    controller->Complete();
    EXPECT_TRUE(sound->GetPlaying().empty());
    EXPECT_EQ(controller->GetStoppedCallbacks().Count(), 0) << "the instance no longer listens";
}

TEST_F(SoundPlaybackModulesTest, ASnapshotPlaysOnlyWithAnEventAndItsIntensityNeedsNoRestartThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Agent* mix = AddModuleAgent("SmSnapshot", ModuleId::SoundSnapshot);
    ASSERT_NE(mix, nullptr);
    SoundSnapshotInstance* snapshot = ModuleOf<SoundSnapshotInstance>(mix);
    EXPECT_TRUE(snapshot->IsLooping());
    SetKey(mix, "Sound Snapshot - Active", true);
    Step(impl);
    EXPECT_TRUE(snapshot->GetPlaying().empty()) << "no snapshot named";

    SoundEventName<1> event;
    event.mEventGuid = Symbol("{sm-snapshot-guid}");
    SetKey(mix, "Sound Snapshot - Snapshot Event", event);
    Step(impl);
    ASSERT_EQ(snapshot->GetPlaying().size(), 1u);
    const Ptr<PlaybackController> playing = snapshot->GetPlaying()[0].mpController;
    EXPECT_EQ(PlaybackOf(impl, snapshot->GetPlaying()[0])->mReference.mKind, SoundReference::eKind_EventSnapshotData);
    SetKey(mix, "Sound Snapshot - Intensity", 0.3f);
    Step(impl);
    ASSERT_EQ(snapshot->GetPlaying().size(), 1u);
    EXPECT_EQ(snapshot->GetPlaying()[0].mpController.Get(), playing.Get());
    EXPECT_EQ(playing->mContribution, 0.3f);
    SetKey(mix, "Sound Snapshot - Active", false);
    Step(impl);
    EXPECT_TRUE(snapshot->GetPlaying().empty());
}

TEST_F(SoundPlaybackModulesTest, AnEmitterPlaysItsEventBeforeTheLegacySoundThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    struct Case
    {
        const char* agent;
        const char* event;
        bool legacy3d;
        int32_t kind;
        bool expect3d;
    };
    const Case cases[] = {
        {"SmEmitLegacy", "", true, SoundReference::eKind_SoundData, true},
        {"SmEmitBoth", "{sm-emitter-guid}", true, SoundReference::eKind_EventData, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.agent);
        Agent* agent = AddModuleAgent(c.agent, ModuleId::SoundEventEmitter);
        ASSERT_NE(agent, nullptr);
        SoundEventEmitterInstance* emitter = ModuleOf<SoundEventEmitterInstance>(agent);
        SoundEventName<0> event;
        event.mEventGuid = Symbol(c.event);
        SetKey(agent, "Sound Event Emitter - Event Name", event);
        SetKey(agent, "Sound Event Emitter - Wav File Name (Legacy)", Sound("sm_drip.wav"));
        SetKey(agent, "Sound Event Emitter - Play in 3d (Legacy)", c.legacy3d);
        SetKey(agent, "Sound Event Emitter - Play", true);
        Step(impl);
        ASSERT_EQ(emitter->GetPlaying().size(), 1u);
        ChannelPlayback* playback = PlaybackOf(impl, emitter->GetPlaying()[0]);
        ASSERT_NE(playback, nullptr);
        EXPECT_EQ(playback->mReference.mKind, c.kind);
        EXPECT_EQ(playback->mb3D, c.expect3d);
        EXPECT_EQ(playback->mMaxDistance, 10.0f);
    }
}

// Every float key of the agent but the emitter's own is sent as an event parameter; a change of
// one sends them again without a restart.
TEST_F(SoundPlaybackModulesTest, AnEmitterForwardsTheAgentsOtherFloatKeysThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Agent* agent = AddModuleAgent("SmForward", ModuleId::SoundEventEmitter);
    ASSERT_NE(agent, nullptr);
    SoundEventEmitterInstance* emitter = ModuleOf<SoundEventEmitterInstance>(agent);
    SoundEventName<0> event;
    event.mEventGuid = Symbol("{sm-forward-guid}");
    SetKey(agent, "Sound Event Emitter - Event Name", event);
    SetKey(agent, "Speed", 3.0f);
    SetKey(agent, "Label", String("not a float"));
    // The class set's float keys are forwarded too, but the agent's own value hides the class set's.
    PropertySet* classSet = scenetest::MakeClassSet("sound_modules_SmForward.prop").GetObject();
    ASSERT_NE(classSet, nullptr);
    classSet->SetKeyValue(Symbol("Speed"), 9.0f);
    classSet->SetKeyValue(Symbol("Wind"), 1.5f);
    SetKey(agent, "Sound Event Emitter - Play", true);
    Step(impl);
    ASSERT_EQ(emitter->GetPlaying().size(), 1u);
    const Ptr<PlaybackController> controller = emitter->GetPlaying()[0].mpController;
    ChannelPlayback* playback = PlaybackOf(impl, emitter->GetPlaying()[0]);
    ASSERT_NE(playback, nullptr);
    const std::map<Symbol, float>& parameters = playback->mEventParameterValues;
    ASSERT_EQ(parameters.count(Symbol("Speed")), 1u);
    EXPECT_EQ(parameters.at(Symbol("Speed")), 3.0f);
    ASSERT_EQ(parameters.count(Symbol("Wind")), 1u);
    EXPECT_EQ(parameters.at(Symbol("Wind")), 1.5f);
    for (const char* never : {"Sound Event Emitter - Volume", "Sound Event Emitter - Min Distance (Legacy)",
                              "Sound Event Emitter - Max Distance (Legacy)", "Label"})
        EXPECT_EQ(parameters.count(Symbol(never)), 0u) << never;

    SetKey(agent, "Speed", 4.5f);
    EXPECT_EQ(emitter->GetDirtyLevel(), 1);
    Step(impl);
    EXPECT_EQ(parameters.at(Symbol("Speed")), 4.5f);
    EXPECT_EQ(emitter->GetPlaying()[0].mpController.Get(), controller.Get());
    // A float key the agent gains later is picked up at the next parameter pass.
    SetKey(agent, "Rain", 0.75f);
    SetKey(agent, "Sound Event Emitter - Volume", 0.5f);
    Step(impl);
    ASSERT_EQ(parameters.count(Symbol("Rain")), 1u);
    EXPECT_EQ(parameters.at(Symbol("Rain")), 0.75f);
    EXPECT_EQ(parameters.count(Symbol("Sound Event Emitter - Volume")), 0u);
    // One callback per forwarded key, however many passes ran.
    const PropertySet::KeyCallbacks* speed = agent->GetAgentProps()->FindKeyCallbacks(Symbol("Speed"));
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->mCallbacks.Count(), 1);
}
// Between two passes the agent's sets change in every way the forwarded keys depend on: a key the
// agent drops shows its parent's value, a key turned float joins, a float key turned into another
// type is no longer sent, a parent added brings its float keys, and a parent's value changes.
TEST_F(SoundPlaybackModulesTest, AnEmitterFollowsTheKeysItsSetsGainAndLoseThreaded)
{
    SoundSystem::Implementation& impl = StartSound();
    Agent* agent = AddModuleAgent("SmFollow", ModuleId::SoundEventEmitter);
    ASSERT_NE(agent, nullptr);
    SoundEventEmitterInstance* emitter = ModuleOf<SoundEventEmitterInstance>(agent);
    PropertySet* props = agent->GetAgentProps();
    PropertySet* classSet = scenetest::MakeClassSet("sound_modules_SmFollow.prop").GetObject();
    ASSERT_NE(classSet, nullptr);
    classSet->SetKeyValue(Symbol("Speed"), 9.0f);
    SoundEventName<0> event;
    event.mEventGuid = Symbol("{sm-follow-guid}");
    SetKey(agent, "Sound Event Emitter - Event Name", event);
    SetKey(agent, "Speed", 3.0f);
    SetKey(agent, "Label", String("not a float"));
    SetKey(agent, "Gust", 2.0f);
    SetKey(agent, "Sound Event Emitter - Play", true);
    Step(impl);
    ASSERT_EQ(emitter->GetPlaying().size(), 1u);
    ChannelPlayback* playback = PlaybackOf(impl, emitter->GetPlaying()[0]);
    ASSERT_NE(playback, nullptr);
    std::map<Symbol, float>& parameters = playback->mEventParameterValues;
    EXPECT_EQ(parameters.at(Symbol("Speed")), 3.0f);
    EXPECT_EQ(parameters.count(Symbol("Label")), 0u);

    // A pass with nothing changed sends the same values again.
    parameters[Symbol("Speed")] = -1.0f;
    emitter->OnParametersChanged();
    Step(impl);
    EXPECT_EQ(parameters.at(Symbol("Speed")), 3.0f);

    ASSERT_TRUE(props->RemoveKey(Symbol("Speed")));
    SetKey(agent, "Label", 6.0f);
    SetKey(agent, "Gust", String("calm"));
    parameters[Symbol("Gust")] = -1.0f;
    emitter->OnParametersChanged();
    Step(impl);
    EXPECT_EQ(parameters.at(Symbol("Speed")), 9.0f);
    ASSERT_EQ(parameters.count(Symbol("Label")), 1u);
    EXPECT_EQ(parameters.at(Symbol("Label")), 6.0f);
    EXPECT_EQ(parameters.at(Symbol("Gust")), -1.0f);
    // The key turned float has its callback: a change of it alone brings the next pass.
    SetKey(agent, "Label", 7.0f);
    EXPECT_EQ(emitter->GetDirtyLevel(), 1);
    Step(impl);
    EXPECT_EQ(parameters.at(Symbol("Label")), 7.0f);

    Handle<PropertySet> extra = scenetest::MakeClassSet("sound_modules_SmFollowExtra.prop");
    ASSERT_NE(extra.GetObject(), nullptr);
    extra.GetObject()->ClearParents(0);
    extra.GetObject()->SetKeyValue(Symbol("Drizzle"), 0.25f);
    ASSERT_TRUE(props->AddParent(extra, false, true, false, false));
    classSet->SetKeyValue(Symbol("Speed"), 8.0f);
    emitter->OnParametersChanged();
    Step(impl);
    ASSERT_EQ(parameters.count(Symbol("Drizzle")), 1u);
    EXPECT_EQ(parameters.at(Symbol("Drizzle")), 0.25f);
    EXPECT_EQ(parameters.at(Symbol("Speed")), 8.0f);
    for (const char* key : {"Label", "Drizzle"})
    {
        const PropertySet::KeyCallbacks* callbacks = props->FindKeyCallbacks(Symbol(key));
        ASSERT_NE(callbacks, nullptr) << key;
        EXPECT_EQ(callbacks->mCallbacks.Count(), 1) << key;
    }
}
} // namespace
