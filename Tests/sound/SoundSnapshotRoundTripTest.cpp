// A channel's bus snapshot from the main thread's flush to the audio thread's channel: the flush
// sends a counted copy of the snapshot's values, the handler takes that one reference over, and
// nothing is left counted once the channel is gone.

#include "LowLevelChannelTestSupport.h"

#include "resources/Handle.h"
#include "sound/SoundBusSnapshot.h"
#include "sound/SoundChannelFlush.h"
#include "sound/SoundChannelState.h"
#include "sound/SoundCommandPosting.h"

namespace
{

using SoundSystemInternal::MainThread::ChannelState;

// A bus snapshot resource in the object cache, under the name given, for the test's life.
class CachedBusSnapshot
{
public:
    explicit CachedBusSnapshot(const char* name)
        : mhSnapshot(Handle<SoundBusSnapshot::Snapshot>::HandleFromName(Symbol(name)))
    {
        mValues.mBusVolumes[Symbol("music")] = 0.5f;
        mValues.mfFadeTime = 2.0f;
        mhSnapshot.GetHandleObjectInfo()->SetObject(&mValues);
    }
    ~CachedBusSnapshot()
    {
        HandleObjectInfo* record = mhSnapshot.GetHandleObjectInfo();
        record->AddFlags(HandleObjectInfo::eFlag_ClearedRun);
        record->SetObject(nullptr);
    }
    CachedBusSnapshot(const CachedBusSnapshot&) = delete;
    CachedBusSnapshot& operator=(const CachedBusSnapshot&) = delete;

private:
    SoundBusSnapshot::Snapshot mValues;
    Handle<SoundBusSnapshot::Snapshot> mhSnapshot;
};

TEST_F(LowLevelChannels, AFlushedSnapshotReachesTheChannelWithOneReferenceAndLeavesNoneBehind)
{
    CachedBusSnapshot cached("round_trip.bussnapshot");
    Play(120, "tone.wav", OneShot());
    ASSERT_NE(PassUntilPlaying(120), nullptr);

    ChannelState channel;
    channel.mId = 120;
    channel.mSnapshot = Symbol("round_trip.bussnapshot");
    channel.mSnapshotIntensity = 0.75f;
    channel.mDirty = ChannelState::eDirty_Snapshot;
    SoundCommandPosting posting(mState.mCommandQueue.GetWriteBuffer());
    ASSERT_EQ(FlushChannels(posting, {&channel}, nullptr).mFlushed, 1u);
    Pass();

    LowLevelChannel* played = ChannelOf(120);
    ASSERT_NE(played, nullptr);
    ASSERT_GE(played->GetSnapshotId(), 0);
    const SnapshotEntry& entry = mState.mSnapshotMix.GetEntries().at(played->GetSnapshotId());
    EXPECT_FLOAT_EQ(entry.intensity, 0.75f);
    ASSERT_NE(entry.definition, nullptr);
    EXPECT_FLOAT_EQ(entry.definition->mLevels.at(Symbol("music")), 0.5f);
    EXPECT_FLOAT_EQ(entry.definition->mFadeTime, 2.0f);
    // The mix's entry holds the message's reference, and nothing else does.
    Ptr<SnapshotDefinition> watched = entry.definition;
    EXPECT_EQ(watched->mRefCount.load(), 2);

    IdAndByte("StopChannel", 120, 0);
    PassUntilGone(120);
    // The released snapshot leaves the mix at its next update (a full pass runs it).
    mState.mSnapshotMix.Update(mState.mBuses, mState.mBusListVersion);
    EXPECT_TRUE(mState.mSnapshotMix.GetEntries().empty());
    EXPECT_EQ(watched->mRefCount.load(), 1);
}

TEST_F(LowLevelChannels, ASnapshotForAChannelTheAudioThreadDoesNotKnowIsReleased)
{
    CachedBusSnapshot cached("round_trip_unknown.bussnapshot");
    ChannelState channel;
    channel.mId = 121;
    channel.mSnapshot = Symbol("round_trip_unknown.bussnapshot");
    channel.mDirty = ChannelState::eDirty_Snapshot;
    SoundCommandPosting posting(mState.mCommandQueue.GetWriteBuffer());
    ASSERT_EQ(FlushChannels(posting, {&channel}, nullptr).mFlushed, 1u);
    // The posted copy, read back from the message, is watched through the pass.
    Symbol id;
    const uint8_t* cursor = nullptr;
    ASSERT_TRUE(mState.mCommandQueue.GetWriteBuffer()->Next(id, cursor));
    ASSERT_EQ(id, Symbol("ChangeChannelSnapshot"));
    SnapshotDefinition* sent = nullptr;
    std::memcpy(&sent, cursor + 8, sizeof(sent));
    ASSERT_NE(sent, nullptr);
    Ptr<SnapshotDefinition> watched(sent);
    EXPECT_EQ(watched->mRefCount.load(), 2);
    Pass();
    EXPECT_EQ(watched->mRefCount.load(), 1);
}

} // namespace
