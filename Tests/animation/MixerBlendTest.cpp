// The mixer blend walk and the per-type group and fold rules, over plain entry lists.

#include <gtest/gtest.h>

#include <cmath>

#include "MixerEntryArray.h"
#include "animation/LocationBlending.h"

namespace
{

using FloatEntry = MixerTestEntry<float>;

TEST(MixerBlendTest, FloatGroupsAndFolds)
{
    struct Case
    {
        const char* mName;
        std::vector<FloatEntry> mEntries;
        uint32_t mFlags;
        float mValue;
        float mContribution;
    };
    const Case cases[] = {
        {"one entry", {{0, 4.0f, 0.3f}}, 0, 4.0f, 0.3f},
        // Coverage is the largest weight of the group, not the sum.
        {"one group", {{0, 0.0f, 0.25f}, {0, 8.0f, 0.75f}}, 0, 0.25f * 0.0f + 0.75f * 8.0f, 0.75f},
        {"higher group over lower", {{10, 2.0f, 0.5f}, {5, 10.0f, 1.0f}}, 0, 10.0f + (2.0f - 10.0f) * 0.5f, 1.0f},
        {"normalised",
         {{10, 2.0f, 0.5f}, {5, 10.0f, 1.0f}},
         eMixer_Normalised,
         10.0f + (2.0f - 10.0f) * (0.5f / 1.5f),
         1.5f},
        {"group of two over one",
         {{7, 2.0f, 0.5f}, {7, 4.0f, 0.5f}, {3, 12.0f, 1.0f}},
         0,
         12.0f + (3.0f - 12.0f) * 0.5f,
         1.0f},
    };
    for (const Case& c : cases)
    {
        MixerEntryArray<float> entries(c.mEntries);
        const ComputedValue<float> out = entries.Blend(c.mFlags);
        EXPECT_NEAR(out.mValue, c.mValue, 1e-5f) << c.mName;
        EXPECT_FLOAT_EQ(out.mContribution, c.mContribution) << c.mName;
        EXPECT_EQ(out.mAdditiveValue, 0.0f) << c.mName;
        EXPECT_EQ(out.mAdditiveMix, 1.0f) << c.mName;
    }
}

TEST(MixerBlendTest, NothingCountedLeavesTheValue)
{
    ComputedValue<float> start;
    start.mValue = -3.0f;
    start.mContribution = 0.7f;
    start.mAdditiveValue = 9.0f;
    start.mAdditiveMix = 0.25f;

    MixerEntryArray<float> none({});
    const ComputedValue<float> empty = none.Blend(0, 1.0f, start);
    EXPECT_EQ(empty.mContribution, 0.0f);
    EXPECT_EQ(empty.mValue, -3.0f);
    EXPECT_EQ(empty.mAdditiveValue, 9.0f);
    EXPECT_EQ(empty.mAdditiveMix, 0.25f);

    // Silent entries (weight 0, or below the counting threshold) form no group; the additive part
    // and the mix are still written.
    MixerEntryArray<float> silent({{4, 1.0f, 0.0f}, {2, 5.0f, 0.000005f}});
    const ComputedValue<float> out = silent.Blend(0, 1.0f, start);
    EXPECT_EQ(out.mContribution, 0.0f);
    EXPECT_EQ(out.mValue, -3.0f);
    EXPECT_EQ(out.mAdditiveValue, 0.0f);
    EXPECT_EQ(out.mAdditiveMix, 1.0f);
}

TEST(MixerBlendTest, FullGroupHidesLowerEntries)
{
    MixerEntryArray<float> entries({{10, 1.0f, 1.0f}, {5, 2.0f, 1.0f}, {1, 3.0f, 1.0f}});
    const ComputedValue<float> out = entries.Blend();
    EXPECT_EQ(out.mValue, 1.0f);
    EXPECT_EQ(entries.mEntries[0].mCalls, 1);
    EXPECT_EQ(entries.mEntries[1].mCalls, 0);
    EXPECT_EQ(entries.mEntries[2].mCalls, 0);
}

TEST(MixerBlendTest, IncomingWeightScalesEveryEntry)
{
    MixerEntryArray<float> entries({{0, 6.0f, 0.5f}});
    const ComputedValue<float> out = entries.Blend(0, 0.5f);
    EXPECT_FLOAT_EQ(out.mContribution, 0.25f);
    EXPECT_NEAR(out.mValue, 6.0f, 1e-5f);
}

TEST(MixerBlendTest, AdditiveValuesPassByTheMixOfHigherGroups)
{
    struct Case
    {
        const char* mName;
        float mUpperAdditiveMix;
        float mAdditiveValue; // of the output
        int32_t mAdditiveCalls;
        float mAdditiveMix; // of the output
    };
    // The additive child (priority 5, value 3, weight 0.5) scales itself by its weight.
    const Case cases[] = {
        {"full pass", 1.0f, 3.0f * 0.5f, 1, 1.0f},
        {"half pass", 0.5f, 3.0f * 0.5f * 0.5f, 1, 0.5f},
        {"no pass stops the walk", 0.0f, 0.0f, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        FloatEntry upper{10, 1.0f, 1.0f};
        upper.mAdditiveMix = c.mUpperAdditiveMix;
        FloatEntry additive{5, 3.0f, 0.5f};
        additive.mAdditive = true;
        MixerEntryArray<float> entries({upper, additive});
        const ComputedValue<float> out = entries.Blend();
        EXPECT_FLOAT_EQ(out.mAdditiveValue, c.mAdditiveValue) << c.mName;
        EXPECT_EQ(entries.mEntries[1].mCalls, c.mAdditiveCalls) << c.mName;
        EXPECT_FLOAT_EQ(out.mAdditiveMix, c.mAdditiveMix) << c.mName;
        EXPECT_EQ(out.mValue, 1.0f) << c.mName;
        EXPECT_EQ(out.mContribution, 1.0f) << c.mName;
    }
}

TEST(MixerBlendTest, SkipPausedIgnoresPausedTrees)
{
    FloatEntry paused{10, 7.0f, 1.0f};
    paused.mPaused = true;
    FloatEntry additive{10, 2.0f, 1.0f};
    additive.mAdditive = true;
    additive.mPaused = true;
    for (uint32_t flags : {0u, static_cast<uint32_t>(eMixer_SkipPaused)})
    {
        MixerEntryArray<float> entries({paused, additive, {5, 1.0f, 0.5f}});
        const ComputedValue<float> out = entries.Blend(flags);
        const bool skipped = flags != 0;
        EXPECT_EQ(entries.mEntries[0].mCalls, skipped ? 0 : 1);
        EXPECT_EQ(entries.mEntries[1].mCalls, skipped ? 0 : 1);
        EXPECT_EQ(out.mValue, skipped ? 1.0f : 7.0f);
        EXPECT_EQ(out.mAdditiveValue, skipped ? 0.0f : 2.0f);
    }
}

TEST(MixerBlendTest, LongListsSpillPastTheInlineBuffer)
{
    // Forty groups of equal coverage, normalised: the mean of the values, contribution the sum.
    std::vector<FloatEntry> list;
    float sum = 0.0f;
    for (int32_t i = 0; i < 40; ++i)
    {
        list.push_back({100 - i, static_cast<float>(i), 0.5f});
        sum += static_cast<float>(i);
    }
    MixerEntryArray<float> entries(list);
    const ComputedValue<float> out = entries.Blend(eMixer_Normalised);
    EXPECT_NEAR(out.mValue, sum / 40.0f, 1e-3f);
    EXPECT_FLOAT_EQ(out.mContribution, 20.0f);
}

TEST(MixerBlendTest, IntTermsTruncateBeforeTheSum)
{
    struct Case
    {
        const char* mName;
        std::vector<MixerTestEntry<int32_t>> mEntries;
        int32_t mValue;
        float mContribution;
    };
    const Case cases[] = {
        // 1.5 and 2 truncate to 1 and 2.
        {"one group", {{0, 3, 0.5f}, {0, 4, 0.5f}}, 1 + 2, 0.5f},
        // 5 + trunc(5 x 0.5).
        {"fold", {{10, 10, 0.5f}, {5, 5, 1.0f}}, 5 + 2, 1.0f},
        {"fold downward", {{10, 0, 0.5f}, {5, 5, 1.0f}}, 5 - 2, 1.0f},
        {"largest value saturates", {{10, INT32_MAX, 1.0f}, {5, INT32_MIN, 1.0f}}, INT32_MAX, 1.0f},
    };
    for (const Case& c : cases)
    {
        MixerEntryArray<int32_t> entries(c.mEntries);
        const ComputedValue<int32_t> out = entries.Blend();
        EXPECT_EQ(out.mValue, c.mValue) << c.mName;
        EXPECT_FLOAT_EQ(out.mContribution, c.mContribution) << c.mName;
    }
}

TEST(MixerBlendTest, BoolGroupTakesItsLastEntry)
{
    MixerEntryArray<bool> entries({{0, true, 0.9f}, {0, false, 0.1f}});
    const ComputedValue<bool> out = entries.Blend();
    EXPECT_FALSE(out.mValue);
    EXPECT_FLOAT_EQ(out.mContribution, 0.9f);
}

TEST(MixerBlendTest, DiscreteFoldSwitchesAtHalf)
{
    struct Case
    {
        float mUpperCoverage;
        uint32_t mFlags;
        bool mUpperWins;
    };
    const Case cases[] = {
        {0.6f, 0, true},
        {0.5f, 0, true},
        {0.4f, 0, false},
        {0.4f, eMixer_Normalised, false},
        {1.0f, eMixer_Normalised, true},
    };
    const Symbol upper("upper");
    const Symbol lower("lower");
    for (const Case& c : cases)
    {
        MixerEntryArray<Symbol> entries({{10, upper, c.mUpperCoverage}, {5, lower, 1.0f}});
        const ComputedValue<Symbol> out = entries.Blend(c.mFlags);
        EXPECT_EQ(out.mValue, c.mUpperWins ? upper : lower) << c.mUpperCoverage << " " << c.mFlags;
    }
}

TEST(MixerBlendTest, PhonemeKeyKeepsTheLowestGroup)
{
    PhonemeKey upper;
    upper.mFadeInTime = 1.0f;
    PhonemeKey lower;
    lower.mFadeInTime = 2.0f;
    MixerEntryArray<PhonemeKey> entries({{10, upper, 0.9f}, {5, lower, 1.0f}});
    const ComputedValue<PhonemeKey> out = entries.Blend(eMixer_Normalised);
    EXPECT_EQ(out.mValue.mFadeInTime, 2.0f);
    EXPECT_FLOAT_EQ(out.mContribution, 1.9f);
}

TEST(MixerBlendTest, QuaternionGroupsAlignSignsAndNormalise)
{
    struct Case
    {
        const char* mName;
        std::vector<MixerTestEntry<Quaternion>> mEntries;
        Quaternion mValue;
    };
    const Quaternion q(0.6f, 0.0f, 0.0f, 0.8f);
    const Case cases[] = {
        {"identity and its negation",
         {{0, Quaternion(0, 0, 0, 1), 0.5f}, {0, Quaternion(0, 0, 0, -1), 0.5f}},
         Quaternion()},
        {"q and -q", {{0, q, 0.5f}, {0, -q, 0.5f}}, q},
        {"single unnormalised", {{0, Quaternion(0, 0, 0, 2), 0.4f}}, Quaternion()},
    };
    for (const Case& c : cases)
    {
        MixerEntryArray<Quaternion> entries(c.mEntries);
        const ComputedValue<Quaternion> out = entries.Blend();
        EXPECT_NEAR(out.mValue.x, c.mValue.x, 1e-6f) << c.mName;
        EXPECT_NEAR(out.mValue.y, c.mValue.y, 1e-6f) << c.mName;
        EXPECT_NEAR(out.mValue.z, c.mValue.z, 1e-6f) << c.mName;
        EXPECT_NEAR(out.mValue.w, c.mValue.w, 1e-6f) << c.mName;
        EXPECT_EQ(out.mAdditiveValue, Quaternion()) << c.mName;
    }
}

TEST(MixerBlendTest, QuaternionAdditiveIsThePartialRotation)
{
    const Quaternion turn(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    for (float upperMix : {1.0f, 0.5f})
    {
        MixerTestEntry<Quaternion> upper{10, Quaternion(), 1.0f};
        upper.mAdditiveMix = upperMix;
        MixerTestEntry<Quaternion> additive{5, turn, 1.0f};
        additive.mAdditive = true;
        MixerEntryArray<Quaternion> entries({upper, additive});
        const ComputedValue<Quaternion> out = entries.Blend();
        Quaternion expected = turn;
        if (upperMix < 1.0f)
            Slerp(expected, Quaternion(), turn, upperMix);
        EXPECT_EQ(out.mAdditiveValue, expected) << upperMix;
    }
}

} // namespace

namespace
{

ComputedValue<LocationInfo> Placement(const char* agent, const Transform& local, float contribution)
{
    ComputedValue<LocationInfo> entry;
    entry.mValue.mAttachmentAgent = String(agent);
    entry.mValue.mInitialLocalTransform = local;
    entry.mContribution = contribution;
    return entry;
}

TEST(MixerBlendTest, LocationInfoGroupsKeepOneEntryExactAndNormaliseMany)
{
    using Rules = MixerTypeRules<LocationInfo>;
    const Transform unnormalised(Quaternion(0, 0, 0.5f, 0.5f), Vector3(1, 2, 3));
    const ComputedValue<LocationInfo> one[] = {Placement("hero", unnormalised, 0.3f)};
    ComputedValue<LocationInfo> group;
    EXPECT_FLOAT_EQ(Rules::BlendGroup(one, 1, group, 0.3f), 0.3f);
    EXPECT_EQ(group.mValue.mInitialLocalTransform, unnormalised);
    EXPECT_EQ(group.mValue.mAttachmentAgent, String("hero"));

    const ComputedValue<LocationInfo> two[] = {
        Placement("hero", Transform(Quaternion(0, 0, 0, 2), Vector3(0, 0, 0)), 0.5f),
        Placement("chair", Transform(Quaternion(0, 0, 0, -2), Vector3(4, 0, 0)), 0.5f)};
    EXPECT_FLOAT_EQ(Rules::BlendGroup(two, 2, group, 1.0f), 0.5f);
    EXPECT_EQ(group.mValue.mAttachmentAgent, String("chair"));
    EXPECT_NEAR(group.mValue.mInitialLocalTransform.mRot.LengthSquared(), 1.0f, 1e-6f);
    EXPECT_EQ(group.mValue.mInitialLocalTransform.mTrans, Vector3(2, 0, 0));
}

TEST(MixerBlendTest, LocationInfoFoldBlendsOnOneAttachmentAndSwitchesAcross)
{
    // The simplified rule: the world-space blend needs placed agents.
    SetSimplifiedLocationInfoBlending(true);
    struct Case
    {
        const char* mName;
        const char* mUpperAgent;
        float mUpperCoverage;
        Vector3 mTrans;
        const char* mAgent;
    };
    const Case cases[] = {
        {"same attachment", "hero", 0.25f, Vector3(0.25f * 4.0f, 0, 0), "hero"},
        {"other attachment below half", "chair", 0.25f, Vector3(0, 0, 0), "hero"},
        {"other attachment at half", "chair", 0.5f, Vector3(4, 0, 0), "chair"},
    };
    for (const Case& c : cases)
    {
        ComputedValue<LocationInfo> groups[] = {
            Placement(c.mUpperAgent, Transform(Quaternion(), Vector3(4, 0, 0)), c.mUpperCoverage),
            Placement("hero", Transform(), 1.0f)};
        ComputedValue<LocationInfo> out;
        EXPECT_FLOAT_EQ(MixerTypeRules<LocationInfo>::Fold(out, groups, 2, 1.0f, 0), 1.0f) << c.mName;
        EXPECT_EQ(out.mValue.mInitialLocalTransform.mTrans, c.mTrans) << c.mName;
        EXPECT_EQ(out.mValue.mAttachmentAgent, String(c.mAgent)) << c.mName;
    }
    SetSimplifiedLocationInfoBlending(false);
}

} // namespace
