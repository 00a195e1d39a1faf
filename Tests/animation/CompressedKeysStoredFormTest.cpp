// Packed key tracks read from their stored form into an animation's key buffer.

#include <cstring>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"
#include "PackedTrackSupport.h"

namespace
{

// Key i's value and time as stored: the value's own bytes, then a float.
template <class T>
int32_t LoadKeys(PackedLoad& load, CompressedKeys<T>& track)
{
    return track.SerializeKeys(load.mContext);
}

ByteWriter& Float(ByteWriter& w, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return w.U32(u);
}

TEST(CompressedKeysStoredFormTest, AFloatTrackOfTwoKnotKeys)
{
    const Bytes stored = {0x02, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x3F, 0x05};
    PackedLoad load(stored);
    CompressedKeys<float> track;
    EXPECT_EQ(LoadKeys(load, track), 1);
    ASSERT_EQ(track.mNumKeys, 2);
    EXPECT_EQ(track.mpValues[0], 1.0f);
    EXPECT_EQ(track.mpValues[1], 3.0f);
    EXPECT_EQ(track.mpTimes[0], 0.0f);
    EXPECT_EQ(track.mpTimes[1], 1.0f);
    EXPECT_EQ(track.GetKeyMode(0), eTangentKnot);
    EXPECT_EQ(track.GetKeyMode(1), eTangentKnot);
    EXPECT_EQ(SampleTrack(track, 0.5f).mValue, 2.0f);
    // Values, times and modes are carved in that order, each rounded to 4 bytes.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(track.mpValues), load.Buffer());
    EXPECT_EQ(reinterpret_cast<uint8_t*>(track.mpTimes), load.Buffer() + 8);
    EXPECT_EQ(track.mpModes, load.Buffer() + 16);
    EXPECT_EQ(load.mContext.mKeyBufferUsed, 20);
    EXPECT_EQ(track.mOwnership, 0);
}

TEST(CompressedKeysStoredFormTest, KeyBufferUseByCountAndValueType)
{
    const struct
    {
        const char* name;
        uint16_t keys;
        size_t valueBytes;
        int64_t used;
    } cases[] = {{"no keys", 0, 4, 0}, {"five floats", 5, 4, 20 + 20 + 4}, {"three bools", 3, 1, 4 + 12 + 4}};
    for (const auto& c : cases)
    {
        ByteWriter w;
        w.U8(static_cast<uint8_t>(c.keys)).U8(0);
        for (uint16_t i = 0; i < c.keys; ++i)
        {
            w.mBytes.insert(w.mBytes.end(), c.valueBytes, 0x31);
            Float(w, static_cast<float>(i));
        }
        w.mBytes.insert(w.mBytes.end(), (c.keys + 3) / 4, 0xE4);
        PackedLoad load(w.mBytes);
        load.mContext.mKeyBufferUsed = 32;
        int32_t result = 0;
        uint16_t keys = 0;
        const float* times = nullptr;
        const uint8_t* modes = nullptr;
        if (c.valueBytes == 1)
        {
            CompressedKeys<bool> track;
            result = LoadKeys(load, track);
            keys = track.mNumKeys;
            times = track.mpTimes;
            modes = track.mpModes;
            for (uint16_t i = 0; i < keys; ++i)
                EXPECT_TRUE(track.mpValues[i]) << c.name;
        }
        else
        {
            CompressedKeys<float> track;
            result = LoadKeys(load, track);
            keys = track.mNumKeys;
            times = track.mpTimes;
            modes = track.mpModes;
            // Mode byte E4 gives keys 0 to 3 stepped, knot, smooth, flat; key 4 takes byte 2.
            for (uint16_t i = 0; i < keys; ++i)
                EXPECT_EQ(track.GetKeyMode(i), static_cast<TangentMode>(i % 4 + 1)) << c.name;
        }
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_EQ(result, (c.keys + 3) / 4) << c.name;
        EXPECT_EQ(load.mContext.mKeyBufferUsed, 32 + c.used) << c.name;
        // Times, then modes, end the carved part; an empty track's point at its end.
        const int64_t modeBytes = (c.keys + 3) / 4;
        const uint8_t* end = load.Buffer() + 32 + c.used;
        EXPECT_EQ(modes, end - (modeBytes + 3) / 4 * 4) << c.name;
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(times), end - (modeBytes + 3) / 4 * 4 - 4 * c.keys) << c.name;
        for (uint16_t i = 0; i < keys; ++i)
            EXPECT_EQ(times[i], static_cast<float>(i)) << c.name;
    }
}

TEST(CompressedKeysStoredFormTest, AShortStreamZeroesWhatItDoesNotHold)
{
    // Three keys declared; the stream ends after key 0's value and time.
    ByteWriter w;
    w.U8(3).U8(0);
    Float(w, 7.5f);
    Float(w, 0.25f);
    PackedLoad load(w.mBytes);
    CompressedKeys<float> track;
    EXPECT_EQ(LoadKeys(load, track), 0);
    ASSERT_EQ(track.mNumKeys, 3);
    EXPECT_EQ(track.mpValues[0], 7.5f);
    EXPECT_EQ(track.mpTimes[0], 0.25f);
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_EQ(track.mpValues[i], 0.0f);
        EXPECT_EQ(track.mpTimes[i], 0.0f);
    }
    EXPECT_EQ(track.mpModes[0], 0);
    // Sampling such a track stays inside its arrays.
    EXPECT_EQ(SampleTrack(track, 0.1f).mValue, 7.5f);
}

TEST(CompressedKeysStoredFormTest, TracksWithoutRoomFailAndStayEmpty)
{
    ByteWriter w;
    w.U8(2).U8(0);
    for (int i = 0; i < 2; ++i)
        Float(Float(w, 1.0f), static_cast<float>(i));
    w.U8(0x05);
    const struct
    {
        const char* name;
        int64_t size;
        bool withBuffer;
    } cases[] = {
        {"values only", 8, true}, {"values and times", 16, true}, {"no modes", 19, true}, {"older file", 0, false}};
    for (const auto& c : cases)
    {
        PackedLoad load(w.mBytes, c.size, c.withBuffer);
        CompressedKeys<float> track;
        EXPECT_EQ(LoadKeys(load, track), kCompressedKeysNoRoom) << c.name;
        EXPECT_EQ(track.mNumKeys, 0) << c.name;
        EXPECT_EQ(track.mpTimes, nullptr) << c.name;
        EXPECT_EQ(SampleTrack(track, 0.5f, 1.0f).mContribution, 0.0f) << c.name;
    }
    PackedLoad fits(w.mBytes, 20);
    CompressedKeys<float> track;
    EXPECT_EQ(LoadKeys(fits, track), 1);
}

TEST(CompressedKeysStoredFormTest, TextValuesTakeAHeapBlockOfTheirOwn)
{
    ByteWriter w;
    w.U8(2).U8(0);
    Float(w.Text("first"), 0.0f);
    Float(w.Text("a second text, longer than a small string"), 2.0f);
    w.U8(0x00);
    PackedLoad load(w.mBytes);
    CompressedKeys<String> track;
    EXPECT_EQ(LoadKeys(load, track), 1);
    ASSERT_EQ(track.mNumKeys, 2);
    EXPECT_EQ(track.mOwnership, CompressedKeys<String>::eOwnsValues);
    EXPECT_EQ(track.mpValues[1], String("a second text, longer than a small string"));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(track.mpTimes), load.Buffer());
    EXPECT_EQ(load.mContext.mKeyBufferUsed, 8 + 4);
    // Stepped keys hold.
    EXPECT_EQ(SampleTrack(track, 1.5f).mValue, String("first"));
    EXPECT_EQ(SampleTrack(track, 2.0f).mValue, track.mpValues[1]);
}

} // namespace
