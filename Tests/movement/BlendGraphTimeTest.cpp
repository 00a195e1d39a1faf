// A blend graph's time: the phase on the blended time line wrapping or stopping at the end, entries
// placed at the same fraction of their own segments, forced ends, ease-out windows and entering an
// ease-in window, the steering bit, and entry times pushed to the controllers.

#include "BlendGraphFixture.h"

#include "movement/Mover.h"
#include "scene/agent/Agent.h"

namespace
{
using blendtest::Point;
constexpr uint32_t kEaseOutAStart = 0x10000;
constexpr uint32_t kEaseOutAEnd = 0x20000;
constexpr uint32_t kEaseInAStart = 0x100000;
constexpr uint32_t kEaseInAEnd = 0x200000;
constexpr int32_t kLetterA = 1;

class BlendGraphTimeTest : public blendtest::BlendGraphFixture
{
protected:
    // One entry at full weight with these points.
    BlendGraphInst* SingleEntryGraph(std::initializer_list<Point> points, bool looping = true, float length = 1.0f)
    {
        BlendGraph* graph = MakeKeyGraph({{0.0f, 0}}, looping);
        graph->mEntries.Push(MakeEntry(AddAnimation(length), length, points));
        BlendGraphInst* instance = Instantiate(AddGraph(graph));
        instance->UpdateWeights(0.0f, Vector3(), false);
        instance->ApplyWeights(false);
        return instance;
    }

    Mover* AgentMover() { return mAgent->GetNode()->GetOrCreateObjData<Mover>(Symbol()); }
};
} // namespace

TEST_F(BlendGraphTimeTest, ThePhaseWrapsWhenLoopingAndStopsAtTheEndOtherwise)
{
    for (const bool looping : {true, false})
    {
        SCOPED_TRACE(looping);
        BlendGraphInst* instance = SingleEntryGraph({{0.0f}, {0.5f}, {1.0f}}, looping);
        Mover* mover = AgentMover();
        ASSERT_NE(mover, nullptr);
        mover->mFlags.Clear(Mover::eMover_Reanchor);
        instance->mEntryInsts[0]->mfTime = 0.9f; // the phase follows the entry at full weight
        const bool ended = instance->ApplyWeightsAndAdvance(0.2f, looping, false);
        EXPECT_TRUE(mover->mFlags.Test(Mover::eMover_Reanchor));
        if (looping)
        {
            EXPECT_NEAR(instance->mTime, 0.1f, 1e-6f);
            EXPECT_FALSE(ended);
        }
        else
        {
            EXPECT_EQ(instance->mTime, 1.0f);
            EXPECT_TRUE(ended);
        }
    }
}

TEST_F(BlendGraphTimeTest, EntriesTakeTheSameFractionOfTheirOwnSegments)
{
    BlendGraph* graph = MakeKeyGraph({{0.0f, 0}, {1.0f, 1}});
    graph->mEntries.Push(MakeEntry(AddAnimation(1.0f), 1.0f, {{0.0f}, {0.4f}, {1.0f}}));
    graph->mEntries.Push(MakeEntry(AddAnimation(1.2f), 1.2f, {{0.0f}, {0.6f}, {1.2f}}));
    BlendGraphInst* instance = Instantiate(AddGraph(graph));
    instance->UpdateWeights(0.0f, Vector3(0.5f, 0, 0), false);
    instance->ApplyWeights(false);
    // The blended points are the weighted averages.
    EXPECT_FLOAT_EQ(instance->mGraphPoints[1].mfTime, 0.5f);
    EXPECT_FLOAT_EQ(instance->mGraphPoints[2].mfTime, 1.1f);
    instance->AdvanceEntries(0.0f, 0.25f);
    EXPECT_FLOAT_EQ(instance->mEntryInsts[0]->mfTime, 0.2f);
    EXPECT_FLOAT_EQ(instance->mEntryInsts[1]->mfTime, 0.3f);
    instance->ApplyEntryTimes();
    EXPECT_FLOAT_EQ(instance->mEntryInsts[1]->mpController->mTime, 0.3f);
}

TEST_F(BlendGraphTimeTest, AForcedEndStopsThePhaseUnlessItStartsTheLastSegment)
{
    constexpr uint32_t kForceEnd = 0x8;
    BlendGraphInst* early = SingleEntryGraph({{0.0f}, {0.3f, kForceEnd}, {0.6f}, {1.0f}});
    float t = 0.45f;
    EXPECT_TRUE(early->WrapTime(t, true));
    EXPECT_EQ(t, 0.3f);
    EXPECT_TRUE(early->mFlags & BlendGraphInst::eGraph_ForcedEnd);
    // Once reached, the phase no longer moves and the end is reported every frame.
    early->mEntryInsts[0]->mfTime = 0.3f;
    EXPECT_TRUE(early->ApplyWeightsAndAdvance(0.1f, false, false));
    EXPECT_EQ(early->mTime, 0.3f);

    BlendGraphInst* last = SingleEntryGraph({{0.0f}, {0.3f}, {0.6f, kForceEnd}, {1.0f}});
    t = 0.8f;
    EXPECT_FALSE(last->WrapTime(t, true));
    EXPECT_EQ(t, 0.8f);
}

TEST_F(BlendGraphTimeTest, AnEaseOutWindowAcrossTheLoopPointGivesItsFraction)
{
    BlendGraphInst* instance = SingleEntryGraph({{0.0f}, {0.1f, kEaseOutAEnd}, {0.9f, kEaseOutAStart}, {1.0f}});
    const struct
    {
        float phase;
        float fraction;
    } cases[] = {{0.95f, 0.25f}, {0.05f, 0.75f}, {0.95f, 0.25f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.phase);
        instance->AdvanceEntries(0.0f, c.phase);
        EXPECT_EQ(instance->mEaseLetter, kLetterA);
        EXPECT_NEAR(instance->mEaseFraction, c.fraction, 1e-5f);
    }
    // Past the window's end the letter is dropped and the fraction is whole.
    instance->AdvanceEntries(0.0f, 0.5f);
    EXPECT_EQ(instance->mEaseLetter, 0);
    EXPECT_EQ(instance->mEaseFraction, 1.0f);
}

TEST_F(BlendGraphTimeTest, SyncingToAnEaseInWindowSetsThePhaseAtTheFraction)
{
    BlendGraphInst* instance = SingleEntryGraph({{0.0f}, {0.2f, kEaseInAStart}, {0.6f, kEaseInAEnd}, {1.0f}});
    EXPECT_TRUE(instance->HasEaseIn(kLetterA));
    EXPECT_FALSE(instance->HasEaseIn(2));
    EXPECT_FALSE(instance->SyncToEaseIn(0, 0.5f));
    EXPECT_TRUE(instance->SyncToEaseIn(2, 0.5f)); // no such window: nothing changes
    EXPECT_EQ(instance->mEaseLetter, 0);
    EXPECT_TRUE(instance->SyncToEaseIn(kLetterA, 0.5f));
    EXPECT_FLOAT_EQ(instance->mTime, 0.4f);
    EXPECT_EQ(instance->mEaseLetter, kLetterA);
    EXPECT_FLOAT_EQ(instance->mEntryInsts[0]->mfTime, 0.4f);
}

TEST_F(BlendGraphTimeTest, SteeringFlagsSwitchManualSteeringOnEnteringASegment)
{
    BlendGraphInst* instance =
        SingleEntryGraph({{0.0f}, {0.3f, 0, kBlendSteeringOn}, {0.6f, 0, kBlendSteeringOff}, {1.0f}});
    instance->AdvanceEntries(0.0f, 0.1f);
    EXPECT_FALSE(instance->IsManualSteering());
    instance->AdvanceEntries(0.0f, 0.4f);
    EXPECT_TRUE(instance->IsManualSteering());
    EXPECT_EQ(instance->mCurrentPoint, 1);
    instance->AdvanceEntries(0.0f, 0.7f);
    EXPECT_FALSE(instance->IsManualSteering());
}

TEST_F(BlendGraphTimeTest, SteeringPastTheLastPointUsesTheLastPoint)
{
    BlendGraphInst* instance = SingleEntryGraph({{-1.0f}, {-0.5f, 0, kBlendSteeringOn}});
    instance->AdvanceEntries(0.0f, 0.25f);
    EXPECT_EQ(instance->mCurrentPoint, 2);
    EXPECT_TRUE(instance->IsManualSteering());
    EXPECT_EQ(instance->mEntryInsts[0]->mfTime, -0.5f);
}

TEST_F(BlendGraphTimeTest, EntryTimesWrapIntoTheirLengthOnTheControllers)
{
    BlendGraphInst* instance = SingleEntryGraph({{0.0f}, {1.0f}}, true, 1.0f);
    instance->mEntryInsts[0]->mfTime = 2.5f;
    instance->ApplyEntryTimes();
    EXPECT_FLOAT_EQ(instance->mEntryInsts[0]->mpController->mTime, 0.5f);
}
