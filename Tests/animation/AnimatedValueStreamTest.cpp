// The stored forms of keyframed and single values: their bytes, both readers, round trips through
// the binary and JSON streams for every key type, and stored data that does not fit.

#include <utility>

#include <gtest/gtest.h>

#include "AnimatedValueStreamSupport.h"
#include "animation/AnimatedValueSerialize.h"

namespace
{

template <class T>
KeyframedValue<T> MakeTrack(const std::vector<KeyRow<T>>& keys, const T& minimum, const T& maximum)
{
    KeyframedValue<T> track;
    track.mName = Symbol("stored track");
    track.mFlags.mFlags = 0x03010000u;
    track.mMinVal = minimum;
    track.mMaxVal = maximum;
    FillTrack(track, keys);
    track.mSamples[0].mbInterpolateToNextKey = false;
    return track;
}

template <class T, class Equal>
void ExpectKeyframedRoundTrip(const std::vector<KeyRow<T>>& keys, const T& minimum, const T& maximum, Equal equal)
{
    KeyframedValue<T> original = MakeTrack(keys, minimum, maximum);
    ExpectRoundTrips(original, [&](const KeyframedValue<T>& copy, const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(copy.mName, original.mName);
        EXPECT_EQ(copy.mFlags.mFlags, original.mFlags.mFlags);
        EXPECT_TRUE(equal(copy.mMinVal, minimum));
        EXPECT_TRUE(equal(copy.mMaxVal, maximum));
        ASSERT_EQ(copy.GetNumKeys(), original.GetNumKeys());
        for (int32_t i = 0; i < copy.GetNumKeys(); ++i)
        {
            EXPECT_EQ(copy.mSamples[i].mTime, original.mSamples[i].mTime) << i;
            EXPECT_EQ(copy.mSamples[i].mTangentMode, original.mSamples[i].mTangentMode) << i;
            EXPECT_EQ(copy.mSamples[i].mbInterpolateToNextKey, original.mSamples[i].mbInterpolateToNextKey) << i;
            EXPECT_EQ(copy.mSamples[i].mRecipTimeToNextSample, original.mSamples[i].mRecipTimeToNextSample) << i;
            EXPECT_TRUE(equal(copy.mSamples[i].mValue, original.mSamples[i].mValue)) << i;
        }
    });
}

template <class T, class Equal>
void ExpectSingleRoundTrip(const T& value, Equal equal)
{
    SingleValue<T> original(value);
    ExpectRoundTrips(
        original, [&](const SingleValue<T>& copy, const char* how) { EXPECT_TRUE(equal(copy.mValue, value)) << how; });
}

// Where the default section of a written stream starts: after the header and its class list.
size_t DefaultSectionStart(const Bytes& stream)
{
    return 20 + 12 * static_cast<size_t>(ReadU32(stream, 16));
}

const auto kSame = [](const auto& a, const auto& b) { return a == b; };
const auto kSameRecord = [](const HandleBase& a, const HandleBase& b) {
    return a.GetObjectName() == b.GetObjectName();
};
const auto kSameClip = [](const AnimOrChore& a, const AnimOrChore& b) {
    return a.mhAnim.GetObjectName() == b.mhAnim.GetObjectName() &&
           a.mhChore.GetObjectName() == b.mhChore.GetObjectName();
};

TEST(AnimatedValueStreamTest, EveryKeyTypeRoundTripsThroughBothStreams)
{
    ExpectKeyframedRoundTrip<float>({{0, 1.5f, eTangentKnot}, {0.5f, -2, eTangentSmooth}, {2, 3, eTangentFlat}}, -2, 3,
                                    kSame);
    ExpectKeyframedRoundTrip<int32_t>({{0, -7, eTangentKnot}, {1, INT32_MAX, eTangentStepped}}, -7, INT32_MAX, kSame);
    ExpectKeyframedRoundTrip<uint64_t>({{0, 0, eTangentKnot}, {1, UINT64_MAX, eTangentKnot}}, 0, UINT64_MAX, kSame);
    ExpectKeyframedRoundTrip<bool>({{0, true, eTangentStepped}, {1, false, eTangentStepped}}, false, true, kSame);
    ExpectKeyframedRoundTrip<Vector2>({{0, Vector2(1, 2), eTangentKnot}, {1, Vector2(3, 4), eTangentKnot}},
                                      Vector2(1, 2), Vector2(3, 4), kSame);
    ExpectKeyframedRoundTrip<Vector3>({{0, Vector3(1, 2, 3), eTangentSmooth}}, Vector3(-1, -2, -3), Vector3(4, 5, 6),
                                      kSame);
    ExpectKeyframedRoundTrip<Vector4>({{0, Vector4(1, 2, 3, 4), eTangentFlat}, {3, Vector4(5, 6, 7, 8), eTangentFlat}},
                                      Vector4(), Vector4(9, 9, 9, 9), kSame);
    ExpectKeyframedRoundTrip<Color>({{0, Color(0.1f, 0.2f, 0.3f, 0.4f), eTangentKnot}}, Color(0, 0, 0, 0),
                                    Color(1, 1, 1, 1), kSame);
    ExpectKeyframedRoundTrip<String>({{0, String("first"), eTangentStepped}, {1, String(""), eTangentStepped}},
                                     String("a"), String("z"), kSame);
    ExpectKeyframedRoundTrip<Symbol>({{0, Symbol("one"), eTangentKnot}, {1, Symbol("two"), eTangentKnot}}, Symbol(),
                                     Symbol("max"), kSame);
    const Handle<PropertySet> h = Handle<PropertySet>::HandleFromName(Symbol("stored.prop"));
    ExpectKeyframedRoundTrip<Handle<PropertySet>>({{0, h, eTangentKnot}, {1, Handle<PropertySet>(), eTangentKnot}},
                                                  Handle<PropertySet>(), h, kSameRecord);
    AnimOrChore clip;
    clip.SetChore(Handle<Chore>(ResourceAddress(Symbol("stored.chore"))));
    ExpectKeyframedRoundTrip<AnimOrChore>({{0, clip, eTangentStepped}, {1, AnimOrChore(), eTangentStepped}},
                                          AnimOrChore(), clip, kSameClip);

    ExpectKeyframedRoundTrip<ScriptEnum>({{0, ScriptEnum{String("eA")}, eTangentKnot}}, ScriptEnum(),
                                         ScriptEnum{String("eZ")}, kSame);

    ExpectSingleRoundTrip<float>(2.5f, kSame);
    ExpectSingleRoundTrip<ScriptEnum>(ScriptEnum{String("eOpen")}, kSame);
    ExpectSingleRoundTrip<int32_t>(-3, kSame);
    ExpectSingleRoundTrip<uint64_t>(UINT64_MAX - 1, kSame);
    ExpectSingleRoundTrip<bool>(true, kSame);
    ExpectSingleRoundTrip<Vector2>(Vector2(1, -1), kSame);
    ExpectSingleRoundTrip<Vector3>(Vector3(1, -1, 2), kSame);
    ExpectSingleRoundTrip<Vector4>(Vector4(1, -1, 2, -2), kSame);
    ExpectSingleRoundTrip<Color>(Color(0.5f, 0.25f, 0.125f, 1), kSame);
    ExpectSingleRoundTrip<String>(String("single"), kSame);
    ExpectSingleRoundTrip<Symbol>(Symbol("single"), kSame);
    ExpectSingleRoundTrip<Handle<PropertySet>>(h, kSameRecord);
    ExpectSingleRoundTrip<AnimOrChore>(clip, kSameClip);
}

TEST(AnimatedValueStreamTest, StoredFormsHaveTheirBytes)
{
    KeyframedValue<Vector3> vectors =
        MakeTrack<Vector3>({{0.5f, Vector3(1, 2, 3), eTangentSmooth}}, Vector3(), Vector3());
    const Bytes vectorSection = DefaultSection(WriteObject(vectors));
    ASSERT_EQ(vectorSection.size(), 73u);
    EXPECT_EQ(ReadU32(vectorSection, 0), 20u); // the typed interface's block
    EXPECT_EQ(ReadU32(vectorSection, 4), 16u); // the base's block: name and flags
    EXPECT_EQ(ReadU64(vectorSection, 8), Symbol("stored track").GetCRC());
    EXPECT_EQ(ReadU32(vectorSection, 16), 0x03010000u);
    EXPECT_EQ(ReadU32(vectorSection, 44), 29u); // the keys' block, after two unblocked vectors
    EXPECT_EQ(ReadU32(vectorSection, 48), 1u);
    EXPECT_EQ(vectorSection[56], '0'); // the interpolate flag, cleared by MakeTrack
    EXPECT_EQ(ReadU32(vectorSection, 57), static_cast<uint32_t>(eTangentSmooth));

    KeyframedValue<float> floats = MakeTrack<float>({{0, 1, eTangentKnot}, {1, 2, eTangentKnot}}, 0, 2);
    EXPECT_EQ(DefaultSection(WriteObject(floats)).size(), 62u);

    // A text value carries a block before each value.
    KeyframedValue<String> texts = MakeTrack<String>({{0, String("ab"), eTangentStepped}}, String(), String());
    EXPECT_EQ(DefaultSection(WriteObject(texts)).size(), 20u + 2 * (4 + 4) + (4 + 4 + 4 + 1 + 4 + 4 + 4 + 2));

    // A single value stores its value only: a vector as the escape word and the full vector.
    SingleValue<Vector3> single(Vector3(1, 2, 3));
    single.mName = Symbol("not stored");
    const Bytes singleSection = DefaultSection(WriteObject(single));
    ASSERT_EQ(singleSection.size(), 16u);
    EXPECT_EQ(ReadU32(singleSection, 0), 0xFFFFFFFFu);
    SingleValue<float> singleFloat(2.0f);
    EXPECT_EQ(DefaultSection(WriteObject(singleFloat)).size(), 4u);
}

TEST(AnimatedValueStreamTest, PackedSingleVectorsAndRotations)
{
    struct PackedCase
    {
        uint32_t mWord;
        Vector3 mExpected;
    };
    const PackedCase cases[] = {
        {0x00000000u, Vector3(-1, -1, -1)},       {0x3FFFFFFFu, Vector3(1, 1, 1)}, {0xBFFFFFFFu, Vector3(2, 2, 2)},
        {0x7FFFFFFFu, Vector3(1.5f, 1.5f, 1.5f)}, {0xC0000000u, Vector3(0, 0, 0)}, {0xFFFFFFFEu, Vector3(0, 0, 0)},
        {0x000003FFu, Vector3(1, -1, -1)},
    };
    SingleValue<Vector3> written(Vector3(7, 8, 9));
    const Bytes stream = WriteObject(written);
    const size_t at = 20 + 12 * static_cast<size_t>(ReadU32(stream, 16));
    for (const PackedCase& c : cases)
    {
        EXPECT_EQ(DecodePackedVector3(c.mWord), c.mExpected) << c.mWord;
        // The same word inside a stored single value (the full vector after it is left unread).
        Bytes bytes = stream;
        std::memcpy(bytes.data() + at, &c.mWord, 4);
        SingleValue<Vector3> read;
        EXPECT_EQ(ReadObject(bytes, read), eMetaOp_Succeed);
        EXPECT_EQ(read.mValue, c.mExpected) << c.mWord;
    }
    SingleValue<Vector3> full;
    ASSERT_EQ(ReadObject(stream, full), eMetaOp_Succeed);
    EXPECT_EQ(full.mValue, Vector3(7, 8, 9));

    // A rotation is one packed word, close to the rotation written.
    SingleValue<Quaternion> rotation(Quaternion(0, 0, 0.6f, 0.8f));
    const Bytes rotationSection = DefaultSection(WriteObject(rotation));
    EXPECT_EQ(rotationSection.size(), 4u);
    SingleValue<Quaternion> back;
    ASSERT_EQ(ReadObject(WriteObject(rotation), back), eMetaOp_Succeed);
    EXPECT_NEAR(back.mValue.z, 0.6f, 1e-3f);
    EXPECT_NEAR(back.mValue.w, 0.8f, 1e-3f);
}

TEST(AnimatedValueStreamTest, ASingleValueThatDoesNotReadFailsTheLoad)
{
    SingleValue<String> single(String("hello"));
    Bytes bytes = WriteObject(single);
    const size_t at = 20 + 12 * static_cast<size_t>(ReadU32(bytes, 16));
    for (const uint32_t length : {5u, 0x7FFFFFFFu})
    {
        std::memcpy(bytes.data() + at, &length, 4);
        ByteSource source(bytes);
        MetaStream stream;
        ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
        SingleValue<String> read;
        EXPECT_EQ(MetaSerializeObject(&stream, &read, GetMetaClassDescription<SingleValue<String>>()), eMetaOp_Succeed);
        const bool failed = length != 5u;
        EXPECT_EQ(stream.ReportMessages(), failed) << length;
        if (!failed)
        {
            EXPECT_EQ(read.mValue, String("hello"));
        }
    }
}

TEST(AnimatedValueStreamTest, DirectReadKeepsStoredModesAndDerivesGaps)
{
    KeyframedValue<float> original;
    FillTrack<float>(original, {{1.0f, 1, eTangentUnknown}, {1.00005f, 2, eTangentUnknown}, {1.5f, 3, eTangentUnknown}},
                     false);
    const Bytes binary = WriteObject(original);

    KeyframedValue<float> direct;
    ASSERT_EQ(ReadObject(binary, direct), eMetaOp_Succeed);
    ASSERT_EQ(direct.GetNumKeys(), 3);
    EXPECT_EQ(direct.mSamples[0].mRecipTimeToNextSample, 0.0f);
    EXPECT_FLOAT_EQ(direct.mSamples[1].mRecipTimeToNextSample, 1.0f / (1.5f - 1.00005f));
    EXPECT_EQ(direct.mSamples[2].mRecipTimeToNextSample, 1.0f);
    EXPECT_EQ(direct.mSamples[0].mTangentMode, eTangentUnknown);

    // The general reader resolves the modes.
    KeyframedValue<float> general;
    ASSERT_EQ(ReadJsonObject(WriteJsonObject(original), general), eMetaOp_Succeed);
    ASSERT_EQ(general.GetNumKeys(), 3);
    EXPECT_EQ(general.mSamples[0].mTangentMode, eTangentKnot);
    EXPECT_EQ(general.mSamples[0].mRecipTimeToNextSample, 0.0f);
    EXPECT_EQ(general.mSamples[2].mRecipTimeToNextSample, 1.0f);
}

// A track of many keys whole is read some keys at a time: every key, on both sides of each
// boundary and in the last, short group, reads as the general reader reads it (values the JSON
// text holds exactly).
TEST(AnimatedValueStreamTest, DirectReadOfManyKeysEqualsTheGeneralRead)
{
    const TangentMode modes[] = {eTangentKnot, eTangentStepped, eTangentFlat, eTangentSmooth};
    for (const int32_t count : {127, 128, 129, 300})
    {
        SCOPED_TRACE(count);
        std::vector<KeyRow<Vector3>> rows;
        for (int32_t i = 0; i < count; ++i)
        {
            // Every seventh gap too small to divide by.
            const float time = static_cast<float>(i) * 0.25f + (i % 7 == 6 ? 0.0f : 0.125f * static_cast<float>(i % 3));
            rows.push_back(
                {time,
                 Vector3(static_cast<float>(i), -0.5f * static_cast<float>(i), 0.125f * static_cast<float>(i % 9)),
                 modes[i % 4]});
        }
        KeyframedValue<Vector3> original = MakeTrack<Vector3>(rows, Vector3(-1, -2, -3), Vector3(1, 2, 3));
        for (int32_t i = 0; i < count; i += 5)
            original.mSamples[i].mbInterpolateToNextKey = false;
        KeyframedValue<Vector3> direct;
        ASSERT_EQ(ReadObject(WriteObject(original), direct), eMetaOp_Succeed);
        KeyframedValue<Vector3> general;
        ASSERT_EQ(ReadJsonObject(WriteJsonObject(original), general), eMetaOp_Succeed);
        ASSERT_EQ(direct.GetNumKeys(), count);
        ASSERT_EQ(general.GetNumKeys(), count);
        for (int32_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(direct.mSamples[i].mTime, general.mSamples[i].mTime) << i;
            EXPECT_EQ(direct.mSamples[i].mValue, general.mSamples[i].mValue) << i;
            EXPECT_EQ(direct.mSamples[i].mTangentMode, general.mSamples[i].mTangentMode) << i;
            EXPECT_EQ(direct.mSamples[i].mbInterpolateToNextKey, general.mSamples[i].mbInterpolateToNextKey) << i;
            EXPECT_EQ(direct.mSamples[i].mRecipTimeToNextSample, general.mSamples[i].mRecipTimeToNextSample) << i;
        }
    }
}

// The track read back from its stream with the stored key count replaced; the count follows the
// two base blocks (20 bytes), the stored range and the keys' block size.
template <class T>
std::pair<int32_t, int32_t> ReadWithStoredCount(KeyframedValue<T>& track, size_t rangeBytes, uint32_t stored)
{
    Bytes bytes = WriteObject(track);
    const size_t countAt = DefaultSectionStart(bytes) + 20 + rangeBytes + 4;
    EXPECT_EQ(ReadU32(bytes, countAt), static_cast<uint32_t>(track.GetNumKeys()));
    std::memcpy(bytes.data() + countAt, &stored, 4);
    KeyframedValue<T> read;
    const int32_t result = ReadObject(bytes, read);
    return {result, read.GetNumKeys()};
}

TEST(AnimatedValueStreamTest, StoredCountsThatReadNothing)
{
    KeyframedValue<float> empty;
    KeyframedValue<float> back;
    ASSERT_EQ(ReadObject(WriteObject(empty), back), eMetaOp_Succeed);
    EXPECT_EQ(back.GetNumKeys(), 0);

    struct CountCase
    {
        uint32_t mStored;
        bool mSucceeds; // no key and nothing wrong; else refused
    };
    KeyframedValue<float> one = MakeTrack<float>({{0, 1, eTangentKnot}}, 0, 1);
    for (const CountCase c : {CountCase{0u, true}, CountCase{0xFFFFFFFFu, true}})
    {
        const auto [result, keys] = ReadWithStoredCount(one, 8, c.mStored);
        EXPECT_EQ(result == eMetaOp_Succeed, c.mSucceeds) << c.mStored;
        EXPECT_EQ(keys, 0) << c.mStored;
    }
    // More keys than the bytes left can hold.
    KeyframedValue<Vector3> two =
        MakeTrack<Vector3>({{0, Vector3(), eTangentKnot}, {1, Vector3(), eTangentKnot}}, Vector3(), Vector3());
    for (const CountCase c : {CountCase{3u, false}, CountCase{0x7FFFFFFFu, false}})
    {
        const auto [result, keys] = ReadWithStoredCount(two, 24, c.mStored);
        EXPECT_EQ(result == eMetaOp_Succeed, c.mSucceeds) << c.mStored;
        EXPECT_EQ(keys, 0) << c.mStored;
    }
}

} // namespace
