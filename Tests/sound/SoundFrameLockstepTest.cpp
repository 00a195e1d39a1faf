// Frame lockstep: in lockstep the frame that sends a sound's start returns only once the audio thread
// has gone over the frame's batch and the channel no longer opens its sound.

#include "LowLevelChannelTestSupport.h"
#include "SoundChannelTestSupport.h"

#include "sound/SoundFrameLockstep.h"
#include "sound/SoundPlayParameters.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"

namespace
{

class SoundFrameLockstepping : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = std::make_unique<TempFolder>("sound_frame_lockstep");
        std::ofstream(mFolder->mPath / "lockstep_tone.wav", std::ios::binary) << ToneWave(1.0);
        mLocation = std::make_unique<TestFolderLocation>(mFolder->mPath, "<SoundFrameLockstep>");
        SoundSystem::Initialize();
        mpSystem = SoundSystem::Get();
        ASSERT_NE(mpSystem, nullptr);
    }
    void TearDown() override
    {
        SetSoundFrameLockstep(false);
        SoundSystem::Shutdown();
        PlaybackController::FlushDeleted();
        mLocation.reset();
    }

    std::unique_ptr<TempFolder> mFolder;
    std::unique_ptr<TestFolderLocation> mLocation;
    SoundSystem* mpSystem = nullptr;
};

TEST_F(SoundFrameLockstepping, TheFrameThatStartsASoundReturnsWithItsChannelPlayingThreaded)
{
    channeltest::PlayingSound sound("lockstep_tone.wav");
    sound.mhSound.GetHandleObjectInfo()->ResolveLocation();
    ASSERT_TRUE(sound.mhSound.GetLocation());
    SetSoundFrameLockstep(true);
    SoundPlayParameters parameters;
    parameters.mbLoop = true;
    const SoundPlayResult played = SoundSystem::Play(mpSystem, sound.mhSound, parameters);
    ASSERT_GE(played.mChannelId, 0);

    SoundSystem::Update(mpSystem, 1.0f / 30.0f);

    SoundSystem::Implementation& impl = *mpSystem->GetImplementation();
    ASSERT_EQ(impl.mChannels.size(), 1u);
    const auto& audio = impl.mAudioThread;
    EXPECT_GE(audio.mBatchesSettled.load(), impl.mBatchesHandedOver);
    EXPECT_GE(impl.mBatchesHandedOver, 1u);
    EXPECT_FALSE(audio.mbChannelsOpening.load());
    EXPECT_FALSE(impl.mbLockstepUnbound);
}

// Frames with nothing to play: each hands its batch over and returns once the audio thread's pass
// has gone over it, woken by that pass's end; a wake that never came would hold the frame until the
// lockstep gives up.
TEST_F(SoundFrameLockstepping, EveryFrameReturnsWithItsBatchGoneOverThreaded)
{
    SetSoundFrameLockstep(true);
    SoundSystem::Implementation& impl = *mpSystem->GetImplementation();
    const auto& audio = impl.mAudioThread;
    SoundSystem::Update(mpSystem, 1.0f / 30.0f);
    const uint64_t first = impl.mBatchesHandedOver;
    constexpr uint64_t kFrames = 200;
    for (uint64_t frame = 0; frame < kFrames; ++frame)
    {
        SoundSystem::Update(mpSystem, 1.0f / 30.0f);
        ASSERT_GE(audio.mBatchesSettled.load(), impl.mBatchesHandedOver) << frame;
        ASSERT_FALSE(impl.mbLockstepUnbound) << frame;
    }
    EXPECT_EQ(impl.mBatchesHandedOver, first + kFrames);
    EXPECT_FALSE(audio.mbPassAwaited.load());
}

} // namespace
