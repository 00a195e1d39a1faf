// The blend-graph records: their described members in stored order and extensions, their defaults,
// copies that own their comments and take their own references on graph handles, and the handle
// records a graph and a manager give back as handles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movement/BlendGraph.h"
#include "movement/BlendGraphManager.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "skeleton/SkeletonTestSupport.h"

namespace
{
std::vector<std::string> BlendMemberNames(const MetaClassDescription* d)
{
    std::vector<std::string> names;
    for (const skeletontest::DescribedMember& member : skeletontest::MembersOf(d))
        names.push_back(member.mName);
    return names;
}

CorrespondencePoint MakeCorrespondencePoint(float time, const char* comment)
{
    CorrespondencePoint point;
    point.mfTime = time;
    point.mFlags.Set(0x10);
    point.mComment = comment;
    return point;
}
} // namespace

TEST(BlendGraphRecordsTest, MembersAreDescribedInStoredOrder)
{
    struct Case
    {
        MetaClassDescription* type;
        const char* extension;
        std::vector<std::string> members;
    };
    const Case cases[] = {
        {GetMetaClassDescription<CorrespondencePoint>(), "", {"mFlags", "mSteeringFlags", "mfTime", "mComment"}},
        {GetMetaClassDescription<BlendEntry>(),
         "",
         {"mParameterValues", "mAnimOrChore", "mCorrespondencePoints", "mfAnimOrChoreLength", "mComment"}},
        {GetMetaClassDescription<BlendGraph>(),
         "bgh",
         {"mNumDimensions", "mParameters", "mDampeningConstants", "mEntries", "mBlendGraphType", "mDampen",
          "mfTimeScale", "mComment", "mVersion", "mNumGeometryDimensions"}},
        {GetMetaClassDescription<BlendGraphManager>(),
         "bgm",
         {"mfTransitionTime", "mIdleAnimOrChore", "mhFreewalkStartGraph", "mhFreewalkLoopGraph", "mhFreewalkStopGraph",
          "mhChoredMovementStartGraph", "mhChoredMovementLoopGraph", "mhChoredMovementStopGraph", "mVersion"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type->GetName().c_str());
        EXPECT_EQ(BlendMemberNames(c.type), c.members);
        EXPECT_STREQ(c.type->mpExt != nullptr ? c.type->mpExt : "", c.extension);
    }
    EXPECT_STREQ(skeletontest::MembersOf(GetMetaClassDescription<BlendGraph>())[4].mType.c_str(),
                 "BlendGraph::EnumBlendGraphType");
}

TEST(BlendGraphRecordsTest, MarkersAndNamedBitsAreDescribed)
{
    const struct
    {
        MetaClassDescription* type;
        size_t member;
        uint32_t flags;
    } cases[] = {
        {GetMetaClassDescription<BlendGraph>(), 8, 0x20},
        {GetMetaClassDescription<BlendGraph>(), 9, 0x20},
        {GetMetaClassDescription<BlendGraph>(), 0, 0},
        {GetMetaClassDescription<BlendEntry>(), 3, 0x20},
        {GetMetaClassDescription<BlendGraphManager>(), 8, 0x20},
        {GetMetaClassDescription<CorrespondencePoint>(), 0, 0x40000},
        {GetMetaClassDescription<CorrespondencePoint>(), 1, 0x40000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type->GetName().c_str()) + " " + std::to_string(c.member));
        EXPECT_EQ(skeletontest::MembersOf(c.type)[c.member].mFlags, c.flags);
    }
    // The flag names, walked from the head: the last declared first.
    const MetaMemberDescription* flags = GetMetaClassDescription<CorrespondencePoint>()->mpFirstMember;
    std::vector<std::pair<std::string, int32_t>> names;
    for (const MetaEnumDescription* e = flags->mpEnumDescriptions; e != nullptr; e = e->mpNext)
        names.emplace_back(e->mpEnumName, e->mEnumIntValue);
    ASSERT_EQ(names.size(), 31u);
    EXPECT_EQ(names.front(), std::make_pair(std::string("Ease Out G End"), 0x20));
    EXPECT_EQ(names.back(), std::make_pair(std::string("Left Foot Down"), 0x2));
    const MetaEnumDescription* steering = flags->mpNextMember->mpEnumDescriptions;
    ASSERT_NE(steering, nullptr);
    EXPECT_STREQ(steering->mpEnumName, "Manual Steering Off");
    EXPECT_EQ(steering->mpNext->mEnumIntValue, 0x1);
}

TEST(BlendGraphRecordsTest, NewRecordsStartEmptyAndAtZero)
{
    const CorrespondencePoint point;
    EXPECT_EQ(point.mFlags.mFlags, 0u);
    EXPECT_EQ(point.mSteeringFlags.mFlags, 0u);
    EXPECT_EQ(point.mfTime, 0.0f);
    EXPECT_TRUE(point.mComment.empty());
    const BlendEntry entry;
    EXPECT_EQ(entry.mParameterValues, Vector3());
    EXPECT_TRUE(entry.mAnimOrChore.mhAnim.IsNull() && entry.mAnimOrChore.mhChore.IsNull());
    EXPECT_EQ(entry.mfAnimOrChoreLength, 0.0f);
    EXPECT_EQ(entry.mCorrespondencePoints.GetSize(), 0);
    const BlendGraph graph;
    EXPECT_EQ(graph.mBlendGraphType.mVal, BlendGraph::eBlendgraph_Looping);
    EXPECT_EQ(graph.mEntries.GetSize(), 0);
    EXPECT_TRUE(graph.GetHandle().IsNull());
    const BlendGraphManager manager;
    EXPECT_FLOAT_EQ(manager.mfTransitionTime, 0.3f);
    EXPECT_TRUE(manager.mhFreewalkLoopGraph.IsNull());
    EXPECT_TRUE(manager.GetHandle().IsNull());
}

TEST(BlendGraphRecordsTest, ACopiedEntryOwnsItsCorrespondencePoints)
{
    BlendEntry entry;
    entry.mParameterValues = Vector3(1, 0.5f, 0);
    entry.mComment = "walk";
    entry.mfAnimOrChoreLength = 1.25f;
    entry.mCorrespondencePoints.Push(MakeCorrespondencePoint(0.0f, "left foot"));
    entry.mCorrespondencePoints.Push(MakeCorrespondencePoint(0.6f, "right foot"));
    BlendEntry copy(entry);
    entry.mCorrespondencePoints[0].mComment = "changed";
    entry.mCorrespondencePoints[1].mfTime = 9.0f;
    ASSERT_EQ(copy.mCorrespondencePoints.GetSize(), 2);
    EXPECT_EQ(copy.mCorrespondencePoints[0].mComment, String("left foot"));
    EXPECT_EQ(copy.mCorrespondencePoints[1].mfTime, 0.6f);
    EXPECT_TRUE(copy.mCorrespondencePoints[1].mFlags.Test(0x10));
    EXPECT_EQ(copy.mParameterValues, Vector3(1, 0.5f, 0));
    EXPECT_EQ(copy.mfAnimOrChoreLength, 1.25f);
    BlendEntry assigned;
    assigned = copy;
    EXPECT_EQ(assigned.mCorrespondencePoints[0].mComment, String("left foot"));
    EXPECT_EQ(assigned.mComment, String("walk"));
}

TEST(BlendGraphRecordsTest, HandleRecordsComeBackAsHandlesOnTheSameRecord)
{
    auto* graph = new BlendGraph();
    HandleBase owned = HandleObjectInfoTable::Get()->CreateRecord(Symbol("records_walk.bgh"), graph,
                                                                  GetMetaClassDescription<BlendGraph>(), true);
    const Handle<BlendGraph> held(owned.GetHandleObjectInfo());
    ASSERT_FALSE(held.IsNull());
    const int32_t references = held.GetHandleObjectInfo()->GetRefCount();

    // A graph keeps the record uncounted; each handle it gives takes its own reference.
    graph->SetHandle(held.GetHandleObjectInfo());
    EXPECT_EQ(held.GetHandleObjectInfo()->GetRefCount(), references);
    {
        const Handle<BlendGraph> again = graph->GetHandle();
        EXPECT_EQ(again.GetHandleObjectInfo(), held.GetHandleObjectInfo());
        EXPECT_EQ(again.GetObject(), graph);
        EXPECT_EQ(held.GetHandleObjectInfo()->GetRefCount(), references + 1);

        // A manager's copy takes a reference of its own on each graph handle.
        BlendGraphManager manager;
        manager.mhFreewalkLoopGraph = held;
        manager.mhChoredMovementLoopGraph = held;
        const BlendGraphManager copy(manager);
        EXPECT_EQ(copy.mhFreewalkLoopGraph, held);
        EXPECT_EQ(held.GetHandleObjectInfo()->GetRefCount(), references + 5);
    }
    EXPECT_EQ(held.GetHandleObjectInfo()->GetRefCount(), references);
    BlendGraph copied(*graph);
    EXPECT_EQ(copied.GetHandle().GetHandleObjectInfo(), held.GetHandleObjectInfo());

    auto* walkManager = new BlendGraphManager();
    HandleBase ownedManager = HandleObjectInfoTable::Get()->CreateRecord(
        Symbol("records_walk.bgm"), walkManager, GetMetaClassDescription<BlendGraphManager>(), true);
    walkManager->SetHandle(ownedManager.GetHandleObjectInfo());
    EXPECT_EQ(walkManager->GetHandle().GetHandleObjectInfo(), ownedManager.GetHandleObjectInfo());
    EXPECT_EQ(walkManager->GetHandle().GetObject(), walkManager);
}
