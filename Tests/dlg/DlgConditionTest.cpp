// Condition instances: input ids and states, scaled and paused time (on an injected clock), and
// sets of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "DlgTestSupport.h"
#include "core/diag/EngineClock.h"
#include "core/thread/FrameTimer.h"
#include "dlg/DlgConditionInstance.h"
#include "scene/logic/GameLogic.h"
#include "scene/logic/Rules.h"

namespace
{
uint64_t gDlgTestTicks = 0;
uint64_t DlgTestClock()
{
    return gDlgTestTicks;
}

// Ticks are milliseconds.
class DlgConditionTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gDlgTestTicks = 1000;
        SetEngineClockSource(&DlgTestClock, 1000);
        FrameTimer::SetTimeScale(1.0f);
    }
    void TearDown() override
    {
        FrameTimer::SetTimeScale(1.0f);
        SetEngineClockSource(nullptr, 0);
    }
    static void Advance(double seconds) { gDlgTestTicks += static_cast<uint64_t>(seconds * 1000.0 + 0.5); }
};

TEST(DlgConditionTest, AnEmptySetIsSatisfiedAndHasNeitherInputNorTime)
{
    DlgConditionSetInstance empty(nullptr);
    EXPECT_TRUE(empty.EvaluateAll(nullptr));
    int32_t id = 5;
    EXPECT_FALSE(empty.FindInputCondition(id));
    EXPECT_EQ(id, -1);
    float remaining = 1.0f, total = 1.0f;
    EXPECT_FALSE(empty.GetTimeCondition(id, remaining, total));
    EXPECT_EQ(remaining, 1.0f);
}

TEST(DlgConditionTest, LiveInputConditionsKeepTheirOwnStatesListedInIDOrderAsOthersGo)
{
    DlgConditionSet set;
    set.AddCondition(new DlgConditionInput());
    std::unique_ptr<DlgConditionSetInstance> live[3];
    int32_t ids[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        live[i] = std::make_unique<DlgConditionSetInstance>(&set);
        ASSERT_TRUE(live[i]->FindInputCondition(ids[i]));
    }
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_LT(ids[1], ids[2]);
    // The ids of these three among those listed in the state, in the order listed.
    const auto listed = [&ids](bool state) {
        DCArray<int32_t> all;
        CollectDlgInputConditionIDs(all, state);
        std::vector<int32_t> mine;
        for (int32_t i = 0; i < all.GetSize(); ++i)
            if (std::find(std::begin(ids), std::end(ids), all[i]) != std::end(ids))
                mine.push_back(all[i]);
        return mine;
    };
    SetDlgInputConditionState(ids[2], true);
    SetDlgInputConditionState(ids[1], true);
    EXPECT_EQ(listed(true), (std::vector<int32_t>{ids[1], ids[2]}));
    EXPECT_EQ(listed(false), (std::vector<int32_t>{ids[0]}));
    // The middle one goes: the others keep their states, and its id comes back for no one.
    live[1].reset();
    SetDlgInputConditionState(ids[1], true);
    EXPECT_EQ(listed(true), (std::vector<int32_t>{ids[2]}));
    EXPECT_FALSE(live[0]->EvaluateAll(nullptr));
    EXPECT_TRUE(live[2]->EvaluateAll(nullptr));
    SetDlgInputConditionState(ids[2], false);
    EXPECT_FALSE(live[2]->EvaluateAll(nullptr));
    EXPECT_EQ(listed(false), (std::vector<int32_t>{ids[0], ids[2]}));
}

TEST(DlgConditionTest, InputConditionsFollowTheirStateUntilTheirInstanceGoes)
{
    DlgConditionSet set;
    set.AddCondition(new DlgConditionInput());
    int32_t id = -1;
    {
        DlgConditionSetInstance instance(&set);
        ASSERT_TRUE(instance.FindInputCondition(id));
        EXPECT_GE(id, 1);
        EXPECT_FALSE(instance.EvaluateAll(nullptr));
        SetDlgInputConditionState(id + 1000, true);
        EXPECT_FALSE(instance.EvaluateAll(nullptr));
        SetDlgInputConditionState(id, true);
        EXPECT_TRUE(instance.EvaluateAll(nullptr));
        DCArray<int32_t> on;
        CollectDlgInputConditionIDs(on, true);
        ASSERT_EQ(on.GetSize(), 1);
        EXPECT_EQ(on[0], id);
        instance.mInstances[0]->SetActive(false);
        EXPECT_FALSE(instance.EvaluateAll(nullptr));
    }
    DCArray<int32_t> off;
    CollectDlgInputConditionIDs(off, true);
    EXPECT_EQ(off.GetSize(), 0);
    // The table never grows from a state change.
    SetDlgInputConditionState(id, true);
    CollectDlgInputConditionIDs(off, true);
    EXPECT_EQ(off.GetSize(), 0);
    // Two live instances get different ids.
    DlgConditionSetInstance first(&set), second(&set);
    int32_t a = 0, b = 0;
    first.FindInputCondition(a);
    second.FindInputCondition(b);
    EXPECT_NE(a, b);
}

TEST_F(DlgConditionTimeTest, ScaledTimeCountsAndPausedTimeDoesNot)
{
    struct Case
    {
        float mSeconds;
        float mScale;
        double mPauseAfter; // <0: no pause
        double mBefore;     // real seconds after which it is still false
        double mAfter;      // real seconds (in total) after which it is true
    };
    const Case cases[] = {
        {2.0f, 2.0f, -1.0, 0.9, 1.0},
        {2.0f, 1.0f, -1.0, 1.9, 2.0},
        {3.0f, 1.0f, 1.0, 2.9, 3.0},
        {0.0f, 1.0f, -1.0, -1.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mSeconds);
        FrameTimer::SetTimeScale(c.mScale);
        DlgConditionSet set;
        auto* time = new DlgConditionTime();
        time->mSeconds = c.mSeconds;
        set.AddCondition(time);
        DlgConditionSetInstance instance(&set);
        double elapsed = 0.0;
        if (c.mPauseAfter >= 0.0)
        {
            Advance(c.mPauseAfter);
            elapsed += c.mPauseAfter;
            instance.PauseAll();
            Advance(10.0);
            EXPECT_FALSE(instance.EvaluateAll(nullptr));
            instance.ResumeAll();
        }
        if (c.mBefore >= 0.0)
        {
            Advance(c.mBefore - elapsed);
            elapsed = c.mBefore;
            EXPECT_FALSE(instance.EvaluateAll(nullptr));
        }
        Advance(c.mAfter - elapsed);
        EXPECT_TRUE(instance.EvaluateAll(nullptr));
        int32_t id = 0;
        float remaining = 0.0f, total = 0.0f;
        ASSERT_TRUE(instance.GetTimeCondition(id, remaining, total));
        EXPECT_EQ(id, -1);
        EXPECT_EQ(total, c.mSeconds);
    }
}

TEST_F(DlgConditionTimeTest, IndefiniteTimeNeverHolds)
{
    DlgConditionSet set;
    auto* time = new DlgConditionTime();
    time->mDurationClass = DlgConditionTime::eIndefinitely;
    set.AddCondition(time);
    DlgConditionSetInstance instance(&set);
    Advance(1000.0);
    EXPECT_FALSE(instance.EvaluateAll(nullptr));
    int32_t id = 0;
    float remaining = 0.0f, total = 0.0f;
    ASSERT_TRUE(instance.GetTimeCondition(id, remaining, total));
    EXPECT_EQ(remaining, 10000.0f);
    EXPECT_EQ(total, -1.0f);
}

TEST_F(DlgConditionTimeTest, AFalseRuleStopsTheSetButTimeStillPasses)
{
    DlgConditionSet set;
    auto* rule = new DlgConditionRule();
    set.AddCondition(rule);
    auto* time = new DlgConditionTime();
    time->mSeconds = 1.0f;
    set.AddCondition(time);
    DlgConditionSetInstance instance(&set);
    const bool ruleHolds = rule->mRule.Evaluate();
    Advance(2.0);
    EXPECT_EQ(instance.EvaluateAll(nullptr), ruleHolds);
    // A condition that is gone makes its instance false.
    DlgConditionSetInstance timeOnly(nullptr);
    timeOnly.mInstances.Push(time->CreateInstance());
    timeOnly.mInstances[0]->SetActive(true);
    set.Clear();
    Advance(2.0);
    EXPECT_FALSE(timeOnly.EvaluateAll(nullptr));
}
TEST(DlgConditionTest, AVisibilityRuleIsMadeOnceOverTheGameLogicValues)
{
    DlgVisibilityConditions conditions;
    EXPECT_FALSE(conditions.HasVisRule(false));
    Rule* rule = conditions.GetOrCreateVisRule();
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(conditions.HasVisRule(false));
    EXPECT_FALSE(conditions.HasVisRule(true));
    EXPECT_EQ(rule->mhGameLogicProps, GetGameLogicProps());
    EXPECT_FALSE(rule->mFlags.Test(0x2));
    EXPECT_TRUE(rule->mFlags.Test(0x4));
    EXPECT_EQ(conditions.GetOrCreateVisRule(), rule);
    conditions.DeleteVisRule();
    EXPECT_FALSE(conditions.HasVisRule(false));
}
} // namespace
