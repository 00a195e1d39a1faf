// The user-control step: which "AdjustUserControlVolume" and "OverrideMuteUserControlBus" messages
// a frame sends, from the player's settings, the modes and the scene's factors.

#include "SoundFrameStepSupport.h"

#include "sound/SoundSceneAudioVolumes.h"
#include "sound/SoundUserVolumes.h"

#include <map>

namespace
{
using framestep::PostedMessage;

UserControlPreferences gUserControlTestPreferences;

// What the test's scene agent holds.
std::map<Symbol, float> gUserControlSceneKeys;

class UserControlStep : public framestep::FrameStepTest
{
protected:
    void SetUp() override
    {
        FrameStepTest::SetUp();
        gUserControlTestPreferences = UserControlPreferences();
        gUserControlSceneKeys.clear();
        SetUserControlPreferenceQuery([](UserControlPreferences& out) { out = gUserControlTestPreferences; });
        GetSoundSceneHooks().scene.getSceneAgentFloat = [](Scene*, Symbol key, float& value) {
            auto it = gUserControlSceneKeys.find(key);
            if (it == gUserControlSceneKeys.end())
                return false;
            value = it->second;
            return true;
        };
        for (int32_t bus = 0; bus < static_cast<int32_t>(SceneAudioBus::Count); ++bus)
            SetSceneAudioVolume(static_cast<SceneAudioBus>(bus), 1.0f);
    }
    void TearDown() override
    {
        SetUserControlPreferenceQuery(nullptr);
        for (int32_t bus = 0; bus < static_cast<int32_t>(SceneAudioBus::Count); ++bus)
            SetSceneAudioVolume(static_cast<SceneAudioBus>(bus), 1.0f);
        FrameStepTest::TearDown();
    }
    void AddUserControlBuses()
    {
        const char* names[] = {"master", "music", "voice", "ambient", "sfx"};
        for (int32_t kind = 0; kind < kUserControlKindCount; ++kind)
            AddBus(names[kind], kind);
    }
    // One frame's step; the volumes it sent by kind, and the voice mutes (-1: none).
    std::map<int32_t, float> Step(int32_t* mute = nullptr, bool withScene = true)
    {
        SoundCommandPosting posting = Frame();
        UpdateUserControlVolumes(*mpImpl, withScene ? framestep::TestScene() : nullptr, posting);
        std::map<int32_t, float> volumes;
        if (mute != nullptr)
            *mute = -1;
        for (const PostedMessage& message : Taken())
        {
            if (message.mId == Symbol("AdjustUserControlVolume"))
            {
                EXPECT_EQ(message.mPayload.size(), 8u);
                EXPECT_EQ(volumes.count(message.Field<int32_t>(0)), 0u);
                volumes[message.Field<int32_t>(0)] = message.Field<float>(4);
                continue;
            }
            EXPECT_EQ(message.mId, Symbol("OverrideMuteUserControlBus"));
            EXPECT_EQ(message.Field<uint32_t>(0), 2u);
            EXPECT_NE(mute, nullptr);
            if (mute != nullptr)
                *mute = message.Field<uint8_t>(4);
        }
        return volumes;
    }
};

TEST_F(UserControlStep, TheMasterIsMixTimesVolumeTimesTheSceneInNormalModeAndTheVolumeAloneOtherwise)
{
    AddUserControlBuses();
    EXPECT_TRUE(Step().empty()); // everything at 1: nothing to send
    gUserControlTestPreferences.mVolume[0] = 0.5f;
    gUserControlTestPreferences.mMix[0] = 0.8f;
    gUserControlTestPreferences.mVolume[1] = 0.25f;
    gUserControlTestPreferences.mMix[1] = 0.5f;
    gUserControlTestPreferences.mVolume[4] = 0.5f;
    const struct
    {
        bool mixer;
        bool event;
        std::map<int32_t, float> sent;
    } cases[] = {
        {false, false, {{0, 0.4f}, {1, 0.125f}, {4, 0.5f}}},
        {true, false, {{0, 0.5f}, {1, 0.25f}, {4, 1.0f}}},
        {false, false, {{0, 0.4f}, {1, 0.125f}, {4, 0.5f}}},
        {false, true, {{0, 0.5f}, {1, 0.25f}, {4, 1.0f}}},
        {false, true, {}},
    };
    for (const auto& c : cases)
    {
        mpImpl->mbMixerMode = c.mixer;
        mpImpl->mbEventMode = c.event;
        const std::map<int32_t, float> sent = Step();
        ASSERT_EQ(sent.size(), c.sent.size()) << c.mixer << c.event;
        for (const auto& [kind, volume] : c.sent)
            EXPECT_FLOAT_EQ(sent.at(kind), volume) << kind;
    }
}

TEST_F(UserControlStep, SceneFactorsAreReadEachFrameKeptAndANegativeOneCountsZero)
{
    AddUserControlBuses();
    gUserControlSceneKeys[Symbol("Scene Audio: Music")] = 0.5f;
    gUserControlSceneKeys[Symbol("Scene Audio: Master")] = 0.25f; // the master is never read this way
    std::map<int32_t, float> sent = Step();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.at(1), 0.5f);
    // The scene is gone: the factor found last stays.
    EXPECT_TRUE(Step(nullptr, false).empty());
    EXPECT_EQ(GetSceneAudioVolume(SceneAudioBus::Music), 0.5f);

    // A negative factor, read or set by the scene key, counts 0.
    gUserControlSceneKeys[Symbol("Scene Audio: SFX")] = -1.0f;
    SetSceneAudioVolume(SceneAudioBus::Master, -1.0f);
    sent = Step();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.at(0), 0.0f);
    EXPECT_EQ(sent.at(4), 0.0f);
}

TEST_F(UserControlStep, AVolumeMovedByTheEpsilonIsNotSentAndTwiceItIs)
{
    AddUserControlBuses();
    const struct
    {
        float volume;
        bool sent;
    } cases[] = {{1.000001f, false}, {1.000002f, true}, {1.000002f, false}, {0.5f, true}, {0.500001f, false}};
    for (const auto& c : cases)
    {
        gUserControlTestPreferences.mVolume[3] = c.volume;
        const std::map<int32_t, float> sent = Step();
        EXPECT_EQ(sent.count(3), c.sent ? 1u : 0u) << c.volume;
    }
}

TEST_F(UserControlStep, MuteVoicesIsSentOncePerChangeAndOnlyWithAVoiceBus)
{
    int32_t mute = -1;
    gUserControlTestPreferences.mbMuteVoices = true;
    AddBus("master", 0);
    Step(&mute);
    EXPECT_EQ(mute, -1); // no voice bus
    AddBus("voice", 2);
    const struct
    {
        bool muted;
        int32_t sent;
    } cases[] = {{true, 1}, {true, -1}, {false, 0}, {false, -1}, {true, 1}};
    for (const auto& c : cases)
    {
        gUserControlTestPreferences.mbMuteVoices = c.muted;
        Step(&mute);
        EXPECT_EQ(mute, c.sent) << c.muted;
    }
}

TEST_F(UserControlStep, AVolumeThatDoesNotFitGoesWithALaterFrame)
{
    AddUserControlBuses();
    gUserControlTestPreferences.mVolume[0] = 0.5f;
    gUserControlTestPreferences.mVolume[2] = 0.75f;
    gUserControlTestPreferences.mbMuteVoices = true;
    SetCapacity(24 + 16); // room for one volume message only
    int32_t mute = -1;
    std::map<int32_t, float> sent = Step(&mute);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.count(0), 1u);
    EXPECT_EQ(mute, -1);
    SetCapacity(4096);
    sent = Step(&mute);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.at(2), 0.75f);
    EXPECT_EQ(mute, 1);
    EXPECT_TRUE(Step(&mute).empty());
}

} // namespace
