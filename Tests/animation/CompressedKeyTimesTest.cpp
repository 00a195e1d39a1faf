// The key time stream of packed tracks: headers, blocks of steps, seeking.

#include <bit>
#include <cmath>

#include <gtest/gtest.h>

#include "PackedTrackSupport.h"
#include "animation/compressed/CompressedKeyTimes.h"

namespace
{

// Header fields: width-field size, length-field size, scale-field size, scale index.
BitWriter TimeHeader(uint32_t ww, uint32_t ll, uint32_t ss, uint32_t index)
{
    BitWriter w;
    w.Bits(ww, 3).Bits(ll - 1, 3).Bits(ss, 4).Bits(index, 3);
    return w;
}

struct AttachedTimes
{
    explicit AttachedTimes(const BitWriter& w) : mBytes(w.Bytes())
    {
        mTimes.Attach(mBytes.data(), static_cast<uint32_t>(mBytes.size()));
    }
    // Times of keys 0 .. count-1 decoded one after another.
    std::vector<float> Decode(int32_t count)
    {
        std::vector<float> out;
        mTimes.Reset();
        for (int32_t i = 0; i < count; ++i)
        {
            mTimes.Next(count);
            out.push_back(mTimes.mNextTime);
        }
        return out;
    }
    std::vector<uint8_t> mBytes;
    CompressedKeyTimes mTimes;
};

TEST(CompressedKeyTimesTest, StoredStreamLoadsIntoTheKeyBufferAndListsItsTimes)
{
    PackedLoad load(Bytes{0x03, 0x0A, 0x34, 0x03});
    CompressedKeyTimes times;
    ASSERT_TRUE(times.Load(load.mContext));
    EXPECT_EQ(load.mContext.mKeyBufferUsed, 4);
    EXPECT_EQ(times.GetBits().GetData(), load.Buffer());
    EXPECT_EQ(times.mKeyIndex, 0);
    EXPECT_EQ(times.mNextTime, 0.0f);
    EXPECT_EQ(times.mCurrentTime, 0.0f);
    float listed[3];
    times.DecodeAll(listed, 3);
    const uint32_t expected[3] = {0, 0x3D088889u, 0x3D888889u};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(listed[i], std::bit_cast<float>(expected[i]) + 0.000001f) << i;
    EXPECT_FALSE(times.HasError());
}

TEST(CompressedKeyTimesTest, BlocksGiveStepsOrChangesOfTheStep)
{
    const float third = 1.0f / 30.0f;
    // R 1, B 0, K 4: frames of 30 a second.
    BitWriter frames = TimeHeader(2, 3, 0, 5);
    frames.Bits(1, 1).Bits(0, 2).Bits(4, 3);
    // R 0, B 2, scale 0.5 (index 3, no scale bits), codes 3, 0, 1.
    BitWriter absolute = TimeHeader(2, 2, 0, 3);
    absolute.Bits(0, 1).Bits(2, 2).Bits(3, 2).Bits(3, 2).Bits(0, 2).Bits(1, 2);
    // Raw scales: R 0, B 1, K 2, scale 4.0, codes 1, 1.
    BitWriter raw = TimeHeader(1, 2, 0, 7);
    raw.Bits(0, 1).Bits(1, 1).Bits(2, 2).Float(4.0f).Bits(1, 1).Bits(1, 1);
    // Relative: R 1, B 1, K 2, scale 1.0 (index 5): codes 1 (+1), 0 (-1) change the step.
    BitWriter relative = TimeHeader(1, 2, 0, 5);
    relative.Bits(1, 1).Bits(1, 1).Bits(2, 2).Bits(1, 1).Bits(0, 1);
    const float firstChange = 1.0f + third;
    const float secondChange = -1.0f + firstChange;
    const struct
    {
        const char* name;
        const BitWriter& stream;
        std::vector<float> times;
    } cases[] = {
        {"frames", frames, {0.0f, third, third + third, third + third + third}},
        {"absolute", absolute, {-third + 0.5f, -third + 0.5f, -third + 0.5f + 0.5f / 3.0f}},
        {"raw", raw, {-third + 4.0f, -third + 8.0f}},
        {"relative", relative, {-third + firstChange, -third + firstChange + secondChange}},
    };
    for (const auto& c : cases)
    {
        AttachedTimes t(c.stream);
        EXPECT_EQ(t.Decode(static_cast<int32_t>(c.times.size())), c.times) << c.name;
        EXPECT_FALSE(t.mTimes.HasError()) << c.name;
    }
    AttachedTimes steps(absolute);
    steps.Decode(3);
    EXPECT_FLOAT_EQ(steps.mTimes.mStep, 1.0f / 6.0f);
}

TEST(CompressedKeyTimesTest, ALengthOf0Serves256Keys)
{
    // Block 1: R 1, B 0, K 0 (256 keys of 1/30); block 2: R 0, B 1, K 1, scale 1.0, code 1.
    BitWriter w = TimeHeader(1, 8, 0, 5);
    w.Bits(1, 1).Bits(0, 1).Bits(0, 8);
    w.Bits(0, 1).Bits(1, 1).Bits(1, 8).Bits(1, 1);
    AttachedTimes t(w);
    const std::vector<float> times = t.Decode(257);
    EXPECT_FALSE(t.mTimes.HasError());
    for (int i = 1; i < 256; ++i)
        EXPECT_GT(times[i], times[i - 1]) << i;
    EXPECT_EQ(times[256], times[255] + 1.0f);
}

TEST(CompressedKeyTimesTest, NextPastTheLastKeyOnlyCounts)
{
    PackedLoad load(Bytes{0x03, 0x0A, 0x34, 0x03});
    CompressedKeyTimes times;
    ASSERT_TRUE(times.Load(load.mContext));
    times.Reset();
    for (int i = 0; i < 3; ++i)
        times.Next(3);
    const float last = times.mNextTime;
    const float step = times.mStep;
    times.Next(3);
    times.Next(3);
    EXPECT_EQ(times.mKeyIndex, 4);
    EXPECT_EQ(times.mNextTime, last);
    EXPECT_EQ(times.mStep, step);
}

TEST(CompressedKeyTimesTest, StepToFindsTheSegmentThatEndsAtAKey)
{
    // Keys at 0, 1 and 2: a block of one frame key, then a block of two steps of 1.
    BitWriter w = TimeHeader(1, 2, 0, 5);
    w.Bits(1, 1).Bits(0, 1).Bits(1, 2);
    w.Bits(0, 1).Bits(1, 1).Bits(2, 2).Bits(1, 1).Bits(1, 1);
    AttachedTimes t(w);
    const struct
    {
        float time;
        int32_t key;
        float start;
        float end;
    } cases[] = {{0.0f, 0, 0, 0}, {0.5f, 0, 0, 1},  {1.0f, 0, 0, 1}, {1.5f, 1, 1, 2},
                 {5.0f, 2, 2, 2}, {-1.0f, 0, 0, 0}, {2.0f, 1, 1, 2}, {0.25f, 0, 0, 1}};
    for (const auto& c : cases)
    {
        const PackedKeySegment segment = t.mTimes.StepTo(c.time, 3);
        EXPECT_EQ(segment.mKey, c.key) << c.time;
        EXPECT_EQ(segment.mStartTime, c.start) << c.time;
        EXPECT_EQ(segment.mEndTime, c.end) << c.time;
    }
    const PackedKeySegment nan = t.mTimes.StepTo(std::nanf(""), 3);
    EXPECT_EQ(nan.mKey, 0);
    // Listing the times leaves the decoder past the end; seeking still works.
    float listed[3];
    t.mTimes.DecodeAll(listed, 3);
    EXPECT_EQ(t.mTimes.StepTo(0.5f, 3).mKey, 0);
    EXPECT_EQ(t.mTimes.StepTo(1.5f, 3).mKey, 1);
}

TEST(CompressedKeyTimesTest, CountsOf255AndMoreTakeThreeBytes)
{
    for (size_t size : {254u, 255u, 300u})
    {
        Bytes stream(size, 0);
        stream[1] = 0x28; // header: scale index 5
        PackedLoad load(CountedStream(stream));
        CompressedKeyTimes times;
        ASSERT_TRUE(times.Load(load.mContext));
        EXPECT_EQ(times.GetBits().GetSizeInBits(), 8 * size);
        EXPECT_EQ(load.mContext.mKeyBufferUsed, static_cast<int64_t>((size + 3) / 4 * 4));
        EXPECT_EQ(load.mStream.GetPos(), size + (size < 255 ? 1 : 3));
    }
}

TEST(CompressedKeyTimesTest, BadStreamsSetTheErrorAndLoadsWithoutRoomFail)
{
    // No bytes at all: the header itself is missing.
    PackedLoad empty(Bytes{0x00});
    CompressedKeyTimes none;
    ASSERT_TRUE(none.Load(empty.mContext));
    EXPECT_TRUE(none.HasError());
    // A width field naming 127 bits.
    BitWriter wide = TimeHeader(7, 1, 0, 5);
    wide.Bits(0, 1).Bits(127, 7).Bits(1, 1);
    for (int i = 0; i < 8; ++i)
        wide.Bits(0, 32);
    AttachedTimes t(wide);
    EXPECT_TRUE(t.mTimes.HasError());
    // Declared bytes the stream does not hold read as zeros.
    PackedLoad cut(Bytes{0x08, 0x0A, 0x34});
    CompressedKeyTimes partial;
    ASSERT_TRUE(partial.Load(cut.mContext));
    EXPECT_EQ(cut.Buffer()[2], 0);
    EXPECT_EQ(cut.Buffer()[7], 0);
    // A key buffer too small, or none.
    PackedLoad small(Bytes{0x08, 1, 2, 3, 4, 5, 6, 7, 8}, 4);
    CompressedKeyTimes refused;
    EXPECT_FALSE(refused.Load(small.mContext));
    PackedLoad older(Bytes{0x03, 0x0A, 0x34, 0x03}, 0, false);
    EXPECT_FALSE(refused.Load(older.mContext));
}

} // namespace
