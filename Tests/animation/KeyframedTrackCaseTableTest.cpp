// The keyframed tracks of the four value types the registration describes (path-info keys, chore
// handles, vertex normals, transforms): the accessors of an empty track, the post-load fix-up of
// reciprocals and tangent modes, defaults, and the sample queries.

#include <cmath>

#include <gtest/gtest.h>

#include "animation/CompressedPathBlockingValue.h"
#include "animation/KeyframedValueInstantiations.h"
#include "animation/QXVertexSampleDataBase.h"

namespace
{
template <class T>
class KeyframedTrackCaseTableTest : public ::testing::Test
{
};
using DescribedTrackValues =
    ::testing::Types<CompressedPathBlockingValue::CompressedPathInfoKey, Handle<Chore>, QXNormalSample, Transform>;
TYPED_TEST_SUITE(KeyframedTrackCaseTableTest, DescribedTrackValues);

template <class T>
void PushKey(KeyframedValue<T>& track, float time, bool interpolate, TangentMode mode, float storedRecip = 7.0f)
{
    typename KeyframedValue<T>::Sample sample;
    sample.mTime = time;
    sample.mbInterpolateToNextKey = interpolate;
    sample.mTangentMode = mode;
    sample.mRecipTimeToNextSample = storedRecip;
    ASSERT_TRUE(track.mSamples.Push(sample));
}

TYPED_TEST(KeyframedTrackCaseTableTest, AnEmptyTrackAnswersItsBoundsAndNoSamples)
{
    KeyframedValue<TypeParam> track;
    EXPECT_EQ(track.GetFirstKeyTime(), 1000000.0f);
    EXPECT_EQ(track.GetLastKeyTime(), 0.0f);
    EXPECT_EQ(track.GetNumKeys(), 0);
    EXPECT_EQ(track.GetSample(0), nullptr);
    EXPECT_EQ(track.GetSampleValuePtr(0), nullptr);
    EXPECT_EQ(track.GetSampleValues(nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(track.IsEmpty());
    EXPECT_TRUE(track.IsConstant());
    track.FixupSamples(); // nothing to fix
    EXPECT_EQ(track.GetNumKeys(), 0);
}

TYPED_TEST(KeyframedTrackCaseTableTest, FixupGivesReciprocalsAboveTheGapFloorAndOneToTheLastKey)
{
    struct Case
    {
        const char* mpName;
        std::vector<float> mTimes;
        std::vector<float> mRecips;
    } const cases[] = {
        {"gap not above 0.0001", {1.0f, 1.00005f}, {0.0f, 1.0f}},
        {"half a second", {0.0f, 0.5f, 2.5f}, {2.0f, 0.5f, 1.0f}},
        {"one key, whatever was stored", {3.0f}, {1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        KeyframedValue<TypeParam> track;
        for (float time : c.mTimes)
            PushKey(track, time, true, eTangentSmooth);
        track.FixupSamples();
        ASSERT_EQ(track.GetNumKeys(), static_cast<int32_t>(c.mRecips.size()));
        for (size_t i = 0; i < c.mRecips.size(); ++i)
            EXPECT_FLOAT_EQ(track.mSamples[static_cast<int32_t>(i)].mRecipTimeToNextSample, c.mRecips[i]) << i;
        EXPECT_EQ(track.IsConstant(), c.mTimes.size() < 2);
        EXPECT_FALSE(track.IsEmpty());
        EXPECT_EQ(track.GetFirstKeyTime(), c.mTimes.front());
        EXPECT_EQ(track.GetLastKeyTime(), c.mTimes.back());
    }
}

TYPED_TEST(KeyframedTrackCaseTableTest, FixupResolvesUnknownTangentsByInterpolationAndKeepsTheRest)
{
    KeyframedValue<TypeParam> track;
    PushKey(track, 0.0f, false, eTangentUnknown);
    PushKey(track, 1.0f, true, eTangentUnknown);
    PushKey(track, 2.0f, false, eTangentSmooth);
    PushKey(track, 3.0f, true, eTangentFlat);
    track.FixupSamples();
    const TangentMode expected[] = {eTangentStepped, eTangentKnot, eTangentSmooth, eTangentFlat};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(track.mSamples[i].mTangentMode, expected[i]) << i;
}

TYPED_TEST(KeyframedTrackCaseTableTest, SamplesAndTheirValuesAreReachedByIndexInRange)
{
    KeyframedValue<TypeParam> track;
    PushKey(track, 0.25f, false, eTangentStepped);
    PushKey(track, 0.75f, true, eTangentKnot);
    EXPECT_EQ(track.GetSample(1), &track.mSamples[1]);
    EXPECT_EQ(track.GetSampleValuePtr(1), &track.mSamples[1].mValue);
    EXPECT_EQ(track.GetSample(2), nullptr);
    EXPECT_EQ(track.GetSample(-1), nullptr);
    EXPECT_EQ(track.GetSampleClassDescription(), GetMetaClassDescription<typename KeyframedValue<TypeParam>::Sample>());
    EXPECT_EQ(track.GetValueClassDescription(), GetMetaClassDescription<TypeParam>());

    float times[2] = {};
    int32_t modes[2] = {};
    EXPECT_EQ(track.GetSampleValues(times, modes, nullptr), 2);
    EXPECT_EQ(times[0], 0.25f);
    EXPECT_EQ(times[1], 0.75f);
    EXPECT_EQ(modes[0], eTangentStepped);
    EXPECT_EQ(modes[1], eTangentKnot);
}

TEST(KeyframedTrackDefaultsTest, NewTracksAndKeysStartFromTheTableDefaults)
{
    KeyframedValue<Transform> transforms;
    EXPECT_EQ(transforms.mMinVal.mRot, Quaternion());
    EXPECT_EQ(transforms.mMinVal.mTrans, Vector3());
    EXPECT_EQ(transforms.mMaxVal.mRot, Quaternion());
    EXPECT_EQ(transforms.mMaxVal.mTrans, Vector3());
    EXPECT_EQ(transforms.mMinVal.mRot.w, 1.0f);

    const CompressedPathBlockingValue::CompressedPathInfoKey key;
    EXPECT_EQ(key.mfDampingFactor, 12.5f);
    EXPECT_EQ(key.mFocusAgentOffset, Vector3());
    EXPECT_EQ(key.mFocusAgentName, Symbol());
    KeyframedValue<CompressedPathBlockingValue::CompressedPathInfoKey> keys;
    EXPECT_EQ(keys.mMinVal.mfDampingFactor, 12.5f);
    EXPECT_EQ(keys.mMaxVal.mfDampingFactor, 12.5f);

    KeyframedValue<QXNormalSample> normals;
    EXPECT_EQ(normals.mMinVal.mpData.Get(), nullptr);
    EXPECT_EQ(normals.mMaxVal.mpData.Get(), nullptr);
}

TEST(KeyframedTrackDefaultsTest, MakeUniqueNormalCopiesOnlyASharedRecord)
{
    Ptr<QXVertexSampleDataBase> first;
    QXVertexSampleDataBase* record = QXVertexSampleDataBase::Create(first);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mVertSize, 12);
    EXPECT_EQ(record->mNumVerts, 0);
    ASSERT_TRUE(record->Resize(2));
    const float sample[3] = {1.0f, 2.0f, 3.0f};
    record->SetSample(1, sample);

    // Held once: the same record comes back.
    EXPECT_EQ(QXVertexSampleDataBase::MakeUniqueNormal(first), record);
    EXPECT_EQ(record->GetRefCount(), 1);

    // Held twice: a private copy, and the other holder keeps the original with one count less.
    Ptr<QXVertexSampleDataBase> second = first;
    EXPECT_EQ(record->GetRefCount(), 2);
    QXVertexSampleDataBase* copy = QXVertexSampleDataBase::MakeUniqueNormal(second);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, record);
    EXPECT_EQ(second.Get(), copy);
    EXPECT_EQ(first.Get(), record);
    EXPECT_EQ(record->GetRefCount(), 1);
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_TRUE(copy->Equals(*record));
    EXPECT_EQ(copy->GetNormal(1)[2], 3.0f);
}
} // namespace
