#include "sound/SoundChannelState.h"

#include "core/diag/EngineClock.h"

#include <gtest/gtest.h>

#include <cstring>

using SoundSystemInternal::MainThread::ChannelState;

namespace
{

template <class T>
T RecordField(const uint8_t* record, size_t offset)
{
    T value{};
    std::memcpy(&value, record + offset, sizeof(value));
    return value;
}

TEST(SoundChannelState, ParameterRecordLaysEveryFieldAtItsOffset)
{
    ChannelState channel;
    channel.mId = 7;
    channel.mDirty = 0x800001;
    channel.mLastSyncTime = 0x0102030405060708;
    channel.mTime = 1.5f;
    channel.mPredictedTime = 1.25f;
    channel.mVolume = 0.75f;
    channel.mPitch = 2.0f;
    channel.mTolerance = 0.625f;
    channel.mbStopRequested = true;
    channel.mbPaused = false;
    channel.mbLooped = true;
    channel.mbMusic = true;
    channel.mbKeepAlive = false;
    channel.mbPositional = true;
    channel.mPosition = Vector3(1.0f, 2.0f, 3.0f);
    channel.mBus = Symbol("voice");
    channel.mSnapshot = Symbol("quiet");
    channel.mbSurroundPanning = true;
    channel.mbLowPassEnabled = false;
    channel.mbHighPassEnabled = true;
    channel.mSnapshotIntensity = 0.5f;
    channel.mPan = -0.25f;
    channel.mSurroundDirection = 90.0f;
    channel.mSurroundExtent = 45.0f;
    channel.mLfeSend = 0.125f;
    channel.mReverbWetLevel = 0.875f;
    channel.mMinDistance = 4.0f;
    channel.mMaxDistance = 40.0f;
    channel.mLowPassCutoff = 12000.0f;
    channel.mHighPassCutoff = 200.0f;

    uint8_t record[ChannelState::kParameterRecordSize];
    std::memset(record, 0xEE, sizeof(record));
    channel.EncodeParameters(record);

    EXPECT_EQ(RecordField<int32_t>(record, 0), 7);
    EXPECT_EQ(RecordField<uint32_t>(record, 4), 0x800001u);
    EXPECT_EQ(RecordField<int64_t>(record, 8), 0x0102030405060708);
    const struct
    {
        size_t offset;
        float value;
    } floats[] = {{16, 1.5f},   {20, 1.25f},  {24, 0.75f}, {28, 2.0f},   {32, 0.625f},    {44, 1.0f},
                  {48, 2.0f},   {52, 3.0f},   {76, 0.5f},  {80, -0.25f}, {84, 90.0f},     {88, 45.0f},
                  {92, 0.125f}, {96, 0.875f}, {100, 4.0f}, {104, 40.0f}, {108, 12000.0f}, {112, 200.0f}};
    for (const auto& field : floats)
        EXPECT_EQ(RecordField<float>(record, field.offset), field.value) << field.offset;
    const uint8_t flags[] = {1, 0, 1, 1, 0, 1};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(record[36 + i], flags[i]) << 36 + i;
    EXPECT_EQ(record[72], 1);
    EXPECT_EQ(record[73], 0);
    EXPECT_EQ(record[74], 1);
    EXPECT_EQ(RecordField<uint64_t>(record, 56), Symbol("voice").GetCRC());
    EXPECT_EQ(RecordField<uint64_t>(record, 64), Symbol("quiet").GetCRC());
    for (size_t padding : {42, 43, 75})
        EXPECT_EQ(record[padding], 0) << padding;
}

TEST(SoundChannelState, FloatSettersIgnoreMovesWithinTheEpsilon)
{
    struct Setter
    {
        const char* name;
        void (*set)(ChannelState&, float);
        float ChannelState::*field;
        uint32_t bit;
    };
    const Setter setters[] = {
        {"volume", [](ChannelState& c, float v) { c.SetVolume(v); }, &ChannelState::mVolume,
         ChannelState::eDirty_Volume},
        {"pitch", [](ChannelState& c, float v) { c.SetPitch(v); }, &ChannelState::mPitch, ChannelState::eDirty_Pitch},
        {"pan", [](ChannelState& c, float v) { c.SetPan(v); }, &ChannelState::mPan, ChannelState::eDirty_Pan},
        {"lfe", [](ChannelState& c, float v) { c.SetLfeSend(v); }, &ChannelState::mLfeSend,
         ChannelState::eDirty_LfeSend},
        {"reverb", [](ChannelState& c, float v) { c.SetReverbWetLevel(v); }, &ChannelState::mReverbWetLevel,
         ChannelState::eDirty_ReverbWetLevel},
        {"low-pass", [](ChannelState& c, float v) { c.SetLowPassCutoff(v); }, &ChannelState::mLowPassCutoff,
         ChannelState::eDirty_LowPassCutoff},
        {"high-pass", [](ChannelState& c, float v) { c.SetHighPassCutoff(v); }, &ChannelState::mHighPassCutoff,
         ChannelState::eDirty_HighPassCutoff},
        {"intensity", [](ChannelState& c, float v) { c.SetSnapshotIntensity(v); }, &ChannelState::mSnapshotIntensity,
         ChannelState::eDirty_SnapshotIntensity},
    };
    const struct
    {
        float move;
        bool changes;
    } moves[] = {{0.000001f, false}, {-0.000001f, false}, {0.000002f, true}, {-0.000002f, true}};
    for (const Setter& setter : setters)
    {
        for (const auto& move : moves)
        {
            SCOPED_TRACE(std::string(setter.name) + " " + std::to_string(move.move));
            ChannelState channel;
            channel.*setter.field = 0.5f;
            setter.set(channel, 0.5f + move.move);
            EXPECT_EQ(channel.mDirty, move.changes ? setter.bit : 0u);
            EXPECT_EQ(channel.*setter.field, move.changes ? 0.5f + move.move : 0.5f);
        }
    }
}

TEST(SoundChannelState, PairedAndExactSettersMarkTheirBits)
{
    ChannelState channel;
    channel.SetDistances(-1.0f, 10.0f);
    EXPECT_EQ(channel.mDirty, ChannelState::eDirty_MaxDistance);
    channel.mDirty = 0;
    channel.SetSurround(0.0f, 0.5f);
    EXPECT_EQ(channel.mDirty, ChannelState::eDirty_SurroundExtent);
    channel.mDirty = 0;
    channel.SetBus(Symbol());
    channel.SetPaused(false);
    EXPECT_EQ(channel.mDirty, 0u);
    channel.SetBus(Symbol("sfx"));
    channel.SetPaused(true);
    channel.SetLooped(true);
    EXPECT_EQ(channel.mDirty, ChannelState::eDirty_Bus | ChannelState::eDirty_Paused | ChannelState::eDirty_Looped);

    // Surround panning sends the values it makes relevant again.
    channel.mDirty = 0;
    channel.SetSurroundPanning(true);
    EXPECT_EQ(channel.mDirty, ChannelState::eDirty_SurroundPanning | ChannelState::eDirty_Pan |
                                  ChannelState::eDirty_SurroundDirection | ChannelState::eDirty_SurroundExtent |
                                  ChannelState::eDirty_LfeSend);

    // The stop is asked once.
    channel.mDirty = 0;
    channel.RequestStop();
    EXPECT_EQ(channel.mDirty, ChannelState::eDirty_Stop);
    channel.mDirty = 0;
    channel.RequestStop();
    EXPECT_EQ(channel.mDirty, 0u);
}

TEST(SoundChannelState, PositionMovesBySquaredDistance)
{
    ChannelState channel;
    channel.SetPosition(Vector3(0.0009f, 0.0f, 0.0f)); // squared 8.1e-7
    EXPECT_EQ(channel.mDirty, 0u);
    EXPECT_EQ(channel.mPosition.x, 0.0f);
    channel.SetPosition(Vector3(0.0011f, 0.0f, 0.0f)); // squared 1.21e-6
    EXPECT_EQ(channel.mDirty, ChannelState::eDirty_Position);
    EXPECT_EQ(channel.mPosition.x, 0.0011f);
}

TEST(SoundChannelState, ToleranceOnlyRises)
{
    ChannelState channel;
    channel.RaiseTolerance(0.625f / 0.95f);
    EXPECT_NEAR(channel.mTolerance, 0.657895f, 1e-6f);
    EXPECT_EQ(channel.mDirty, ChannelState::eDirty_Tolerance);
    channel.mDirty = 0;
    channel.RaiseTolerance(0.5f);
    EXPECT_NEAR(channel.mTolerance, 0.657895f, 1e-6f);
    channel.RaiseTolerance(channel.mTolerance + 0.0000009f);
    EXPECT_EQ(channel.mDirty, 0u);
}

TEST(SoundChannelState, EventParametersListEachChangedNameOnce)
{
    ChannelState channel;
    channel.SetEventParameter(Symbol("Intensity"), 0.0f); // inserted at 0: no change
    EXPECT_TRUE(channel.mChangedEventParameters.empty());
    channel.SetEventParameter(Symbol("Intensity"), 0.5f);
    channel.SetEventParameter(Symbol("Speed"), 2.0f);
    channel.SetEventParameter(Symbol("Intensity"), 0.5000001f); // exact comparison
    ASSERT_EQ(channel.mChangedEventParameters.size(), 2u);
    EXPECT_EQ(channel.mChangedEventParameters[0], Symbol("Intensity"));
    EXPECT_EQ(channel.mChangedEventParameters[1], Symbol("Speed"));
    EXPECT_EQ(channel.mEventParameters[Symbol("Intensity")], 0.5000001f);
    EXPECT_EQ(channel.mDirty, 0u);
}

uint64_t gChannelTestTicks = 0;
uint64_t ChannelTestClock()
{
    return gChannelTestTicks;
}

TEST(SoundChannelState, SyncTimeSeeksOnlyBeyondTheToleranceOfThePrediction)
{
    gChannelTestTicks = 1000;
    SetEngineClockSource(&ChannelTestClock, 1000);
    ChannelState channel;
    channel.SyncTime(-1.0f, true); // negative: ignored
    EXPECT_EQ(channel.mDirty, 0u);

    // One second later the predicted time is 1.0: a position of 1.3 drifts 0.3, taken silently.
    gChannelTestTicks += 1000;
    channel.SyncTime(1.3f, false);
    EXPECT_EQ(channel.mDirty, 0u);
    EXPECT_EQ(channel.mTime, 1.3f);
    EXPECT_EQ(channel.mPredictedTime, 1.3f);
    EXPECT_EQ(channel.mLastSyncTime, 2000);

    // One more second: predicted 2.3, a position of 1.5 drifts 0.8: the audio thread seeks.
    gChannelTestTicks += 1000;
    channel.SyncTime(1.5f, false);
    EXPECT_EQ(channel.mDirty, ChannelState::eDirty_Time);
    EXPECT_EQ(channel.mTime, 1.5f);

    // Forced: sent whenever the time moved.
    channel.mDirty = 0;
    channel.SyncTime(1.5f, true);
    EXPECT_EQ(channel.mDirty, 0u);
    channel.SyncTime(1.6f, true);
    EXPECT_EQ(channel.mDirty, ChannelState::eDirty_Time);
    SetEngineClockSource(nullptr, 0);
}

} // namespace
