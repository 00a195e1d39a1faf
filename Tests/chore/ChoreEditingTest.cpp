// Editing a chore: adding and removing resources and agents keeps counts and agent index lists
// consistent; the length rule; sub-chores sharing their agents.

#include <gtest/gtest.h>

#include <vector>

#include "animation/KeyframedValue.h"
#include "chore/ChoreKeys.h"
#include "chore/ChoreTestSupport.h"

namespace
{
// A resource of the chore with one block ending at `end` (no object: nothing to load).
ChoreResource* AddBlockResource(Chore& chore, const char* name, float end)
{
    ChoreResource* resource = chore.GetResource(chore.AddResource(Symbol(name), nullptr, 0, HandleBase()));
    ChoreResource::Block block;
    block.mEndTime = end;
    resource->mBlocks.Push(block);
    return resource;
}

std::vector<int32_t> Indices(std::initializer_list<int32_t> values)
{
    return std::vector<int32_t>(values);
}
} // namespace

TEST(ChoreEditingTest, SetLengthKeepsPositiveLengthsAndRecomputesTheRest)
{
    struct Case
    {
        float mOld;
        float mAsked;
        float mExpected;
    };
    // The resources end at 3 s.
    const Case cases[] = {
        {5.0f, -2.0f, 5.0f}, // -2 never shortens
        {2.0f, -2.0f, 3.0f}, // but lengthens
        {5.0f, 0.0f, 3.0f},  {5.0f, -1.0f, 3.0f}, {5.0f, -3.0f, 3.0f}, {5.0f, 4.0f, 4.0f}, {5.0f, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mAsked);
        Chore chore;
        AddBlockResource(chore, "a", 1.0f);
        AddBlockResource(chore, "b", 3.0f);
        chore.mLength = c.mOld;
        chore.SetLength(c.mAsked);
        EXPECT_EQ(chore.mLength, c.mExpected);
    }
}

TEST(ChoreEditingTest, ComputedLengthTakesEnabledBlocksAndControlKeysOnly)
{
    Chore chore;
    EXPECT_EQ(chore.ComputeLength(), 0.0f);
    AddBlockResource(chore, "short", 1.5f);
    AddBlockResource(chore, "disabled", 9.0f)->SetEnabled(false);
    EXPECT_EQ(chore.ComputeLength(), 1.5f);

    ChoreResource* keyed = AddBlockResource(chore, "keyed", 0.5f);
    auto* time = static_cast<KeyframedValue<float>*>(keyed->GetControlValue(ChoreKeys::kTime, 0));
    ASSERT_NE(time, nullptr);
    KeyframedValue<float>::Sample key;
    key.mTime = 2.25f;
    time->mSamples.Push(key);
    EXPECT_EQ(chore.ComputeLength(), 2.25f);

    chore.GetResource(0)->SetEnabled(false);
    keyed->SetEnabled(false);
    EXPECT_EQ(chore.ComputeLength(), 0.0f);
}

TEST(ChoreEditingTest, RemovingAResourceRenumbersEveryAgentsIndices)
{
    Chore chore;
    for (const char* name : {"r0", "r1", "r2", "r3", "r4"})
        chore.AddResource(Symbol(name), nullptr, 0, HandleBase());
    ChoreAgent* first = chore.GetAgent(chore.AddAgent("First"));
    ChoreAgent* second = chore.GetAgent(chore.AddAgent("Second"));
    for (int32_t index : {1, 2, 4})
        first->AddResource(index);
    for (int32_t index : {2, 0})
        second->AddResource(index);

    chore.RemoveResource(2);
    EXPECT_EQ(chore.mNumResources, 4);
    EXPECT_EQ(chore.GetNumResources(), 4);
    EXPECT_EQ(ChoreAgentIndices(*first), Indices({1, 3}));
    EXPECT_EQ(ChoreAgentIndices(*second), Indices({0}));
    EXPECT_EQ(chore.GetResource(2)->mResName, Symbol("r3"));

    for (int32_t outside : {-1, 4, 99})
        chore.RemoveResource(outside);
    EXPECT_EQ(chore.GetNumResources(), 4);
    EXPECT_EQ(chore.GetResource(4), nullptr);
    EXPECT_EQ(chore.GetResource(-1), nullptr);
    EXPECT_FALSE(chore.IsValidResourceIndex(4));
}

TEST(ChoreEditingTest, RemovingAnIndexValueLeavesTheOthersAsTheyAre)
{
    ChoreAgent agent;
    for (int32_t index : {3, 1, 3, 5})
        agent.mResources.Push(index);
    agent.AddResource(5); // already listed
    agent.RemoveResourceValue(3);
    EXPECT_EQ(ChoreAgentIndices(agent), Indices({1, 5}));
    agent.RemoveResourceIndex(1);
    EXPECT_EQ(ChoreAgentIndices(agent), Indices({4}));
}

TEST(ChoreEditingTest, AgentsAreMatchedByNameInAnyCaseAndRemovedWithoutTheirResources)
{
    Chore chore;
    chore.mName = "wave.chore";
    EXPECT_EQ(chore.AddAgent("Hero"), 0);
    EXPECT_EQ(chore.AddAgent("HERO"), 0);
    EXPECT_EQ(chore.AddAgent("Sidekick"), 1);
    EXPECT_EQ(chore.mNumAgents, 2);
    EXPECT_EQ(chore.FindAgentIndex(Symbol("sidekick")), 1);
    EXPECT_EQ(chore.FindAgentIndex(Symbol("nobody")), -1);
    EXPECT_EQ(chore.GetAgent(0)->GetChore(), &chore);
    EXPECT_EQ(chore.GetAgent(2), nullptr);

    EXPECT_EQ(chore.FindFlaggedAgent(), -1);
    const int32_t own = chore.GetOrAddChoreAgent();
    EXPECT_EQ(own, 2);
    EXPECT_EQ(chore.GetAgent(own)->GetAgentName(), String("wave.chore"));
    EXPECT_EQ(chore.GetOrAddChoreAgent(), own);
    EXPECT_EQ(chore.FindFlaggedAgent(), own);

    DCArray<String> names;
    names.Push(String("before"));
    chore.GetAgentNames(names);
    ASSERT_EQ(names.GetSize(), 4);
    EXPECT_EQ(names[1], String("Hero"));
    EXPECT_EQ(names[3], String("wave.chore"));

    chore.AddResource(Symbol("kept"), nullptr, 0, HandleBase());
    chore.GetAgent(0)->AddResource(0);
    chore.RemoveAgent(0);
    chore.RemoveAgent(7);
    EXPECT_EQ(chore.mNumAgents, 2);
    EXPECT_EQ(chore.GetNumResources(), 1);
    EXPECT_EQ(chore.GetAgent(0)->GetAgentName(), String("Sidekick"));
}

TEST(ChoreEditingTest, AddFlagsDecideReuseAgentResourcesAndClips)
{
    Chore chore;
    const int32_t first = chore.AddResource(Symbol("line"), nullptr, 0, HandleBase());
    EXPECT_EQ(chore.AddResource(Symbol("line"), nullptr, Chore::eAdd_ReuseByName, HandleBase()), first);
    EXPECT_EQ(chore.GetNumResources(), 1);
    EXPECT_EQ(chore.AddResource(Symbol("line"), nullptr, 0, HandleBase()), 1);

    DCArray<int32_t> found;
    EXPECT_TRUE(chore.FindResourcesByName(Symbol("line"), found));
    EXPECT_EQ(found.GetSize(), 2);
    EXPECT_FALSE(chore.FindResourcesByName(Symbol("none"), found));
    EXPECT_EQ(found.GetSize(), 0);

    // A resource without an object: no length, and the default control values.
    ChoreResource* plain = chore.GetResource(first);
    EXPECT_EQ(plain->mResLength, 0.0f);
    EXPECT_NE(plain->GetControlValue(ChoreKeys::kTime, 0), nullptr);
    EXPECT_EQ(plain->GetChore(), &chore);

    ChoreResource* agentResource =
        chore.GetResource(chore.AddResource(Symbol("Hero"), nullptr, Chore::eAdd_AgentResource, HandleBase()));
    EXPECT_TRUE(agentResource->mbIsAgentResource);
    EXPECT_EQ(agentResource->mResLength, 2.0f);
    EXPECT_EQ(agentResource->mControlAnimation.mValues.GetSize(), 0);
    EXPECT_TRUE(agentResource->mhObject.IsNull());

    HandleBase supplied = NewOwnedRecord<Chore>("supplied.chore");
    ChoreResource* clip =
        chore.GetResource(chore.AddResource(Symbol("supplied.chore"), nullptr, Chore::eAdd_Clip, supplied));
    EXPECT_TRUE(clip->mFlags.Test(ChoreResource::eFlag_Clip));
    EXPECT_EQ(clip->mhObject, supplied);
    EXPECT_FALSE(clip->mbEmbedded);
    EXPECT_EQ(clip->mResLength, 1.0f); // the supplied chore's length
}

TEST(ChoreEditingTest, ASubChoreSharesItsAgentsAsTheFlagsAsk)
{
    ListedChore sub("sub.chore");
    for (const char* name : {"Hero", "Default", "Guard"})
        sub.chore.AddAgent(name);
    sub.chore.mLength = 4.0f;

    struct Case
    {
        int32_t mFlags;
        std::vector<const char*> mAgents;   // the agents of the chore afterwards, in order
        std::vector<const char*> mListedOn; // the agents that list the new resource
    };
    const Case cases[] = {
        {0, {"guard"}, {}},
        {Chore::eAdd_AddSubChoreAgents, {"guard", "Hero"}, {}},
        {Chore::eAdd_AddSubChoreAgents | Chore::eAdd_IncludeDefaultAgent, {"guard", "Hero", "Default"}, {}},
        {Chore::eAdd_ListOnSubChoreAgents, {"guard"}, {"guard"}},
        {Chore::eAdd_AddSubChoreAgents | Chore::eAdd_ListOnSubChoreAgents, {"guard", "Hero"}, {"guard", "Hero"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mFlags);
        Chore chore;
        chore.AddAgent("guard");
        const int32_t index =
            chore.AddResource(Symbol("sub.chore"), GetMetaClassDescription<Chore>(), c.mFlags, HandleBase());
        ASSERT_EQ(chore.GetNumAgents(), static_cast<int32_t>(c.mAgents.size()));
        for (size_t i = 0; i < c.mAgents.size(); ++i)
            EXPECT_EQ(chore.GetAgent(static_cast<int32_t>(i))->GetAgentName(), String(c.mAgents[i]));
        for (int32_t a = 0; a < chore.GetNumAgents(); ++a)
        {
            const ChoreAgent& agent = *chore.GetAgent(a);
            bool listed = false;
            for (const char* name : c.mListedOn)
                listed = listed || agent.GetAgentName() == String(name);
            EXPECT_EQ(agent.HasResource(index), listed) << agent.GetAgentName().c_str();
        }
        EXPECT_EQ(chore.GetResource(index)->mResLength, 4.0f);
    }
}

TEST(ChoreEditingTest, ClearingEmptiesTheListsAndKeepsTheMembers)
{
    Chore chore;
    chore.mName = "kept.chore";
    chore.mLength = 7.0f;
    chore.mFlags.Set(Chore::eFlag_EndPause);
    AddBlockResource(chore, "a", 1.0f);
    chore.AddAgent("Hero");
    chore.Clear();
    EXPECT_EQ(chore.GetNumResources(), 0);
    EXPECT_EQ(chore.GetNumAgents(), 0);
    EXPECT_EQ(chore.mNumResources, 0);
    EXPECT_EQ(chore.mNumAgents, 0);
    EXPECT_EQ(chore.mName, String("kept.chore"));
    EXPECT_EQ(chore.mLength, 7.0f);
    EXPECT_TRUE(chore.mFlags.Test(Chore::eFlag_EndPause));
}
