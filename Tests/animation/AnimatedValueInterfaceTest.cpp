// The interface every animated value shares: defaults of the base, names, flags and value kind,
// and the untyped key view of a keyframed value.

#include <memory>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"
#include "meta/MetaClassDescription.h"

namespace
{

TEST(AnimatedValueInterfaceTest, KeyRangeDefaults)
{
    AnimatedValueInterface<float> plain;
    KeyframedValue<float> emptyTrack;
    SingleValue<float> single;
    EXPECT_EQ(plain.GetFirstKeyTime(), 10000.0f);
    EXPECT_EQ(single.GetFirstKeyTime(), 10000.0f);
    EXPECT_EQ(emptyTrack.GetFirstKeyTime(), 1000000.0f);
    for (const AnimationValueInterfaceBase* value : {static_cast<const AnimationValueInterfaceBase*>(&plain),
                                                     static_cast<const AnimationValueInterfaceBase*>(&emptyTrack),
                                                     static_cast<const AnimationValueInterfaceBase*>(&single)})
        EXPECT_EQ(value->GetLastKeyTime(), 0.0f);

    KeyframedValue<float> track;
    FillTrack<float>(track, {{0.5f, 1, eTangentKnot}, {2.5f, 2, eTangentKnot}});
    EXPECT_EQ(track.GetFirstKeyTime(), 0.5f);
    EXPECT_EQ(track.GetLastKeyTime(), 2.5f);
}

TEST(AnimatedValueInterfaceTest, BaseAnswersNothingAndLeavesTheOutputAlone)
{
    AnimatedValueInterface<float> plain;
    EXPECT_EQ(plain.Clone(), nullptr);
    EXPECT_EQ(plain.AsMixerBase(), nullptr);
    EXPECT_EQ(plain.AsHierarchyNode(), nullptr);
    EXPECT_FALSE(plain.IsConstant());
    EXPECT_FALSE(plain.IsEmpty());
    EXPECT_FALSE(plain.RemoveValuesOfController(nullptr));
    EXPECT_EQ(plain.GetSampleValues(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(plain.GetValueClassDescription(), GetMetaClassDescription<float>());
    EXPECT_EQ(plain.GetObjectPointer(), &plain);

    AnimatedValueOutput<float> output;
    output.mValue = 1.0f;
    output.mAdditiveValue = 2.0f;
    output.mContribution = 3.0f;
    plain.Compute(output, nullptr, 0.5f, 0.25f);
    plain.ComputeDerivative(output, nullptr, 0.5f, 0.25f);
    EXPECT_EQ(output.mValue, 1.0f);
    EXPECT_EQ(output.mAdditiveValue, 2.0f);
    EXPECT_EQ(output.mContribution, 3.0f);

    // A child handed to a value that takes none is released.
    auto child = std::make_unique<KeyframedValue<float>>();
    plain.AddValue(nullptr, std::move(child), HandleBase(), nullptr);
    EXPECT_EQ(child, nullptr);
}

TEST(AnimatedValueInterfaceTest, NamesAreGatheredOnceAndSkippedWhenMarked)
{
    KeyframedValue<float> a, b, hidden;
    a.mName = Symbol("bone");
    b.mName = Symbol("bone");
    hidden.mName = Symbol("hidden");
    hidden.mFlags.Set(eAnimValue_SkipNameGather);
    Set<Symbol> names;
    a.AddValueNames(names);
    b.AddValueNames(names);
    hidden.AddValueNames(names);
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(names.count(Symbol("bone")), 1u);
}

TEST(AnimatedValueInterfaceTest, FlagsThroughTheKeyView)
{
    KeyframedValue<float> track;
    KeyframedValueInterface& keys = track;
    keys.SetFlags(eAnimValue_Additive);
    EXPECT_TRUE(keys.HasFlags(0x10200)); // any bit of the mask counts
    EXPECT_FALSE(keys.HasFlags(eAnimValue_SkipNameGather));
    keys.SetFlags(0x3);
    keys.ClearFlags(0x10001);
    EXPECT_EQ(track.mFlags.mFlags, 0x2u);
}

TEST(AnimatedValueInterfaceTest, SetMixFlagsReplacesOnlyTheKind)
{
    struct KindCase
    {
        uint32_t mFlags;
        uint32_t mKind;
        uint32_t mExpected;
    };
    const KindCase cases[] = {
        {(18u << 24) | 0x00ABCDEFu, 3, (3u << 24) | 0x00ABCDEFu},
        {0xFFFFFFFFu, 0, 0x00FFFFFFu},
        {0, 255, 0xFF000000u},
    };
    for (const KindCase& c : cases)
    {
        KeyframedValue<float> track;
        track.mFlags.mFlags = c.mFlags;
        track.SetMixFlags(c.mKind);
        EXPECT_EQ(track.mFlags.mFlags, c.mExpected);
        EXPECT_EQ(static_cast<KeyframedValueInterface&>(track).GetValueKind(), static_cast<int32_t>(c.mKind));
    }
}

TEST(AnimatedValueInterfaceTest, KeyViewReachesKeysAndValuesBelowTheCount)
{
    KeyframedValue<float> track;
    track.mName = Symbol("track");
    FillTrack<float>(track, {{0, 1, eTangentKnot}, {1, 2, eTangentSmooth}});
    KeyframedValueInterface& keys = track;
    Symbol name;
    keys.GetName(name);
    EXPECT_EQ(name, Symbol("track"));
    EXPECT_EQ(keys.GetNumKeys(), 2);
    EXPECT_EQ(keys.GetSample(1), &track.mSamples[1]);
    EXPECT_EQ(keys.GetSampleValuePtr(1), &track.mSamples[1].mValue);
    EXPECT_EQ(keys.GetSample(2), nullptr);
    EXPECT_EQ(keys.GetSampleValuePtr(2), nullptr);
    EXPECT_EQ(keys.GetValueClassDescription(), GetMetaClassDescription<float>());
    EXPECT_EQ(keys.GetObjectPointer(), static_cast<void*>(&track));
    EXPECT_EQ(static_cast<AnimationValueInterfaceBase&>(track).GetObjectPointer(), static_cast<void*>(&track));
    EXPECT_EQ(keys.GetMetaClassDescription(), GetMetaClassDescription<KeyframedValue<float>>());
    EXPECT_EQ(keys.GetMetaClassDescription()->GetName(), String("KeyframedValue<float>"));
    EXPECT_EQ(keys.GetSampleClassDescription()->GetName(), String("KeyframedValue<float>::Sample"));
}

TEST(AnimatedValueInterfaceTest, KeyAccessorsAnswerZeroOutsideTheKeys)
{
    KeyframedValue<Vector3> track;
    // Stored out of time order: the first and last stored times are reported, not the extremes.
    FillTrack<Vector3>(track, {{2.5f, Vector3(), eTangentSmooth}, {1.0f, Vector3(), eTangentFlat}}, false);
    KeyframedValueInterface& keys = track;
    struct IndexCase
    {
        int32_t mIndex;
        float mTime;
        int32_t mMode;
    };
    for (const IndexCase c : {IndexCase{0, 2.5f, eTangentSmooth}, IndexCase{1, 1.0f, eTangentFlat},
                              IndexCase{2, 0.0f, 0}, IndexCase{-1, 0.0f, 0}})
    {
        EXPECT_EQ(keys.GetSampleTime(c.mIndex), c.mTime) << c.mIndex;
        EXPECT_EQ(keys.GetSampleTangentMode(c.mIndex), c.mMode) << c.mIndex;
        EXPECT_EQ(keys.GetSample(c.mIndex) != nullptr, c.mIndex == 0 || c.mIndex == 1) << c.mIndex;
        EXPECT_EQ(keys.GetSampleValuePtr(c.mIndex) != nullptr, c.mIndex == 0 || c.mIndex == 1) << c.mIndex;
    }
    EXPECT_EQ(track.GetFirstKeyTime(), 2.5f);
    EXPECT_EQ(track.GetLastKeyTime(), 1.0f);
    EXPECT_FALSE(keys.HasFlags(0));
}

TEST(AnimatedValueInterfaceTest, MixFlagsAreTheKindSigned)
{
    struct KindCase
    {
        uint32_t mFlags;
        int32_t mKind;
        int32_t mMixFlags;
    };
    for (const KindCase c :
         {KindCase{0xFF000000u, 255, -1}, KindCase{0x80123456u, 128, -128}, KindCase{0x12FFFFFFu, 18, 18}})
    {
        KeyframedValue<float> track;
        track.mFlags.mFlags = c.mFlags;
        KeyframedValueInterface& keys = track;
        EXPECT_EQ(keys.GetValueKind(), c.mKind);
        EXPECT_EQ(keys.GetMixFlags(), c.mMixFlags);
    }
}

TEST(AnimatedValueInterfaceTest, PackedTracksAreNeverConstantOrEmpty)
{
    CompressedKeys<float> packed;
    ASSERT_TRUE(packed.AllocateKeys(1));
    EXPECT_FALSE(packed.IsConstant());
    EXPECT_FALSE(packed.IsEmpty());
    EXPECT_EQ(packed.GetFirstKeyTime(), 10000.0f);
    EXPECT_EQ(packed.GetLastKeyTime(), 0.0f);
    EXPECT_EQ(packed.GetSampleValues(nullptr, nullptr, nullptr), 0);
}

TEST(AnimatedValueInterfaceTest, ConstantAndEmptyFollowTheKeyCount)
{
    KeyframedValue<float> track;
    EXPECT_TRUE(track.IsEmpty());
    EXPECT_TRUE(track.IsConstant());
    FillTrack<float>(track, {{0, 1, eTangentKnot}});
    EXPECT_FALSE(track.IsEmpty());
    EXPECT_TRUE(track.IsConstant());
    FillTrack<float>(track, {{0, 1, eTangentKnot}, {1, 2, eTangentKnot}});
    EXPECT_FALSE(track.IsConstant());
}

TEST(AnimatedValueInterfaceTest, CloneCopiesNameFlagsRangeAndKeys)
{
    KeyframedValue<String> track;
    track.mName = Symbol("line");
    track.mFlags.mFlags = 0x03010200u;
    track.mMinVal = String("a");
    track.mMaxVal = String("z");
    FillTrack<String>(track, {{0, String("one"), eTangentStepped}, {1, String("two"), eTangentStepped}});
    std::unique_ptr<KeyframedValue<String>> copy(track.Clone());
    ASSERT_NE(copy, nullptr);
    track.mSamples[0].mValue = String("changed");
    EXPECT_EQ(copy->mName, track.mName);
    EXPECT_EQ(copy->mFlags.mFlags, track.mFlags.mFlags);
    EXPECT_EQ(copy->mMinVal, String("a"));
    EXPECT_EQ(copy->mMaxVal, String("z"));
    ASSERT_EQ(copy->GetNumKeys(), 2);
    EXPECT_EQ(copy->mSamples[0].mValue, String("one"));
    EXPECT_EQ(copy->mSamples[1].mTime, 1.0f);
}

TEST(AnimatedValueInterfaceTest, SampleValuesFillWhicheverArraysAreGiven)
{
    KeyframedValue<String> track;
    FillTrack<String>(track, {{0.5f, String("one"), eTangentStepped}, {1.5f, String("two"), eTangentKnot}});
    float times[2] = {};
    int32_t modes[2] = {};
    alignas(String) unsigned char storage[2 * sizeof(String)];
    EXPECT_EQ(track.GetSampleValues(times, modes, storage), 2);
    auto* values = reinterpret_cast<String*>(storage);
    EXPECT_EQ(times[1], 1.5f);
    EXPECT_EQ(modes[0], eTangentStepped);
    EXPECT_EQ(values[1], String("two"));
    for (int i = 0; i < 2; ++i)
        values[i].~String();
    EXPECT_EQ(track.GetSampleValues(nullptr, nullptr, nullptr), 2);
}

} // namespace
