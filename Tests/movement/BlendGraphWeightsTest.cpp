// A blend graph's parameters and weights: the point following its target (at once or through the
// spring), the simplex of the key, triangle lookups and its weights, the validity rule that keeps
// the last good weights, and the weights becoming the entry controllers' contributions.

#include "BlendGraphFixture.h"

namespace
{
using blendtest::Point;

class BlendGraphWeightsTest : public blendtest::BlendGraphFixture
{
protected:
    // Three entries of one segment each.
    BlendGraphInst* ThreeEntryGraph(BlendGraph* graph)
    {
        for (int i = 0; i < 3; ++i)
            graph->mEntries.Push(MakeEntry(AddAnimation(1.0f), 1.0f, {{0.0f}, {1.0f}}));
        return Instantiate(AddGraph(graph));
    }
};
} // namespace

TEST_F(BlendGraphWeightsTest, KeysGiveTheSegmentAroundThePointAndItsWeights)
{
    BlendGraphInst* instance = ThreeEntryGraph(MakeKeyGraph({{0.0f, 0}, {1.0f, 1}, {2.0f, 2}}));
    const struct
    {
        float x;
        float w0, w1;
        int32_t e0, e1;
        int32_t simplex;
    } cases[] = {
        {0.25f, 0.75f, 0.25f, 0, 1, 0},
        {1.5f, 0.5f, 0.5f, 1, 2, 1},
        {2.0f, 1.0f, 0.0f, 2, BlendGraphInst::kNoEntry, 3},
        {5.0f, 1.0f, 0.0f, 2, BlendGraphInst::kNoEntry, 3},
        {-1.0f, 1.0f, 0.0f, 0, BlendGraphInst::kNoEntry, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        instance->UpdateWeights(0.1f, Vector3(c.x, 0, 0), false);
        EXPECT_FLOAT_EQ(instance->mWeights[0], c.w0);
        EXPECT_FLOAT_EQ(instance->mWeights[1], c.w1);
        EXPECT_EQ(instance->mIndices[0], c.e0);
        EXPECT_EQ(instance->mIndices[1], c.e1);
        EXPECT_EQ(instance->mSimplex, c.simplex);
    }
}

TEST_F(BlendGraphWeightsTest, ThePointJumpsOrFollowsTheSpring)
{
    BlendGraphInst* instance = ThreeEntryGraph(MakeKeyGraph({{0.0f, 0}, {1.0f, 1}, {2.0f, 2}}));
    instance->UpdateWeights(1.0f / 30.0f, Vector3(2, 0, 0), false);
    EXPECT_EQ(instance->mPosition.x, 2.0f);
    EXPECT_EQ(instance->mVelocity.x, 2.0f);

    instance->Reset();
    instance->UpdateWeights(1.0f / 30.0f, Vector3(1, 0, 0), true);
    EXPECT_NEAR(instance->mVelocity.x, 0.8333333f, 1e-6f);
    EXPECT_NEAR(instance->mPosition.x, 0.0277778f, 1e-6f);
    // Axes beyond the graph's dimensions stay at rest.
    EXPECT_EQ(instance->mVelocity.y, 0.0f);
}

TEST_F(BlendGraphWeightsTest, TriangleWeightsAreScaledToUnitLengthAndDegenerateOnesKeepTheLast)
{
    BlendGraphInst* instance = ThreeEntryGraph(MakeTriangleGraph());
    instance->UpdateWeights(0.1f, Vector3(0.5f, 0.0f, 0), false);
    EXPECT_NEAR(instance->mWeights[0], 0.7071068f, 1e-6f);
    EXPECT_NEAR(instance->mWeights[1], 0.7071068f, 1e-6f);
    EXPECT_NEAR(instance->mWeights[2], 0.0f, 1e-6f);
    EXPECT_EQ(instance->mIndices[2], 2);
    instance->ApplyWeights(false);

    // At the third corner only the third slot weighs, which the rule does not read: the last
    // applied weights stay.
    instance->UpdateWeights(0.1f, Vector3(0.0f, 1.0f, 0), false);
    EXPECT_NEAR(instance->mWeights[0], 0.7071068f, 1e-6f);
    EXPECT_FALSE(instance->mbWeightsChanged);
}

TEST_F(BlendGraphWeightsTest, WeightsBecomeContributionsOnlyWhenTheyChange)
{
    BlendGraphInst* instance = ThreeEntryGraph(MakeKeyGraph({{0.0f, 0}, {1.0f, 1}, {2.0f, 2}}));
    instance->UpdateWeights(0.1f, Vector3(0.25f, 0, 0), false);
    instance->ApplyWeights(false);
    EXPECT_FLOAT_EQ(instance->mEntryInsts[0]->mpController->mContribution, 0.75f);
    EXPECT_FLOAT_EQ(instance->mEntryInsts[1]->mpController->mContribution, 0.25f);
    EXPECT_EQ(instance->mEntryInsts[2]->mpController->mContribution, 0.0f);

    // A change below the threshold, same simplex: the controllers are not touched.
    instance->mEntryInsts[2]->mpController->SetContribution(0.5f);
    instance->mWeights[0] += 1e-7f;
    instance->ApplyWeights(false);
    EXPECT_EQ(instance->mEntryInsts[2]->mpController->mContribution, 0.5f);

    // Two slots naming one entry: the later slot's weight wins.
    instance->mIndices[1] = 0;
    instance->mWeights[1] = 0.4f;
    instance->ApplyWeights(false);
    EXPECT_FLOAT_EQ(instance->mEntryInsts[0]->mpController->mContribution, 0.4f);
    EXPECT_EQ(instance->mEntryInsts[2]->mpController->mContribution, 0.0f);
}

TEST_F(BlendGraphWeightsTest, ParametersComeFromFloatKeysOfTheAgent)
{
    BlendGraphInst* instance = ThreeEntryGraph(MakeTriangleGraph());
    EXPECT_EQ(instance->ReadParameters(), Vector3());
    SetParameter("Speed", 0.75f);
    mAgent->GetAgentProps()->SetKeyValue(Symbol("Turn"), String("left"));
    EXPECT_EQ(instance->ReadParameters(), Vector3(0.75f, 0.0f, 0.0f));
    SetParameter("Turn", -0.5f);
    EXPECT_EQ(instance->ReadParameters(), Vector3(0.75f, -0.5f, 0.0f));
}

TEST_F(BlendGraphWeightsTest, UnusableGraphDataGivesNoWeights)
{
    struct Case
    {
        const char* name;
        void (*spoil)(BlendGraph&);
        bool shortEntry;
    };
    const Case cases[] = {
        {"parameter count", [](BlendGraph& g) { g.mParameters.Push(Symbol("Extra")); }, false},
        {"geometry dimension", [](BlendGraph& g) { g.mNumGeometryDimensions = 2; }, false},
        {"no geometry", [](BlendGraph& g) { g.mpGeometry = nullptr; }, false},
        {"empty geometry", [](BlendGraph& g) { g.mpGeometry = std::make_shared<BlendGraphGeometry>(1); }, false},
        {"entry with fewer points", [](BlendGraph&) {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BlendGraph* graph = MakeKeyGraph({{0.0f, 0}, {1.0f, 1}});
        graph->mEntries.Push(MakeEntry(AddAnimation(1.0f), 1.0f, {{0.0f}, {0.5f}, {1.0f}}));
        graph->mEntries.Push(MakeEntry(AddAnimation(1.0f), 1.0f, {{0.0f}, {0.5f}, {1.0f}}));
        if (c.shortEntry)
            graph->mEntries[1].mCorrespondencePoints.RemoveLast();
        c.spoil(*graph);
        BlendGraphInst* instance = Instantiate(AddGraph(graph));
        SetParameter("Speed", 0.5f);
        EXPECT_FALSE(instance->Update(0.1f));
        EXPECT_EQ(instance->mPosition, Vector3());
        EXPECT_EQ(instance->mEntryInsts[0]->mpController->mContribution, 0.0f);
        EXPECT_EQ(instance->mTime, 0.0f);
    }
}

TEST_F(BlendGraphWeightsTest, ResetReturnsToRestButKeepsThePhase)
{
    BlendGraphInst* instance = ThreeEntryGraph(MakeKeyGraph({{0.0f, 0}, {1.0f, 1}, {2.0f, 2}}));
    SetParameter("Speed", 0.5f);
    instance->Update(0.25f);
    ASSERT_GT(instance->mTime, 0.0f);
    const float phase = instance->mTime;
    instance->mFlags = BlendGraphInst::eGraph_ForcedEnd;
    instance->Reset();
    EXPECT_EQ(instance->mPosition, Vector3());
    EXPECT_EQ(instance->mSimplex, 0);
    EXPECT_EQ(instance->mFlags, 0);
    EXPECT_EQ(instance->mCurrentPoint, -1);
    EXPECT_EQ(instance->mTime, phase);
    for (int k = 0; k < BlendGraphInst::kSlotCount; ++k)
    {
        EXPECT_EQ(instance->mIndices[k], BlendGraphInst::kNoEntry);
        EXPECT_EQ(instance->mSavedIndices[k], BlendGraphInst::kNoEntry);
    }
    for (const std::unique_ptr<BlendEntryInst>& entry : instance->mEntryInsts)
    {
        EXPECT_EQ(entry->mfTime, 0.0f);
        EXPECT_EQ(entry->mpController->mContribution, 0.0f);
    }
}
