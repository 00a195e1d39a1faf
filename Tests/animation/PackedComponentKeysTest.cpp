// Packed vector, rotation and transform tracks: their stored form, decoding and sampling.

#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"
#include "PackedTrackSupport.h"
#include "animation/compressed/CompressedQuaternionKeys2.h"
#include "animation/compressed/CompressedTransformKeys.h"
#include "animation/compressed/CompressedVector3Keys2.h"
#include "animation/compressed/Dequantise.h"
#include "animation/compressed/PackedComponentTraits.h"

namespace
{

// The value stream header of a track of `components` components.
struct ComponentHeader
{
    uint32_t keys = 0;
    std::vector<uint32_t> widthFields;
    uint32_t scaleBits = 0;
    uint32_t scaleIndex = 5;
    uint32_t countBits = 2;
    uint32_t initialMode = 1;
    bool blockModes = false;

    BitWriter Write() const
    {
        BitWriter w;
        w.Bits(keys, 14);
        for (uint32_t f : widthFields)
            w.Bits(f, 3);
        w.Bits(scaleBits, 4).Bits(scaleIndex, 4).Bits(countBits - 1, 3).Bits(initialMode, 2).Bits(blockModes, 1);
        return w;
    }
};

template <class Track>
bool LoadTrack(Track& track, PackedLoad& load)
{
    return track.SerializeInAnimation(load.mContext, 0) == eMetaOp_Succeed;
}

template <class T>
ComputedValue<T> Sample(AnimationValueInterfaceBase& track, float time, float contribution = 1.0f)
{
    ComputedValue<T> output;
    track.ComputeValue(&output, nullptr, time, &contribution);
    return output;
}

const Bytes kVector3Payload = {0x07, 0x03, 0xC0, 0x00, 0xA8, 0x04, 0xFF, 0x07, 0x03, 0x09, 0xB4, 0x74};

TEST(PackedComponentKeysTest, AStoredVectorTrackAndItsDeltaVariant)
{
    Bytes delta = kVector3Payload;
    delta[5] = 0x24;
    const struct
    {
        const char* name;
        const Bytes& payload;
        std::vector<std::pair<float, float>> samples;
    } cases[] = {
        {"absolute", kVector3Payload, {{-1, 1}, {0, 1}, {0.5f, 1.5f}, {1, 2}, {1.5f, 1.5f}, {2, 1}, {5, 1}}},
        {"delta", delta, {{0, 1}, {0.5f, 2}, {1, 3}, {1.5f, 3.5f}, {2, 4}}},
    };
    for (const auto& c : cases)
    {
        PackedLoad load(c.payload);
        CompressedVector3Keys2 track;
        ASSERT_TRUE(LoadTrack(track, load)) << c.name;
        EXPECT_EQ(track.GetKeyCount(), 3u);
        // Both streams sit in the key buffer, each rounded to 4 bytes.
        EXPECT_EQ(load.mContext.mKeyBufferUsed, 8 + 4);
        EXPECT_EQ(load.Buffer()[0], 0x03);
        for (const auto& [time, x] : c.samples)
        {
            const ComputedValue<Vector3> out = Sample<Vector3>(track, time, 0.5f);
            EXPECT_EQ(out.mValue, Vector3(x, 0, 0)) << c.name << " at " << time;
            EXPECT_EQ(out.mContribution, 0.5f);
        }
    }
}

TEST(PackedComponentKeysTest, ACopyOwnsItsStreamsAndDecodesOnWhicheverGoesFirst)
{
    const float times[] = {1.5f, 2.0f, 0.0f, 0.5f, 1.0f};
    std::vector<Vector3> fresh;
    {
        PackedLoad load(kVector3Payload);
        CompressedVector3Keys2 track;
        ASSERT_TRUE(LoadTrack(track, load));
        for (float t : times)
            fresh.push_back(Sample<Vector3>(track, t).mValue);
    }
    for (bool sourceFirst : {true, false})
    {
        SCOPED_TRACE(sourceFirst ? "source destroyed first" : "copy destroyed first");
        auto load = std::make_unique<PackedLoad>(kVector3Payload);
        auto source = std::make_unique<CompressedVector3Keys2>();
        ASSERT_TRUE(LoadTrack(*source, *load));
        source->mName = Symbol("translation");
        source->mFlags.Set(eAnimValue_Additive);
        // Part way through: the copy carries on from where the source's decoder stands.
        Sample<Vector3>(*source, 1.2f);
        auto copy = std::make_unique<DescribedTrackCopy<CompressedVector3Keys2>>(*source);
        EXPECT_EQ((*copy)->mName, Symbol("translation"));
        EXPECT_TRUE((*copy)->mFlags.Test(eAnimValue_Additive));
        EXPECT_EQ((*copy)->GetKeyCount(), 3u);
        EXPECT_EQ((*copy)->GetDecodedKeyIndex(), source->GetDecodedKeyIndex());
        (*copy)->mFlags.Clear(eAnimValue_Additive);
        source->mFlags.Clear(eAnimValue_Additive);
        AnimationValueInterfaceBase* survivor = EndSourceOrCopy(sourceFirst, load, source, copy);
        for (size_t i = 0; i < std::size(times); ++i)
            EXPECT_EQ(Sample<Vector3>(*survivor, times[i]).mValue, fresh[i]) << times[i];
    }
    // An empty track copies as empty.
    CompressedVector3Keys2 empty;
    DescribedTrackCopy<CompressedVector3Keys2> emptyCopy(empty);
    EXPECT_EQ(emptyCopy->GetKeyCount(), 0u);
}

TEST(PackedComponentKeysTest, ForwardPlayDecodesEachKeyOnceAndGoingBackStartsOver)
{
    PackedLoad load(kVector3Payload);
    CompressedVector3Keys2 track;
    ASSERT_TRUE(LoadTrack(track, load));
    const float times[] = {0.0f, 0.3f, 0.9f, 1.2f, 1.9f, 0.1f, 1.6f, 0.7f, 3.0f, 0.0f};
    int32_t decoded = -1;
    float previous = -1.0f;
    for (float t : times)
    {
        const Vector3 value = Sample<Vector3>(track, t).mValue;
        if (t >= previous)
        {
            EXPECT_GE(track.GetDecodedKeyIndex(), decoded) << t;
        }
        decoded = track.GetDecodedKeyIndex();
        previous = t;
        // A fresh track gives the same value.
        PackedLoad again(kVector3Payload);
        CompressedVector3Keys2 fresh;
        ASSERT_TRUE(LoadTrack(fresh, again));
        EXPECT_EQ(Sample<Vector3>(fresh, t).mValue, value) << t;
    }
}

TEST(PackedComponentKeysTest, EmptyTracksAndAdditiveEmptyTracks)
{
    CompressedVector3Keys2 vectors;
    CompressedQuaternionKeys2 rotations;
    CompressedTransformKeys transforms;
    EXPECT_EQ(Sample<Vector3>(vectors, 1.0f, 0.5f).mValue, Vector3());
    EXPECT_EQ(Sample<Vector3>(vectors, 1.0f, 0.5f).mContribution, 0.0f);
    EXPECT_EQ(Sample<Quaternion>(rotations, 1.0f).mValue, Quaternion());
    const ComputedValue<Transform> zero = Sample<Transform>(transforms, 1.0f);
    EXPECT_EQ(zero.mValue.mRot, Quaternion(0, 0, 0, 0));
    EXPECT_EQ(zero.mValue.mTrans, Vector3());
    transforms.mFlags.Set(eAnimValue_Additive);
    EXPECT_EQ(Sample<Transform>(transforms, 1.0f).mAdditiveValue.mRot, Quaternion());
    // The base answers stand.
    EXPECT_EQ(vectors.Clone(), nullptr);
    EXPECT_EQ(vectors.GetFirstKeyTime(), 10000.0f);
    EXPECT_FALSE(vectors.IsEmpty());
    EXPECT_EQ(vectors.GetValueClassDescription(), GetMetaClassDescription<Vector3>());
    EXPECT_EQ(transforms.GetValueClassDescription(), GetMetaClassDescription<Transform>());
}

// A track of the given value stream with keys at whole seconds.
template <class Track>
void AttachTrack(Track& track, const BitWriter& values, uint32_t keys, std::vector<uint8_t>& valueBytes,
                 std::vector<uint8_t>& timeBytes)
{
    valueBytes = values.Bytes();
    timeBytes = WholeSecondTimes(keys);
    EXPECT_TRUE(track.AttachStreams(valueBytes.data(), static_cast<uint32_t>(valueBytes.size()), timeBytes.data(),
                                    static_cast<uint32_t>(timeBytes.size())));
}

TEST(PackedComponentKeysTest, BlocksWithoutWidthsRepeatOrKeepAdding)
{
    // Block 1: x width 4, one key of +1. Block 2: no widths (no scale), two keys.
    const struct
    {
        bool delta;
        float second;
        float third;
    } cases[] = {{false, 1.0f, 1.0f}, {true, 2.0f, 3.0f}};
    for (const auto& c : cases)
    {
        ComponentHeader header;
        header.keys = 3;
        header.widthFields = {3, 0, 0};
        BitWriter w = header.Write();
        w.Bits(0, 1).Bits(4, 3).Bits(1, 2).Bits(15, 4);
        w.Bits(c.delta, 1).Bits(0, 3).Bits(2, 2);
        CompressedVector3Keys2 track;
        std::vector<uint8_t> values, times;
        AttachTrack(track, w, 3, values, times);
        EXPECT_EQ(Sample<Vector3>(track, 0.0f).mValue.x, 1.0f);
        EXPECT_EQ(Sample<Vector3>(track, 1.0f).mValue.x, c.second);
        EXPECT_EQ(Sample<Vector3>(track, 2.0f).mValue.x, c.third);
    }
}

// The keys of a long track in the order they are sampled: the last after one jump over all of
// them, every key forward one by one, then `jumps`.
std::vector<uint32_t> SampleOrder(uint32_t keys, std::initializer_list<uint32_t> jumps)
{
    std::vector<uint32_t> order = {keys - 1};
    for (uint32_t k = 0; k < keys; ++k)
        order.push_back(k);
    order.insert(order.end(), jumps);
    return order;
}

TEST(PackedComponentKeysTest, LongTracksDecodeTheSameKeysWhateverTheOrderOfSamples)
{
    // Stepped keys (each holds over its segment, so a sample is a key exactly) in blocks of every
    // kind: absolute and delta, widths 0 to 32, a block of length 0 (one key) and of length 1. The
    // stream is long enough that most keys decode in runs; it ends with the header of a block
    // without codes, whose keys read nothing.
    const struct
    {
        bool delta;
        uint32_t widths[3];
        uint32_t length;
    } blocks[] = {{false, {5, 0, 32}, 37}, {true, {1, 7, 3}, 1},    {true, {32, 2, 0}, 0}, {true, {4, 9, 11}, 30},
                  {false, {0, 0, 0}, 3},   {false, {8, 31, 1}, 10}, {true, {0, 0, 0}, 60}};
    constexpr uint32_t kKeys = 100;
    ComponentHeader header;
    header.keys = kKeys;
    header.widthFields = {6, 6, 6};
    header.countBits = 8;
    header.initialMode = 0;
    BitWriter w = header.Write();
    // The keys as the rules make them: a code of b bits is the change code / (2^b - 1) * 2 - 1
    // (scale 1), which delta blocks add to the previous change.
    std::vector<Vector3> expected;
    float value[3] = {0, 0, 0};
    float change[3] = {0, 0, 0};
    for (const auto& block : blocks)
    {
        w.Bits(block.delta, 1);
        for (uint32_t width : block.widths)
            w.Bits(width, 6);
        w.Bits(block.length, 8);
        for (uint32_t k = 0; k < std::max(block.length, 1u) && expected.size() < kKeys; ++k)
        {
            for (uint32_t c = 0; c < 3; ++c)
            {
                const uint32_t width = block.widths[c];
                const uint32_t hash = static_cast<uint32_t>(expected.size()) * 2654435761u + c * 40503u;
                const uint32_t code = width > 0 ? hash >> (32 - width) : 0;
                if (width > 0)
                    w.Bits(code, width);
                float delta = Dequantise(code, width, 1.0f, true);
                if (block.delta)
                    delta += change[c];
                change[c] = delta;
                value[c] += delta;
            }
            expected.emplace_back(value[0], value[1], value[2]);
        }
    }
    ASSERT_EQ(expected.size(), kKeys);
    CompressedVector3Keys2 track;
    std::vector<uint8_t> values, times;
    AttachTrack(track, w, kKeys, values, times);
    ASSERT_GT(values.size(), 8u * 16);
    for (uint32_t k : SampleOrder(kKeys, {50u, 2u, 99u, 36u, 37u, 38u, 0u, 67u, 68u}))
        EXPECT_EQ(Sample<Vector3>(track, static_cast<float>(k) + 0.5f).mValue, expected[k]) << k;
}

// A long rotation stream whose blocks carry raw scales and modes of their own, written with the
// keys its rules make; a block may name a width the decoder must refuse.
struct RotationStream
{
    struct Block
    {
        bool delta;
        uint32_t widths[4];
        uint32_t length;
        float scale;
        uint32_t mode;
    };
    BitWriter mBits;
    std::vector<Quaternion> mKeys;

    RotationStream(uint32_t keys, const std::vector<Block>& blocks)
    {
        ComponentHeader header;
        header.keys = keys;
        header.widthFields = {6, 6, 6, 6};
        header.scaleIndex = 15;
        header.countBits = 8;
        header.blockModes = true;
        mBits = header.Write();
        Quaternion value;
        float change[4] = {0, 0, 0, 0};
        for (const Block& block : blocks)
        {
            mBits.Bits(block.delta, 1);
            uint32_t keyBits = 0;
            for (uint32_t width : block.widths)
            {
                mBits.Bits(width, 6);
                keyBits += width;
            }
            mBits.Bits(block.length, 8);
            if (keyBits > 0)
                mBits.Float(block.scale);
            mBits.Bits(block.mode, 2);
            for (uint32_t k = 0; k < std::max(block.length, 1u) && mKeys.size() < keys; ++k)
            {
                float* components[4] = {&value.x, &value.y, &value.z, &value.w};
                for (uint32_t c = 0; c < 4; ++c)
                {
                    const uint32_t width = block.widths[c];
                    const uint32_t hash = static_cast<uint32_t>(mKeys.size()) * 2246822519u + c * 3266489917u;
                    const uint32_t code = width > 0 && width <= 32 ? hash >> (32 - width) : 0;
                    if (width > 0 && width <= 32)
                        mBits.Bits(code, width);
                    float delta = Dequantise(code, width, block.scale, true);
                    if (block.delta)
                        delta += change[c];
                    change[c] = delta;
                    *components[c] += delta;
                }
                value.Normalize();
                mKeys.push_back(value);
            }
        }
        // Room after the last key, so that every header above lies well clear of the end.
        for (int i = 0; i < 4; ++i)
            mBits.Bits(0, 32);
    }
};

TEST(PackedComponentKeysTest, LongRotationTracksWithBlockScalesAndModes)
{
    // Every block stepped (mode 0), so that a sample inside a segment is its first key exactly;
    // a block of knots (mode 1) shows that the modes are read in place.
    constexpr uint32_t kKeys = 120;
    const RotationStream stream(kKeys, {{false, {8, 8, 8, 8}, 29, 0.5f, 0},
                                        {true, {3, 0, 12, 5}, 1, 0.01f, 0},
                                        {false, {0, 0, 0, 0}, 4, 0.0f, 0},
                                        {true, {16, 1, 32, 7}, 25, 0.2f, 0},
                                        {false, {2, 2, 2, 2}, 0, 0.75f, 0},
                                        {false, {8, 8, 8, 8}, 40, 1.0f, 0},
                                        {false, {5, 6, 7, 8}, 10, 0.3f, 1},
                                        {true, {4, 4, 4, 4}, 30, 0.05f, 0}});
    ASSERT_EQ(stream.mKeys.size(), kKeys);
    CompressedQuaternionKeys2 track;
    std::vector<uint8_t> values, times;
    AttachTrack(track, stream.mBits, kKeys, values, times);
    // The knot block holds keys 100 to 109; a segment that starts there blends.
    auto stepped = [](uint32_t k) { return k < 100 || k > 109; };
    for (uint32_t k : SampleOrder(kKeys, {60u, 3u, 119u, 29u, 30u, 31u, 0u, 97u, 110u}))
    {
        if (stepped(k))
        {
            EXPECT_EQ(Sample<Quaternion>(track, static_cast<float>(k) + 0.5f).mValue, stream.mKeys[k]) << k;
        }
        // A key's own time ends the segment before it, which a stepped key holds.
        if (k == 0 || stepped(k - 1))
        {
            EXPECT_EQ(Sample<Quaternion>(track, static_cast<float>(k)).mValue, stream.mKeys[k == 0 ? 0 : k - 1]) << k;
        }
    }
    EXPECT_EQ(Sample<Quaternion>(track, 100.5f).mValue,
              PackedComponentTraits<Quaternion>::Lerp(stream.mKeys[100], stream.mKeys[101], 0.5f));

    // The same stream with a width of 40 bits in a block far from the end: no keys at all.
    const RotationStream bad(
        kKeys,
        {{false, {8, 8, 8, 8}, 29, 0.5f, 0}, {true, {3, 40, 12, 5}, 30, 0.01f, 0}, {false, {8, 8, 8, 8}, 61, 1.0f, 0}});
    CompressedQuaternionKeys2 refused;
    std::vector<uint8_t> badValues = bad.mBits.Bytes();
    EXPECT_FALSE(refused.AttachStreams(badValues.data(), static_cast<uint32_t>(badValues.size()), times.data(),
                                       static_cast<uint32_t>(times.size())));
    EXPECT_EQ(refused.GetKeyCount(), 0u);
}

TEST(PackedComponentKeysTest, RawScalesModesPerBlockAndOneKeyTracks)
{
    // Raw scale 3.0 after the block length; block modes: stepped, then knot.
    ComponentHeader header;
    header.keys = 3;
    header.widthFields = {0, 2, 0};
    header.scaleIndex = 15;
    header.blockModes = true;
    header.initialMode = 2;
    BitWriter w = header.Write();
    w.Bits(0, 1).Bits(1, 2).Bits(1, 2).Float(3.0f).Bits(0, 2).Bits(1, 1);            // key 0: y +3, stepped
    w.Bits(0, 1).Bits(1, 2).Bits(2, 2).Float(3.0f).Bits(1, 2).Bits(0, 1).Bits(1, 1); // keys 1, 2: -3, +3, knot
    CompressedVector3Keys2 track;
    std::vector<uint8_t> values, times;
    AttachTrack(track, w, 3, values, times);
    // A stepped key holds to the end of its segment (a key's own time ends the segment before
    // it); from knot to knot the blend is straight.
    EXPECT_EQ(Sample<Vector3>(track, 0.75f).mValue, Vector3(0, 3, 0));
    EXPECT_EQ(Sample<Vector3>(track, 1.0f).mValue, Vector3(0, 3, 0));
    EXPECT_EQ(Sample<Vector3>(track, 1.25f).mValue, Vector3(0, 0.75f, 0));
    EXPECT_EQ(Sample<Vector3>(track, 1.5f).mValue, Vector3(0, 1.5f, 0));

    // A smooth last key, after the end: the spline through the key before it and three copies of
    // the last key, at u = min(time - last time, 1).
    ComponentHeader smoothHeader;
    smoothHeader.keys = 2;
    smoothHeader.widthFields = {3, 0, 0};
    smoothHeader.initialMode = 2;
    BitWriter smooth = smoothHeader.Write();
    smooth.Bits(0, 1).Bits(1, 3).Bits(2, 2).Bits(1, 1).Bits(1, 1);
    CompressedVector3Keys2 ending;
    AttachTrack(ending, smooth, 2, values, times);
    const Vector3 lastKey(2, 0, 0);
    EXPECT_EQ(Sample<Vector3>(ending, 1.5f).mValue,
              PackedComponentTraits<Vector3>::Spline(Vector3(1, 0, 0), lastKey, lastKey, lastKey, 0.5f));
    EXPECT_NE(Sample<Vector3>(ending, 1.5f).mValue, lastKey);
    EXPECT_EQ(Sample<Vector3>(ending, 4.0f).mValue, lastKey);

    ComponentHeader single;
    single.keys = 1;
    single.widthFields = {3, 0, 0};
    BitWriter one = single.Write();
    one.Bits(0, 1).Bits(1, 3).Bits(1, 2).Bits(1, 1);
    CompressedVector3Keys2 constant;
    AttachTrack(constant, one, 1, values, times);
    for (float t : {-1.0f, 0.0f, 0.5f, 7.0f})
        EXPECT_EQ(Sample<Vector3>(constant, t).mValue, Vector3(1, 0, 0)) << t;
}

TEST(PackedComponentKeysTest, RotationTracksBlendOnTheArcAndScaleAdditiveResults)
{
    // Two keys adding 0.5 to y: each key is normalised after the addition.
    ComponentHeader header;
    header.keys = 2;
    header.widthFields = {0, 1, 0, 0};
    header.scaleIndex = 3; // 0.5
    BitWriter w = header.Write();
    w.Bits(0, 1).Bits(1, 1).Bits(2, 2).Bits(1, 1).Bits(1, 1);
    CompressedQuaternionKeys2 track;
    std::vector<uint8_t> values, times;
    AttachTrack(track, w, 2, values, times);
    Quaternion first(0, 0.5f, 0, 1);
    first.Normalize();
    Quaternion second(first.x, first.y + 0.5f, first.z, first.w);
    second.Normalize();
    EXPECT_EQ(Sample<Quaternion>(track, 0.0f).mValue, first);
    EXPECT_EQ(Sample<Quaternion>(track, 1.0f).mValue, second);
    Quaternion middle;
    Slerp(middle, first, second, 0.5f);
    EXPECT_EQ(Sample<Quaternion>(track, 0.5f).mValue, middle);

    // Halfway from the identity to a quarter turn about y is an eighth turn.
    Quaternion eighth;
    Slerp(eighth, Quaternion(), Quaternion(0, 0.70710677f, 0, 0.70710677f), 0.5f);
    EXPECT_NEAR(eighth.y, 0.382683426f, 2e-7f);
    EXPECT_NEAR(eighth.w, 0.923879504f, 2e-7f);

    track.mFlags.Set(eAnimValue_Additive);
    Quaternion halfway;
    Slerp(halfway, Quaternion(), second, 0.5f);
    const ComputedValue<Quaternion> additive = Sample<Quaternion>(track, 1.0f, 0.5f);
    EXPECT_EQ(additive.mAdditiveValue, halfway);
    EXPECT_EQ(additive.mContribution, 0.0f);
    EXPECT_EQ(Sample<Quaternion>(track, 1.0f, 1.0f).mAdditiveValue, second);
}

TEST(PackedComponentKeysTest, TransformTracksCarryARotationAndATranslation)
{
    // Translation x width 4 and rotation w width 1, scale 1.0 (index 6): two keys.
    ComponentHeader header;
    header.keys = 2;
    header.widthFields = {0, 0, 0, 1, 3, 0, 0};
    header.scaleIndex = 6;
    BitWriter w = header.Write();
    w.Bits(0, 1).Bits(1, 1).Bits(4, 3).Bits(2, 2);
    w.Bits(1, 1).Bits(15, 4); // key 0: w +1, x +1
    w.Bits(0, 1).Bits(5, 4);  // key 1: w -1, x +(5 * 2 / 15 - 1)
    CompressedTransformKeys track;
    std::vector<uint8_t> values, times;
    AttachTrack(track, w, 2, values, times);
    const float reciprocal = 1.0f / 15.0f;
    const float x0 = 15.0f * 2.0f * reciprocal - 1.0f;
    const float x1 = x0 + (5.0f * 2.0f * reciprocal - 1.0f);
    const ComputedValue<Transform> start = Sample<Transform>(track, 0.0f, 0.25f);
    EXPECT_EQ(start.mValue.mRot, Quaternion());
    EXPECT_EQ(start.mValue.mTrans, Vector3(x0, 0, 0));
    EXPECT_EQ(start.mTransContribution, 0.25f);
    EXPECT_EQ(start.mRotContribution, 0.25f);
    const Transform end = Sample<Transform>(track, 1.0f).mValue;
    EXPECT_EQ(end.mRot, Quaternion());
    EXPECT_EQ(end.mTrans, Vector3(x1, 0, 0));
    EXPECT_EQ(Sample<Transform>(track, 0.5f).mValue.mTrans, Vector3(x0 + (x1 - x0) * 0.5f, 0, 0));
}

TEST(PackedComponentKeysTest, ShortOrMalformedStreamsLeaveTheTrackEmpty)
{
    // A value stream of 4 bytes: its header alone takes 37 bits.
    Bytes cut = kVector3Payload;
    cut[0] = 0x04;
    PackedLoad shortLoad(cut);
    CompressedVector3Keys2 truncated;
    EXPECT_TRUE(LoadTrack(truncated, shortLoad));
    EXPECT_EQ(truncated.GetKeyCount(), 0u);
    EXPECT_EQ(Sample<Vector3>(truncated, 0.5f, 1.0f).mContribution, 0.0f);

    // A width of 127 bits.
    ComponentHeader header;
    header.keys = 1;
    header.widthFields = {7, 0, 0};
    BitWriter w = header.Write();
    w.Bits(0, 1).Bits(127, 7).Bits(1, 2);
    for (int i = 0; i < 8; ++i)
        w.Bits(0, 32);
    const std::vector<uint8_t> values = w.Bytes();
    const std::vector<uint8_t> times = WholeSecondTimes(1);
    CompressedVector3Keys2 wide;
    EXPECT_FALSE(wide.AttachStreams(values.data(), static_cast<uint32_t>(values.size()), times.data(),
                                    static_cast<uint32_t>(times.size())));
    EXPECT_EQ(wide.GetKeyCount(), 0u);

    // More keys than the time stream holds.
    PackedLoad fewTimes(Bytes{0x07, 0x03, 0xC0, 0x00, 0xA8, 0x04, 0xFF, 0x07, 0x01, 0x09});
    CompressedVector3Keys2 timeless;
    EXPECT_TRUE(LoadTrack(timeless, fewTimes));
    EXPECT_EQ(timeless.GetKeyCount(), 0u);

    // No room in the key buffer, or no key buffer: the load fails.
    PackedLoad small(kVector3Payload, 8);
    CompressedVector3Keys2 refused;
    EXPECT_FALSE(LoadTrack(refused, small));
    PackedLoad older(kVector3Payload, 0, false);
    EXPECT_FALSE(LoadTrack(refused, older));
}

} // namespace
