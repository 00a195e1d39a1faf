// The channel parameter record crosses the threads as bytes: what the main thread writes for a
// channel must read back field by field as the audio thread's record.

#include "sound/AudioChannelParameters.h"
#include "sound/SoundChannelState.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using SoundSystemInternal::AudioThread::ChannelParameters;
using SoundSystemInternal::MainThread::ChannelState;

TEST(SoundChannelRecord, TheMainThreadsRecordReadsBackAsTheAudioThreadsParameters)
{
    ChannelState channel;
    channel.mId = 42;
    channel.mDirty = 0x1234;
    channel.mLastSyncTime = 0x0102030405060708;
    channel.mTime = 1.5f;
    channel.mPredictedTime = 1.25f;
    channel.mVolume = 0.5f;
    channel.mPitch = 2.0f;
    channel.mTolerance = 0.75f;
    channel.mbStopRequested = true;
    channel.mbPaused = true;
    channel.mbLooped = true;
    channel.mbMusic = true;
    channel.mbKeepAlive = true;
    channel.mbPositional = true;
    channel.mPosition = Vector3(1.0f, 2.0f, 3.0f);
    channel.mBus = Symbol("record_test_bus");
    channel.mSnapshot = Symbol("record_test.bussnapshot");
    channel.mbSurroundPanning = true;
    channel.mbLowPassEnabled = true;
    channel.mbHighPassEnabled = true;
    channel.mSnapshotIntensity = 0.25f;
    channel.mPan = -0.5f;
    channel.mSurroundDirection = 90.0f;
    channel.mSurroundExtent = 45.0f;
    channel.mLfeSend = 0.125f;
    channel.mReverbWetLevel = 0.375f;
    channel.mMinDistance = 2.5f;
    channel.mMaxDistance = 250.0f;
    channel.mLowPassCutoff = 5000.0f;
    channel.mHighPassCutoff = 80.0f;

    uint8_t record[ChannelState::kParameterRecordSize];
    channel.EncodeParameters(record);
    // As the audio thread's play handlers take it from the payload.
    ChannelParameters read;
    std::memcpy(static_cast<void*>(&read), record, SoundSystemInternal::AudioThread::kChannelParametersSize);

    EXPECT_EQ(read.id, 42);
    EXPECT_EQ(read.dirty, 0x1234u);
    EXPECT_EQ(read.lastSyncTime, 0x0102030405060708u);
    EXPECT_EQ(read.time, 1.5f);
    EXPECT_EQ(read.predictedTime, 1.25f);
    EXPECT_EQ(read.volume, 0.5f);
    EXPECT_EQ(read.pitch, 2.0f);
    EXPECT_EQ(read.tolerance, 0.75f);
    EXPECT_EQ(read.stopRequested, 1);
    EXPECT_EQ(read.paused, 1);
    EXPECT_EQ(read.looped, 1);
    EXPECT_EQ(read.reportPlayed, 1);
    EXPECT_EQ(read.keepAlive, 1);
    EXPECT_EQ(read.positional, 1);
    EXPECT_EQ(read.GetPosition().y, 2.0f);
    EXPECT_EQ(read.GetPosition().z, 3.0f);
    EXPECT_EQ(read.GetBus(), Symbol("record_test_bus"));
    EXPECT_EQ(read.snapshot, Symbol("record_test.bussnapshot").GetCRC());
    EXPECT_EQ(read.panEffect, 1);
    EXPECT_EQ(read.lowPassEnabled, 1);
    EXPECT_EQ(read.highPassEnabled, 1);
    EXPECT_EQ(read.snapshotIntensity, 0.25f);
    EXPECT_EQ(read.pan, -0.5f);
    EXPECT_EQ(read.surroundDirection, 90.0f);
    EXPECT_EQ(read.surroundExtent, 45.0f);
    EXPECT_EQ(read.lfeSend, 0.125f);
    EXPECT_EQ(read.reverbWet, 0.375f);
    EXPECT_EQ(read.minDistance, 2.5f);
    EXPECT_EQ(read.maxDistance, 250.0f);
    EXPECT_EQ(read.lowPassCutoff, 5000.0f);
    EXPECT_EQ(read.highPassCutoff, 80.0f);
}

} // namespace
