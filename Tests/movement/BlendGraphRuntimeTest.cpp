// A blend graph instance on an agent: one controller per entry under the graph controller, one
// composite animation whose mixers take one contribution per entry, the graph's points from the
// first entry, the graph applied to the agent, and the teardown when the graph controller stops.

#include "BlendGraphFixture.h"

#include "animation/AnimationManager.h"
#include "animation/AnimationMixerBase.h"
#include "animation/SkeletonPoseCompoundValue.h"
#include "chore/Chore.h"
#include "chore/ChoreInst.h"

namespace
{
using blendtest::Point;

int32_t ContributionCount(const AnimationValueInterfaceBase* value)
{
    AnimationMixerBase* mixer = const_cast<AnimationValueInterfaceBase*>(value)->AsMixerBase();
    return mixer == nullptr ? -1 : mixer->mActiveValues.mCount + mixer->mInactiveValues.mCount;
}

class BlendGraphRuntimeTest : public blendtest::BlendGraphFixture
{
};
} // namespace

TEST_F(BlendGraphRuntimeTest, EntriesGetControllersUnderTheGraphControllerInPriorityOrder)
{
    for (const bool looping : {true, false})
    {
        SCOPED_TRACE(looping);
        BlendGraph* graph = MakeKeyGraph({{0.0f, 0}, {1.0f, 1}}, looping);
        graph->mEntries.Push(MakeEntry(AddAnimation(1.0f), 1.0f, {{0.0f}, {0.5f}, {1.0f}}));
        graph->mEntries.Push(MakeEntry(AddAnimation(2.0f), 2.0f, {{0.0f}, {1.0f}, {2.0f}}));
        BlendGraphInst* instance = Instantiate(AddGraph(graph));
        ASSERT_EQ(instance->mEntryInsts.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            const PlaybackController* entry = instance->mEntryInsts[i]->mpController.Get();
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->mPriority, BlendGraphInst::kFirstEntryPriority - static_cast<int32_t>(i));
            EXPECT_EQ(entry->GetParent().Get(), instance->mpController.Get());
            EXPECT_EQ(entry->mFlags.Test(PlaybackController::eController_Looping), looping);
            EXPECT_TRUE(entry->mFlags.Test(PlaybackController::eController_ExternallyDriven));
            EXPECT_TRUE(entry->mFlags.Test(PlaybackController::eController_RelativeMover));
            EXPECT_EQ(entry->mContribution, 0.0f);
            EXPECT_EQ(entry->mLength, graph->mEntries[i].mfAnimOrChoreLength);
            EXPECT_EQ(entry->mName, graph->mEntries[i].mAnimOrChore.GetName());
            EXPECT_EQ(instance->mEntryInsts[i]->mfTime, 0.0f);
            EXPECT_EQ(instance->mEntryInsts[i]->mpEntry, &graph->mEntries[i]);
        }
        EXPECT_EQ(instance->mpController->mContribution, 0.0f);
        // The graph's points are copies of the first entry's.
        ASSERT_EQ(instance->mGraphPoints.GetSize(), 3);
        EXPECT_EQ(instance->mGraphPoints[1].mfTime, 0.5f);
        EXPECT_EQ(instance->mCurrentPoint, -1);
        EXPECT_EQ(instance->mIndices[0], BlendGraphInst::kNoEntry);
        // The graph is applied to the agent.
        AnimationManager* manager = AnimationManager::GetOrCreate(mAgent);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->mpControllers.count(instance->mpController), 1u);
    }
}

TEST_F(BlendGraphRuntimeTest, EqualValuesShareOneMixerAndBonesOneSkeletonPose)
{
    BlendGraph* graph = MakeKeyGraph({{0.0f, 0}, {1.0f, 1}});
    graph->mEntries.Push(MakeEntry(AddAnimation(1.0f, {"Fade", "Lift"}, 3), 1.0f, {{0.0f}, {1.0f}}));
    graph->mEntries.Push(MakeEntry(AddAnimation(1.0f, {"Fade"}), 1.0f, {{0.0f}, {1.0f}}));
    BlendGraphInst* instance = Instantiate(AddGraph(graph));
    ASSERT_EQ(instance->mEntryInsts.size(), 2u);

    const Animation& composite = instance->mAnimation;
    ASSERT_EQ(composite.mValues.GetSize(), 3); // Fade, Lift, SkeletonPose
    const AnimationValueInterfaceBase* fade = composite.FindValue(Symbol("Fade"), nullptr, 0, 0);
    const AnimationValueInterfaceBase* lift = composite.FindValue(Symbol("Lift"), nullptr, 0, 0);
    const AnimationValueInterfaceBase* pose =
        composite.FindValue(Symbol("SkeletonPose"), nullptr, SkeletonPoseCompoundValue::kValueKind, 0);
    ASSERT_TRUE(fade && lift && pose);
    EXPECT_EQ(ContributionCount(fade), 2);
    EXPECT_EQ(ContributionCount(lift), 1);
    EXPECT_EQ(ContributionCount(pose), 1);
    EXPECT_TRUE(fade->mFlags.Test(0x800000));
    EXPECT_FALSE(fade->mFlags.Test(eAnimValue_OwnedByHolder));

    // The three bones went into the first entry's one compound.
    AnimationMixerBase* poseMixer = const_cast<AnimationValueInterfaceBase*>(pose)->AsMixerBase();
    const AnimationMixerValueInfo* info =
        poseMixer->mActiveValues.mpHead ? poseMixer->mActiveValues.mpHead : poseMixer->mInactiveValues.mpHead;
    ASSERT_NE(info, nullptr);
    const auto* compound = static_cast<const SkeletonPoseCompoundValue*>(info->mpValue);
    EXPECT_EQ(compound->mBlendEntries.GetSize(), 3);
    EXPECT_TRUE(compound->mFlags.Test(0x84000));
}

TEST_F(BlendGraphRuntimeTest, SortedPointsKeepTheLastOfEqualTimes)
{
    BlendEntry entry = MakeEntry(AddAnimation(1.0f), 1.0f, {{0.5f, 0x2}, {0.0f}, {0.5f, 0x4}, {0.25f}});
    DCArray<const CorrespondencePoint*> sorted;
    entry.GetSortedCorrespondencePoints(sorted);
    ASSERT_EQ(sorted.GetSize(), 3);
    EXPECT_EQ(sorted[0]->mfTime, 0.0f);
    EXPECT_EQ(sorted[1]->mfTime, 0.25f);
    EXPECT_EQ(sorted[2], &entry.mCorrespondencePoints[2]);
}

TEST_F(BlendGraphRuntimeTest, AnEntryThatPlaysNothingMakesTheGraphCreateNothing)
{
    BlendGraph* graph = MakeKeyGraph({{0.0f, 0}, {1.0f, 1}});
    graph->mEntries.Push(MakeEntry(AddAnimation(1.0f, {"Fade"}), 1.0f, {{0.0f}, {1.0f}}));
    graph->mEntries.Push(BlendEntry());
    BlendGraphInst* instance = Instantiate(AddGraph(graph));
    EXPECT_TRUE(instance->mEntryInsts.empty());
    EXPECT_EQ(instance->mAnimation.mValues.GetSize(), 0);
    EXPECT_EQ(instance->mGraphPoints.GetSize(), 0);
    AnimationManager* manager = AnimationManager::GetOrCreate(mAgent);
    EXPECT_EQ(manager->mpControllers.count(instance->mpController), 0u);
    EXPECT_FALSE(instance->Update(0.1f));
}

TEST_F(BlendGraphRuntimeTest, StoppingTheGraphControllerTearsTheEntriesDown)
{
    BlendGraph* graph = MakeKeyGraph({{0.0f, 0}, {1.0f, 1}});
    graph->mEntries.Push(MakeEntry(AddAnimation(1.0f, {"Fade"}), 1.0f, {{0.0f}, {1.0f}}));
    graph->mEntries.Push(MakeEntry(AddAnimation(1.0f, {"Fade"}), 1.0f, {{0.0f}, {1.0f}}));
    BlendGraphInst* instance = Instantiate(AddGraph(graph));
    Ptr<PlaybackController> graphController = instance->mpController;
    Ptr<PlaybackController> entryController = instance->mEntryInsts[0]->mpController;
    graphController->Kill();
    EXPECT_EQ(instance->mpController.Get(), nullptr);
    for (const std::unique_ptr<BlendEntryInst>& entry : instance->mEntryInsts)
    {
        EXPECT_EQ(entry->mpController.Get(), nullptr);
        EXPECT_EQ(entry->mpEntry, nullptr);
        EXPECT_EQ(entry->mSortedPoints.GetSize(), 0);
    }
    EXPECT_TRUE(entryController->IsCompleted());
    AnimationManager* manager = AnimationManager::GetOrCreate(mAgent);
    EXPECT_EQ(manager->mpControllers.count(graphController), 0u);
    // An emptied graph no longer updates.
    EXPECT_FALSE(instance->Update(0.1f));
}

TEST_F(BlendGraphRuntimeTest, ChoreEntriesPlayTheChoreAgentOfTheAgentOrTheDefaultOne)
{
    const struct
    {
        const char* choreAgent;
        bool played;
    } cases[] = {{"Walker", true}, {"default", true}, {"Somebody", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.choreAgent);
        auto* chore = new Chore();
        chore->mLength = 1.0f;
        chore->AddAgent(c.choreAgent);
        HandleObjectInfo* record = Register(chore, GetMetaClassDescription<Chore>(), "chore", "chore");
        BlendGraph* graph = MakeKeyGraph({{0.0f, 0}});
        BlendEntry entry = MakeEntry(Handle<Animation>(), 1.0f, {{0.0f}, {1.0f}});
        entry.mAnimOrChore.SetChore(Handle<Chore>(record));
        graph->mEntries.Push(entry);
        BlendGraphInst* instance = Instantiate(AddGraph(graph));
        ASSERT_EQ(instance->mEntryInsts.size(), 1u);
        const BlendEntryInst& created = *instance->mEntryInsts[0];
        ASSERT_TRUE(created.mpController);
        // The chore plays under the entry controller whether or not one of its agents is ours.
        const ChoreInst* choreInst = GetChoreInst(*created.mpController);
        ASSERT_NE(choreInst, nullptr);
        EXPECT_EQ(choreInst->GetChore(), chore);
        EXPECT_EQ(static_cast<bool>(created.mpChoreAgentInst), c.played);
    }
}
