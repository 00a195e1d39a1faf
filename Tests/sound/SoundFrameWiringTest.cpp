#include "SoundChannelTestSupport.h"
#include "SoundFrameStepSupport.h"

#include "sound/SoundSceneHooks.h"
#include "sound/SoundSystemImplementation.h"

#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using SoundSystemInternal::MainThread::ChannelState;

void OnReplyCreateBus(void* owner, const uint8_t* payload);

namespace
{

// The main-thread half alone with the scene it is given: the frame's own steps run on its real
// path, the test takes the command batches.
class SoundFrameWiring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundSceneLayerHooks& hooks = GetSoundSceneHooks().scene;
        mSaved = hooks;
        hooks.bottomScene = [] { return framestep::TestScene(); };
        hooks.getListenerPlacement = [](Scene* scene, Vector3& position, Quaternion& orientation) {
            if (scene != framestep::TestScene())
                return false;
            position = Vector3(1.0f, 2.0f, 3.0f);
            orientation = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
            return true;
        };
    }
    void TearDown() override { GetSoundSceneHooks().scene = mSaved; }

    std::vector<std::string> TakeNames()
    {
        MessageBuffer* batch = mImpl.mpCommandQueue->TakePublished();
        return batch != nullptr ? channeltest::Names(channeltest::Decode(*batch)) : std::vector<std::string>();
    }
    SoundSystemInternal::MainThread::Bus& AddBus(const char* name, int32_t kind)
    {
        uint8_t payload[56] = {};
        std::memcpy(payload, name, std::strlen(name));
        std::memcpy(payload + 48, &kind, 4);
        OnReplyCreateBus(&mImpl, payload);
        return mImpl.mBuses[Symbol(name)];
    }

    SoundSceneLayerHooks mSaved;
    SoundSystem::Implementation mImpl;
};

TEST_F(SoundFrameWiring, TheBankMapListenerBusAndVolumeStepsRunFromTheBottomSceneBeforeTheChannels)
{
    SoundSystemInternal::MainThread::Bus& music = AddBus("music_wiring", 1);
    music.SetVolume(0.5f);
    channeltest::PlayingSound sound;
    mImpl.CreateChannelForPlayback(sound.mpPlayback.Get());
    mImpl.mbResourcesChanged = true; // the bank maps are scanned again (and find none)
    mImpl.Update();
    EXPECT_FALSE(mImpl.mbResourcesChanged);
    const std::vector<std::string> names = TakeNames();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names.front(), "Heartbeat");
    EXPECT_EQ(names.back(), "PlaySoundData");
    const auto position = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(position("UpdateListener"), position("ChangeBusParameter"));
    EXPECT_LT(position("ChangeBusParameter"), static_cast<ptrdiff_t>(names.size()) - 1);
    EXPECT_EQ(music.mDirty, 0u);

    // In event mode the bus parameters wait; the listener, unmoved, posts nothing.
    mImpl.mbEventMode = true;
    music.SetVolume(0.25f);
    mImpl.Update();
    const std::vector<std::string> eventMode = TakeNames();
    EXPECT_EQ(std::count(eventMode.begin(), eventMode.end(), "ChangeBusParameter"), 0);
    EXPECT_EQ(std::count(eventMode.begin(), eventMode.end(), "UpdateListener"), 0);
    EXPECT_NE(music.mDirty, 0u);
}

TEST_F(SoundFrameWiring, AListenerMessageThatDoesNotFitHoldsBackEveryChannelChangeAfterIt)
{
    channeltest::PlayingSound sound;
    mImpl.CreateChannelForPlayback(sound.mpPlayback.Get());
    GetSoundSceneHooks().scene.bottomScene = [] { return static_cast<Scene*>(nullptr); };
    mImpl.Update();
    TakeNames();
    GetSoundSceneHooks().scene.bottomScene = [] { return framestep::TestScene(); };

    // Room for the heartbeat and a channel parameter (12 bytes), not for the listener's 48.
    MessageBuffer& buffer = *mImpl.mpCommandQueue->GetWriteBuffer();
    const uint64_t room = 16 + (16 + 12) + 8;
    std::vector<uint8_t> filler(buffer.mCapacity - buffer.mSize - room - 16);
    ASSERT_TRUE(buffer.Post(Symbol("Filler"), filler.data(), filler.size()));
    sound.mpPlayback->mVolume = 0.5f;
    ConsoleCapture console;
    mImpl.Update();
    EXPECT_EQ(TakeNames(), (std::vector<std::string>{"Filler", "Heartbeat"}));
    EXPECT_EQ(console.TextsOf("Sound").size(), 1u);
    EXPECT_NE(mImpl.mChannels.at(0).mDirty & ChannelState::eDirty_Volume, 0u);

    mImpl.Update();
    EXPECT_EQ(TakeNames(), (std::vector<std::string>{"Heartbeat", "UpdateListener", "param 2"}));
    EXPECT_EQ(mImpl.mChannels.at(0).mDirty, 0u);
    EXPECT_EQ(console.TextsOf("Sound").size(), 1u);
}

} // namespace
