#include "AudioThreadTestSupport.h"

#include "fmod/FmodLowLevel.h"
#include "fmod/FmodStudio.h"
#include "sound/AudioBusSetUp.h"
#include "sound/AudioEventSystemBus.h"
#include "sound/AudioLowLevelBus.h"
#include "sound/SoundBusDescription.h"

#include <cmath>

namespace
{

using SoundSystemInternal::AudioThread::LowLevelBus;

struct BusParameterPayload
{
    uint64_t bus;
    int32_t parameter;
    float value;
};
static_assert(sizeof(BusParameterPayload) == 16);

class AudioThreadMessages : public SteppedAudioThread
{
protected:
    void ChangeBusParameter(const char* bus, int32_t parameter, float value)
    {
        const BusParameterPayload payload{Symbol(bus).GetCRC(), parameter, value};
        PostAndPass(false, "ChangeBusParameter", &payload, sizeof(payload));
    }

    float Cutoff(FMOD::DSP* dsp)
    {
        float value = -1.0f;
        EXPECT_NE(dsp, nullptr);
        if (dsp != nullptr)
            dsp->getParameterFloat(0, &value, nullptr, 0);
        return value;
    }

    // A tree with filters: sfx (low-pass 8000 Hz, high-pass 400 Hz) holding "music" and "footsteps".
    void BeginWithFilters()
    {
        SoundBusSystem::BusDescription& sfx = mHolder.masterBus.children[String("sfx")];
        sfx.bEnableLowPass = true;
        sfx.fLowPassFrequencyCutoff = 8000.0f;
        sfx.bEnableHighPass = true;
        sfx.fHighPassFrequencyCutoff = 400.0f;
        sfx.children[String("music")];
        sfx.children[String("footsteps")].children[String("gravel")];
        mState.mpBusHolder = &mHolder;
        ASSERT_TRUE(Begin());
    }

    SoundBusSystem::BusHolder mHolder;
};

TEST_F(AudioThreadMessages, ReverbScaleZeroesTheSubtreeThenRestoresTheScaleChain)
{
    BeginWithFilters();
    ChangeBusParameter("master", 2, 0.8f);
    ChangeBusParameter("sfx", 2, 0.0f);
    EXPECT_TRUE(mState.mbBusReverbChanged == false); // cleared after the pass
    for (const char* name : {"sfx", "music", "footsteps", "gravel"})
        EXPECT_EQ(BusNamed<LowLevelBus>(name).mEffectiveReverbScale, 0.0f) << name;
    EXPECT_FLOAT_EQ(BusNamed<LowLevelBus>("master").mEffectiveReverbScale, 0.8f);

    ChangeBusParameter("sfx", 2, 0.5f);
    const float chain = BusNamed<LowLevelBus>("sfx").GetReverbScaleChain();
    EXPECT_FLOAT_EQ(chain, 0.4f);
    for (const char* name : {"sfx", "music", "footsteps", "gravel"})
        EXPECT_FLOAT_EQ(BusNamed<LowLevelBus>(name).mEffectiveReverbScale, chain) << name;

    // From a non-zero scale the subtree scales by the ratio.
    ChangeBusParameter("sfx", 2, 1.0f);
    EXPECT_FLOAT_EQ(BusNamed<LowLevelBus>("gravel").mEffectiveReverbScale, 0.8f);
    EXPECT_FLOAT_EQ(BusNamed<LowLevelBus>("gravel").GetReverbLevel(), 0.8f);
}

TEST_F(AudioThreadMessages, FilterAmountsSetTheCutoffs)
{
    BeginWithFilters();
    LowLevelBus& sfx = BusNamed<LowLevelBus>("sfx");
    EXPECT_EQ(Cutoff(sfx.mpLowPass), 8000.0f);
    EXPECT_EQ(Cutoff(sfx.mpHighPass), 400.0f);
    struct Case
    {
        int32_t parameter;
        float amount;
        bool lowPass;
        float cutoff;
    };
    const Case cases[] = {{4, 0.0f, false, 22000.0f},
                          {4, 1.0f, false, 400.0f},
                          {4, 0.5f, false, 11200.0f},
                          {3, 0.0f, true, 0.0f},
                          {3, 0.25f, true, 2000.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.amount);
        ChangeBusParameter("sfx", c.parameter, c.amount);
        EXPECT_FLOAT_EQ(Cutoff(c.lowPass ? sfx.mpLowPass : sfx.mpHighPass), c.cutoff);
    }
    // A bus without filters only keeps the amounts; unknown buses and parameters change nothing.
    ChangeBusParameter("music", 3, 0.5f);
    EXPECT_EQ(BusNamed<LowLevelBus>("music").mLowPassAmount, 0.5f);
    ChangeBusParameter("nowhere", 1, 0.5f);
    ChangeBusParameter("sfx", 9, 0.5f);
    ChangeBusParameter("sfx", 1, 0.25f);
    EXPECT_FLOAT_EQ(sfx.GetVolume(), 0.25f);
}

TEST_F(AudioThreadMessages, UserControlsMuteAndPauseReachTheirBuses)
{
    ASSERT_TRUE(Begin());
    struct Volume
    {
        uint32_t control;
        float volume;
    };
    for (uint32_t control = 0; control < 5; ++control)
    {
        const Volume payload{control, 0.1f * static_cast<float>(control + 1)};
        PostAndPass(false, "AdjustUserControlVolume", &payload, sizeof(payload));
        float volume = 0.0f;
        static_cast<LowLevelBus*>(mState.mUserControlBuses[control])->mpUserGroup->getVolume(&volume);
        EXPECT_FLOAT_EQ(volume, payload.volume) << control;
    }
    const uint8_t mute[8] = {3, 0, 0, 0, 1};
    PostAndPass(false, "OverrideMuteUserControlBus", mute, sizeof(mute));
    bool muted = false;
    static_cast<LowLevelBus*>(mState.mUserControlBuses[3])->mpMainGroup->getMute(&muted);
    EXPECT_TRUE(muted);

    const uint8_t on = 1;
    PostAndPass(true, "MuteSystem", &on, 1);
    auto* master = static_cast<LowLevelBus*>(mState.mUserControlBuses[0]);
    master->mpMainGroup->getMute(&muted);
    EXPECT_TRUE(muted);
    EXPECT_EQ(master->mbSystemMute, 1);

    PostAndPass(true, "PauseSystem", &on, 1);
    bool paused = false;
    master->mpMainGroup->getPaused(&paused);
    fmodstandin::LowLevelObservation seen;
    ASSERT_TRUE(fmodstandin::ObserveLowLevelSystem(mState.mpLowLevel, seen));
    EXPECT_TRUE(paused);
    EXPECT_TRUE(seen.mixerSuspended);
    EXPECT_TRUE(mState.mbMixerSuspended);
    const uint8_t off = 0;
    PostAndPass(true, "PauseSystem", &off, 1);
    ASSERT_TRUE(fmodstandin::ObserveLowLevelSystem(mState.mpLowLevel, seen));
    EXPECT_FALSE(seen.mixerSuspended);
}

TEST_F(AudioThreadMessages, DescribedLayoutsKeepTheirLowerUserControlVolumes)
{
    mState.mpBusHolder = &mHolder;
    ASSERT_TRUE(Begin());
    struct Volume
    {
        uint32_t control;
        float volume;
    };
    const Volume ambient{3, 0.5f};
    PostAndPass(false, "AdjustUserControlVolume", &ambient, sizeof(ambient));
    float volume = 0.0f;
    static_cast<LowLevelBus*>(mState.mUserControlBuses[3])->mpUserGroup->getVolume(&volume);
    EXPECT_EQ(volume, 1.0f);
    const Volume music{1, 0.5f};
    PostAndPass(false, "AdjustUserControlVolume", &music, sizeof(music));
    static_cast<LowLevelBus*>(mState.mUserControlBuses[1])->mpUserGroup->getVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
    const uint8_t mute[8] = {3, 0, 0, 0, 1};
    PostAndPass(false, "OverrideMuteUserControlBus", mute, sizeof(mute));
    EXPECT_EQ(mState.mUserControlBuses[3]->mbUserMute, 1);
}

TEST_F(AudioThreadMessages, ChangeReverbRampsFromOffToTheTargetOverHalfASecond)
{
    ASSERT_TRUE(Begin());
    SoundReverbDefinition target = SoundReverbDefinition::FromPreset(6);
    PostAndPass(false, "ChangeReverb", &target, sizeof(target));
    fmodstandin::LowLevelObservation seen;
    ASSERT_TRUE(fmodstandin::ObserveLowLevelSystem(mState.mpLowLevel, seen));
    const int32_t before = seen.reverbSetCount;
    double elapsed = 0.0;
    int passes = 0;
    while (mState.mReverbBlend < 1.0f && passes < 100)
    {
        AdvanceAudioTestClock(0.08); // more than a step: each pass moves the blend by at most 0.1
        elapsed += 0.08;
        const float blendBefore = mState.mReverbBlend;
        mState.mWakeEvent.Set();
        SoundSystemInternal::AudioThread::RunAudioThreadPass(mState);
        EXPECT_LE(mState.mReverbBlend - blendBefore, 0.1f + 1e-6f);
        ++passes;
    }
    ASSERT_TRUE(fmodstandin::ObserveLowLevelSystem(mState.mpLowLevel, seen));
    EXPECT_GE(seen.reverbSetCount - before, 10);
    EXPECT_GE(elapsed, 0.5);
    FMOD_REVERB_PROPERTIES last;
    ASSERT_EQ(mState.mpLowLevel->getReverbProperties(0, &last), FMOD_OK);
    const FMOD_REVERB_PROPERTIES expected = target.ToFmodReverb();
    EXPECT_FLOAT_EQ(last.DecayTime, expected.DecayTime);
    EXPECT_FLOAT_EQ(last.WetLevel, expected.WetLevel);
    EXPECT_FLOAT_EQ(last.HighCut, expected.HighCut);

    // A second change ramps from "Off" again, not from where the first ended.
    SoundReverbDefinition second = SoundReverbDefinition::FromPreset(11);
    PostAndPass(false, "ChangeReverb", &second, sizeof(second));
    AdvanceAudioTestClock(0.05);
    mState.mWakeEvent.Set();
    SoundSystemInternal::AudioThread::RunAudioThreadPass(mState);
    EXPECT_TRUE(mState.mReverbFrom == SoundReverbDefinition::FromPreset(0));
    EXPECT_FLOAT_EQ(
        mState.mReverbCurrent.mfDecayTime,
        SoundReverbDefinition::Lerp(SoundReverbDefinition::FromPreset(0), second, mState.mReverbBlend).mfDecayTime);
}

TEST_F(AudioThreadMessages, RoundTripsAnswerFromTheCatalogue)
{
    StudioTestProject project({"bus:/", "bus:/SFX"});
    ASSERT_TRUE(Begin(project.Location(), project.Location()));
    const Symbol theme(SoundSystemInternal::AudioThread::FormatGuidText(StudioTestProject::Guid(1)));
    const Symbol line(SoundSystemInternal::AudioThread::FormatGuidText(StudioTestProject::Guid(3)));
    struct LengthCase
    {
        Symbol key;
        float seconds;
    };
    const LengthCase lengths[] = {{theme, 2.5f}, {line, 1.2f}, {Symbol("unknown"), 0.0f}};
    for (const LengthCase& c : lengths)
    {
        const uint64_t key = c.key.GetCRC();
        EXPECT_FLOAT_EQ(AskAndPass<float>("SoundEventLength", &key, 8, -1.0f), c.seconds);
    }
    const uint64_t path = Symbol("/Music/Theme").GetCRC();
    EXPECT_EQ(AskAndPass<Symbol>("SoundEventGuidFromDisplayName", &path, 8, Symbol("x")), theme);
    const uint64_t busPath = Symbol("/SFX").GetCRC();
    EXPECT_EQ(AskAndPass<Symbol>("SoundEventGuidFromDisplayName", &busPath, 8, Symbol("x")),
              SoundSystemInternal::AudioThread::BusKeyFromPath(mState, Symbol("/SFX")));
    const uint64_t nothing = Symbol("/Nothing").GetCRC();
    EXPECT_EQ(AskAndPass<Symbol>("SoundEventGuidFromDisplayName", &nothing, 8, Symbol("x")), Symbol());
}

TEST_F(AudioThreadMessages, TemporaryShutdownReleasesFmodAndRestartBringsItBack)
{
    StudioTestProject project({"bus:/", "bus:/Music"});
    ASSERT_TRUE(Begin(project.Location(), project.Location()));
    struct Volume
    {
        uint32_t control;
        float volume;
    };
    const Volume music{1, 0.25f};
    PostAndPass(false, "AdjustUserControlVolume", &music, sizeof(music));

    EXPECT_TRUE(AskAndPass<bool>("ShutdownTemporarily", nullptr, 0, false));
    EXPECT_TRUE(mState.mbShutDownTemporarily);
    EXPECT_EQ(mState.mpStudio, nullptr);
    EXPECT_EQ(fmodstandin::StudioSystemCount(), 0);
    // Messages while shut down find nothing to act on.
    const uint8_t on = 1;
    PostAndPass(true, "MuteSystem", &on, 1);
    PostAndPass(false, "AdjustUserControlVolume", &music, sizeof(music));

    EXPECT_TRUE(AskAndPass<bool>("RestartFromTemporaryShutdown", nullptr, 0, false));
    EXPECT_FALSE(mState.mbShutDownTemporarily);
    ASSERT_NE(mState.mpStudio, nullptr);
    EXPECT_NE(mState.mpMasterBank, nullptr);
    auto* musicBus = static_cast<SoundSystemInternal::AudioThread::EventSystemBus*>(mState.mUserControlBuses[1]);
    ASSERT_NE(musicBus, nullptr);
    float fader = 0.0f;
    ASSERT_EQ(musicBus->mpStudioBus->getFaderLevel(&fader), FMOD_OK);
    EXPECT_EQ(fader, 0.25f); // the stored user volume is applied again
    EXPECT_EQ(mState.mBuses.size(), 2u);
}

TEST_F(AudioThreadMessages, ARestartWhoseFmodFailsStaysShutDown)
{
    ASSERT_TRUE(Begin());
    EXPECT_TRUE(AskAndPass<bool>("ShutdownTemporarily", nullptr, 0, false));
    fmodstandin::InjectFailure("Studio::System::initialize", FMOD_ERR_INITIALIZATION);
    EXPECT_TRUE(AskAndPass<bool>("RestartFromTemporaryShutdown", nullptr, 0, false));
    EXPECT_TRUE(mState.mbShutDownTemporarily);
    EXPECT_EQ(mState.mpStudio, nullptr);
    EXPECT_TRUE(mState.mBuses.empty());
    const uint8_t on = 1;
    PostAndPass(true, "PauseSystem", &on, 1);
    PostAndPass(false, "Heartbeat", nullptr, 0);
    const uint64_t key = Symbol("x").GetCRC();
    EXPECT_EQ(AskAndPass<float>("SoundEventLength", &key, 8, -1.0f), 0.0f);
    fmodstandin::ClearInjectedFailures();
    EXPECT_TRUE(AskAndPass<bool>("RestartFromTemporaryShutdown", nullptr, 0, false));
    EXPECT_FALSE(mState.mbShutDownTemporarily);
    EXPECT_EQ(mState.mBuses.size(), 5u);
}

TEST_F(AudioThreadMessages, ListenerAndHeartbeatAreRecorded)
{
    ASSERT_TRUE(Begin());
    uint8_t payload[48] = {};
    const Vector3 position(1.0f, 2.0f, 3.0f);
    const Quaternion orientation; // identity
    const Vector3 origin(0.0f, 0.0f, 10.0f);
    std::memcpy(payload, &position, 12);
    std::memcpy(payload + 16, &orientation, 16);
    payload[32] = 1;
    std::memcpy(payload + 36, &origin, 12);
    PostAndPass(false, "UpdateListener", payload, sizeof(payload));
    FMOD_3D_ATTRIBUTES attributes;
    ASSERT_EQ(mState.mpStudio->getListenerAttributes(0, &attributes), FMOD_OK);
    EXPECT_EQ(attributes.position.z, 3.0f);
    EXPECT_EQ(attributes.forward.z, 1.0f);
    EXPECT_EQ(attributes.up.y, 1.0f);
    EXPECT_TRUE(mState.mbUsesPlayerOrigin);

    // A sound keeps its direction from the listener and takes its distance from the player.
    const Vector3 placed = SoundSystemInternal::AudioThread::PlaceRelativeToListener(mState, Vector3(1, 2, 8), false);
    EXPECT_FLOAT_EQ(placed.z, 3.0f + 3.0f); // |(0,0,10) - (1,2,8)| = 3
    EXPECT_FLOAT_EQ(placed.x, 1.0f);
    const Vector3 kept = SoundSystemInternal::AudioThread::PlaceRelativeToListener(mState, Vector3(1, 2, 8), true);
    EXPECT_EQ(kept.z, 8.0f);

    AdvanceAudioTestClock(1.0);
    PostAndPass(false, "Heartbeat", nullptr, 0);
    EXPECT_EQ(mState.mLastHeartbeat, gAudioTestTicks.load());
}

// The pass fades the buses the map holds now: those built again after a temporary shutdown (as
// many as before, under the same names), and one added to the map after the pass had listed it.
TEST_F(AudioThreadMessages, ThePassFadesTheBusesTheMapHoldsNow)
{
    ASSERT_TRUE(Begin());
    EXPECT_TRUE(AskAndPass<bool>("ShutdownTemporarily", nullptr, 0, false));
    EXPECT_TRUE(AskAndPass<bool>("RestartFromTemporaryShutdown", nullptr, 0, false));
    ASSERT_EQ(mState.mBuses.size(), 5u);
    const Ptr<LowLevelBus> extra = SoundSystemInternal::AudioThread::FindOrCreateLowLevelBus(mState, "extra", -1);
    ASSERT_TRUE(extra);

    Ptr<SoundSystemInternal::AudioThread::SnapshotDefinition> definition(
        new SoundSystemInternal::AudioThread::SnapshotDefinition);
    definition->mLevels[Symbol("music")] = -6.0f;
    definition->mLevels[Symbol("extra")] = -12.0f;
    definition->mFadeTime = 1.0f;
    mState.mSnapshotMix.StartSnapshot(definition, 1.0f);
    PostAndPass(false, "Heartbeat", nullptr, 0);
    AdvanceAudioTestClock(0.5);
    PostAndPass(false, "Heartbeat", nullptr, 0);
    auto* music = static_cast<LowLevelBus*>(mState.mBuses.at(Symbol("music")).Get());
    EXPECT_FLOAT_EQ(music->mSnapshotLevel, -3.0f);
    EXPECT_FLOAT_EQ(extra->mSnapshotLevel, -6.0f);
    AdvanceAudioTestClock(1.0);
    PostAndPass(false, "Heartbeat", nullptr, 0);
    EXPECT_EQ(music->mSnapshotLevel, -6.0f);
    EXPECT_EQ(extra->mSnapshotLevel, -12.0f);
}

} // namespace
