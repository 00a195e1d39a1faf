// The key arrays of keyframed values: growth, the default key, the container slots that generic
// code edits them through, and the references their handle keys hold.

#include <gtest/gtest.h>

#include <utility>

#include "KeyframedTrackBuilder.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"

namespace
{

using FloatSample = KeyframedValueSample<float>;

void ExpectDefaultSample(const FloatSample& s)
{
    EXPECT_EQ(s.mTime, 0.0f);
    EXPECT_EQ(s.mRecipTimeToNextSample, 1.0f);
    EXPECT_TRUE(s.mbInterpolateToNextKey);
    EXPECT_EQ(s.mTangentMode, eTangentUnknown);
    EXPECT_EQ(s.mValue, 0.0f);
}

FloatSample MakeSample(float time, float value)
{
    FloatSample s;
    s.mTime = time;
    s.mValue = value;
    s.mTangentMode = eTangentKnot;
    s.mbInterpolateToNextKey = false;
    return s;
}

TEST(SampleArrayTest, AppendingGrowsByFourThenDoublesAndKeepsEveryKey)
{
    struct GrowthStep
    {
        int32_t mAppends;
        int32_t mCapacity;
    };
    const GrowthStep steps[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {17, 32}};
    DCArray<FloatSample> samples;
    int32_t appended = 0;
    for (const GrowthStep& step : steps)
    {
        for (; appended < step.mAppends; ++appended)
        {
            FloatSample* s = samples.AddDefault();
            ASSERT_NE(s, nullptr);
            *s = MakeSample(static_cast<float>(appended), static_cast<float>(appended * 10));
        }
        EXPECT_EQ(samples.mCapacity, step.mCapacity) << step.mAppends;
        for (int32_t i = 0; i < appended; ++i)
            EXPECT_EQ(samples[i].mValue, static_cast<float>(i * 10));
    }
}

TEST(SampleArrayTest, ColorKeysDefaultToOpaque)
{
    DCArray<KeyframedValueSample<Color>> samples;
    EXPECT_EQ(samples.AddDefault()->mValue, Color(0, 0, 0, 1));
}

TEST(SampleArrayTest, SlotsInsertSetAndRemoveKeys)
{
    DCArray<FloatSample> samples;
    ContainerInterface& container = samples;
    const FloatSample a = MakeSample(1, 10), b = MakeSample(2, 20), c = MakeSample(3, 30);
    container.AddElement(0, nullptr, &b, nullptr);
    container.AddElement(1, nullptr, &c, nullptr); // at the size: appends
    container.AddElement(0, nullptr, &a, nullptr); // in front: the others move up
    ASSERT_EQ(container.GetSize(), 3);
    EXPECT_EQ(samples[0].mValue, 10.0f);
    EXPECT_EQ(samples[1].mValue, 20.0f);
    EXPECT_EQ(samples[2].mValue, 30.0f);
    EXPECT_EQ(samples[2].mTangentMode, eTangentKnot);
    EXPECT_FALSE(samples[2].mbInterpolateToNextKey);

    container.AddElement(1, nullptr, nullptr, nullptr);
    ExpectDefaultSample(samples[1]);
    EXPECT_EQ(samples[2].mValue, 20.0f);

    container.SetElement(3, nullptr, nullptr, nullptr); // resets the whole key, its time too
    ExpectDefaultSample(samples[3]);
    // Out of range: ignored.
    container.SetElement(4, nullptr, &a, nullptr);
    container.AddElement(6, nullptr, &a, nullptr);
    EXPECT_EQ(container.GetSize(), 4);
    EXPECT_EQ(container.GetElementName(3), String("3"));
    EXPECT_EQ(container.GetElement(2), &samples[2]);
}

TEST(SampleArrayTest, RemovingKeepsTheBlock)
{
    DCArray<FloatSample> samples;
    samples.RemoveElement(0); // empty: nothing
    EXPECT_EQ(samples.GetSize(), 0);
    // The last index removes the last sample; an index past the end removes none.
    for (auto [index, size] : {std::pair{2, 2}, std::pair{3, 3}, std::pair{7, 3}})
    {
        samples.ClearElements();
        for (float v : {1.0f, 2.0f, 3.0f})
            *samples.AddDefault() = MakeSample(v, v);
        samples.RemoveElement(index);
        ASSERT_EQ(samples.GetSize(), size) << index;
        EXPECT_EQ(samples[1].mValue, 2.0f);
        EXPECT_EQ(samples.mCapacity, 4);
    }
    samples.RemoveElement(2);
    samples.RemoveElement(0);
    EXPECT_EQ(samples[0].mValue, 2.0f);

    FloatSample* block = samples.mpStorage;
    samples.ClearElements();
    EXPECT_EQ(samples.mCapacity, 4);
    for (int i = 0; i < 4; ++i)
        samples.AddDefault();
    EXPECT_EQ(samples.mpStorage, block);
}

TEST(SampleArrayTest, ResizeSlotConstructsDefaultKeys)
{
    DCArray<KeyframedValueSample<String>> samples;
    ContainerInterface& container = samples;
    ASSERT_TRUE(container.Resize(3));
    EXPECT_EQ(container.GetSize(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(samples[i].mValue, String());
        EXPECT_EQ(samples[i].mRecipTimeToNextSample, 1.0f);
    }
    EXPECT_FALSE(container.Resize(-1));
    EXPECT_EQ(container.GetSize(), 3);
}

TEST(SampleArrayTest, HandleKeysHoldOneReferencePerLiveKey)
{
    const Handle<PropertySet> h = Handle<PropertySet>::HandleFromName(Symbol("sample-array.prop"));
    ASSERT_FALSE(h.IsNull());
    HandleObjectInfo* record = h.GetHandleObjectInfo();
    const int32_t base = record->GetRefCount();
    {
        KeyframedValue<Handle<PropertySet>> track;
        KeyframedValueSample<Handle<PropertySet>> key;
        key.mValue = h;
        ContainerInterface& container = track.mSamples;
        container.AddElement(0, nullptr, &key, nullptr);
        container.AddElement(0, nullptr, &key, nullptr);
        container.AddElement(0, nullptr, nullptr, nullptr);
        EXPECT_EQ(record->GetRefCount(), base + 3); // two keys and `key` itself
        container.RemoveElement(1);
        EXPECT_EQ(record->GetRefCount(), base + 2);
        std::unique_ptr<KeyframedValue<Handle<PropertySet>>> copy(track.Clone());
        EXPECT_EQ(record->GetRefCount(), base + 3);
        container.ClearElements();
        EXPECT_EQ(record->GetRefCount(), base + 2);
    }
    EXPECT_EQ(record->GetRefCount(), base);
}

TEST(SampleArrayTest, DescriptionsNameTheKeyAndItsArray)
{
    KeyframedValue<Vector3> track;
    EXPECT_EQ(track.mSamples.GetContainerDataClassDescription(), track.GetSampleClassDescription());
    EXPECT_EQ(track.mSamples.GetMetaClassDescription()->GetName(), String("DCArray<KeyframedValue<Vector3>::Sample>"));
}

} // namespace
