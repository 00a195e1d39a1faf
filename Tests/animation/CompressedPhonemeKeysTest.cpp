// Packed lip-sync tracks: whole phoneme keys held from one key time to the next.

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "PackedTrackSupport.h"
#include "animation/KeyframedValueInterface.h"
#include "animation/compressed/CompressedPhonemeKeys.h"
#include "animation/compressed/StandardPhonemes.h"
#include "meta/ComputedValue.h"

namespace
{

struct PhonemeRow
{
    uint32_t index;
    uint32_t fadeIn, hold, fadeOut, target;
};

// A header and one block (widths 2 each unless given, raw scale) of the rows, index width 4.
BitWriter PhonemeStream(const std::vector<PhonemeRow>& rows, float scale, const uint32_t widths[4],
                        uint32_t indexBits = 4)
{
    BitWriter w;
    w.Bits(static_cast<uint32_t>(rows.size()), 14);
    for (int f = 0; f < 4; ++f)
        w.Bits(3, 3);
    w.Bits(7, 3).Bits(indexBits, 3);
    for (int f = 0; f < 4; ++f)
        w.Bits(widths[f], 3);
    w.Bits(static_cast<uint32_t>(rows.size()), 8).Float(scale);
    for (const PhonemeRow& r : rows)
        w.Bits(r.index, indexBits)
            .Bits(r.fadeIn, widths[0])
            .Bits(r.hold, widths[1])
            .Bits(r.fadeOut, widths[2])
            .Bits(r.target, widths[3]);
    return w;
}

struct PhonemeTrack
{
    PhonemeTrack(const BitWriter& values, uint32_t keys) : mValues(values.Bytes()), mTimes(WholeSecondTimes(keys))
    {
        mOk = mTrack.AttachStreams(mValues.data(), static_cast<uint32_t>(mValues.size()), mTimes.data(),
                                   static_cast<uint32_t>(mTimes.size()));
    }
    ComputedValue<PhonemeKey> At(float time, float contribution = 1.0f)
    {
        ComputedValue<PhonemeKey> out;
        mTrack.ComputeValue(&out, nullptr, time, &contribution);
        return out;
    }
    std::vector<uint8_t> mValues;
    std::vector<uint8_t> mTimes;
    CompressedPhonemeKeys mTrack;
    bool mOk = false;
};

const uint32_t kTwoBits[4] = {2, 2, 2, 2};

TEST(CompressedPhonemeKeysTest, TheStandardPhonemesInStoredOrder)
{
    const char* names[] = {"AA", "EE", "I", "O", "U", "MM", "FV", "TH", "LL", "NN", "SH", "Default", "Neutral"};
    for (uint32_t i = 0; i < kStandardPhonemeCount; ++i)
        EXPECT_EQ(StandardPhonemeName(i), Symbol(names[i])) << i;
    EXPECT_EQ(StandardPhonemeName(13), Symbol("Neutral"));
    EXPECT_EQ(StandardPhonemeName(UINT32_MAX), Symbol("Neutral"));
}

TEST(CompressedPhonemeKeysTest, KeysHoldFromTheirTimeToTheNextAndDecodeTheirFields)
{
    PhonemeTrack t(PhonemeStream({{0, 3, 0, 1, 3}, {5, 1, 2, 3, 0}, {15, 0, 3, 0, 1}}, 0.6f, kTwoBits), 3);
    ASSERT_TRUE(t.mOk);
    EXPECT_EQ(t.mTrack.GetKeyCount(), 3u);
    const struct
    {
        float time;
        uint32_t key;
    } cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.5f, 0}, {1.0f, 0}, {1.000001f, 1}, {2.0f, 1}, {9.0f, 2}, {0.25f, 0}};
    const char* phonemes[] = {"AA", "MM", "Neutral"};
    for (const auto& c : cases)
    {
        const ComputedValue<PhonemeKey> out = t.At(c.time, 0.5f);
        EXPECT_EQ(out.mValue.mPhoneme, Symbol(phonemes[c.key])) << c.time;
        EXPECT_EQ(out.mContribution, 0.5f);
    }
    const PhonemeKey second = t.At(1.5f).mValue;
    EXPECT_EQ(second.mFadeInTime, 1.0f / 3.0f * 0.6f);
    EXPECT_EQ(second.mHoldTime, 2.0f / 3.0f * 0.6f);
    EXPECT_EQ(second.mFadeOutTime, 0.6f);
    EXPECT_EQ(second.mTargetContribution, 0.0f);

    // Additive tracks store the key unscaled with no contribution.
    t.mTrack.mFlags.Set(eAnimValue_Additive);
    const ComputedValue<PhonemeKey> additive = t.At(1.5f, 0.5f);
    EXPECT_EQ(additive.mAdditiveValue, second);
    EXPECT_EQ(additive.mContribution, 0.0f);
}

TEST(CompressedPhonemeKeysTest, FieldsOfNoBitsTakeTheirStandIns)
{
    const uint32_t none[4] = {0, 0, 0, 0};
    PhonemeTrack t(PhonemeStream({{3, 0, 0, 0, 0}, {4, 0, 0, 0, 0}}, 0.75f, none, 0), 2);
    ASSERT_TRUE(t.mOk);
    const PhonemeKey key = t.At(2.0f).mValue;
    EXPECT_EQ(key.mPhoneme, Symbol("AA"));
    EXPECT_EQ(key.mFadeInTime, 0.75f);
    EXPECT_EQ(key.mHoldTime, 0.0f);
    EXPECT_EQ(key.mFadeOutTime, 0.75f);
    EXPECT_EQ(key.mTargetContribution, 1.0f);
}

TEST(CompressedPhonemeKeysTest, SampleListingsAndGoingBackGiveTheSameKeys)
{
    PhonemeTrack t(
        PhonemeStream({{1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}, {10, 3, 3, 3, 3}, {11, 0, 1, 2, 3}}, 1.0f, kTwoBits), 4);
    ASSERT_TRUE(t.mOk);
    std::vector<PhonemeKey> forward;
    for (float time : {0.5f, 1.5f, 2.5f, 3.5f})
        forward.push_back(t.At(time).mValue);
    EXPECT_EQ(t.At(0.5f).mValue, forward[0]);

    float times[4];
    int32_t modes[4];
    alignas(PhonemeKey) unsigned char storage[4 * sizeof(PhonemeKey)];
    auto* keys = reinterpret_cast<PhonemeKey*>(storage);
    ASSERT_EQ(t.mTrack.GetSampleValues(times, modes, keys), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(modes[i], eTangentFlat);
        EXPECT_EQ(keys[i], forward[i]) << i;
        // A listed time (the key's time plus 1e-6) gives the key itself.
        EXPECT_EQ(t.At(times[i]).mValue, forward[i]) << i;
        keys[i].~PhonemeKey();
    }
    EXPECT_EQ(t.At(0.0f).mValue, forward[0]);
}

TEST(CompressedPhonemeKeysTest, ACopyOwnsItsStreamsAndKeyWhicheverGoesFirst)
{
    const BitWriter stream =
        PhonemeStream({{1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}, {10, 3, 3, 3, 3}, {11, 0, 1, 2, 3}}, 1.0f, kTwoBits);
    const float times[] = {2.5f, 3.5f, 0.5f, 1.5f};
    std::vector<PhonemeKey> fresh;
    {
        PhonemeTrack reference(stream, 4);
        ASSERT_TRUE(reference.mOk);
        for (float time : times)
            fresh.push_back(reference.At(time).mValue);
    }
    for (bool sourceFirst : {true, false})
    {
        SCOPED_TRACE(sourceFirst ? "source destroyed first" : "copy destroyed first");
        auto source = std::make_unique<PhonemeTrack>(stream, 4);
        ASSERT_TRUE(source->mOk);
        source->mTrack.mName = Symbol("lips");
        source->At(1.5f);
        auto copy = std::make_unique<DescribedTrackCopy<CompressedPhonemeKeys>>(source->mTrack);
        EXPECT_EQ((*copy)->mName, Symbol("lips"));
        EXPECT_EQ((*copy)->GetKeyCount(), 4u);
        CompressedPhonemeKeys* survivor = sourceFirst ? copy->Get() : &source->mTrack;
        if (sourceFirst)
        {
            std::fill(source->mValues.begin(), source->mValues.end(), uint8_t{0xEE});
            std::fill(source->mTimes.begin(), source->mTimes.end(), uint8_t{0xEE});
            source.reset();
        }
        else
            copy.reset();
        for (size_t i = 0; i < std::size(times); ++i)
        {
            ComputedValue<PhonemeKey> out;
            const float contribution = 1.0f;
            survivor->ComputeValue(&out, nullptr, times[i], &contribution);
            EXPECT_EQ(out.mValue, fresh[i]) << times[i];
        }
    }
}

TEST(CompressedPhonemeKeysTest, EmptyShortAndOversizedStreams)
{
    CompressedPhonemeKeys empty;
    ComputedValue<PhonemeKey> out;
    out.mValue.mPhoneme = Symbol("AA");
    const float contribution = 1.0f;
    empty.ComputeValue(&out, nullptr, 1.0f, &contribution);
    EXPECT_EQ(out.mValue, PhonemeKey());
    EXPECT_EQ(out.mContribution, 0.0f);

    // Indices past the table name "Neutral"; 4 keys claimed, 2 stored: the track is empty.
    BitWriter claimed = PhonemeStream({{14, 0, 0, 0, 0}, {13, 0, 0, 0, 0}}, 1.0f, kTwoBits);
    PhonemeTrack clamped(claimed, 2);
    ASSERT_TRUE(clamped.mOk);
    EXPECT_EQ(clamped.At(0.0f).mValue.mPhoneme, Symbol("Neutral"));
    std::vector<uint8_t> bytes = claimed.Bytes();
    bytes[0] = 4;
    const Bytes times = WholeSecondTimes(4);
    CompressedPhonemeKeys cut;
    EXPECT_FALSE(cut.AttachStreams(bytes.data(), static_cast<uint32_t>(bytes.size()), times.data(),
                                   static_cast<uint32_t>(times.size())));
    EXPECT_EQ(cut.GetKeyCount(), 0u);

    // Loading from an animation's key buffer; no room fails the load.
    ByteWriter stored;
    stored.Append(CountedStream(claimed.Bytes())).Append(CountedStream(WholeSecondTimes(2)));
    PackedLoad load(stored.mBytes);
    CompressedPhonemeKeys loaded;
    EXPECT_EQ(loaded.SerializeInAnimation(load.mContext, 0), eMetaOp_Succeed);
    EXPECT_EQ(loaded.GetKeyCount(), 2u);
    PackedLoad small(stored.mBytes, 4);
    EXPECT_EQ(loaded.SerializeInAnimation(small.mContext, 0), eMetaOp_Fail);
    EXPECT_EQ(loaded.GetValueClassDescription(), GetMetaClassDescription<PhonemeKey>());
}

} // namespace
