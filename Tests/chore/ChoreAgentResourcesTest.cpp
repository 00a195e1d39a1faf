// An agent's own resources: its property resource named after it, its blocking and path-blocking
// resources made on demand, and their renaming with the agent.

#include <gtest/gtest.h>

#include "chore/ChoreTestSupport.h"

TEST(ChoreAgentResourcesTest, BlockingResourcesAreMadeOnlyWhenAsked)
{
    struct Case
    {
        ChoreResource* (ChoreAgent::*mGet)(bool);
        const char* mName;
        uint32_t mFlag;
        int32_t mPriority;
    };
    const Case cases[] = {
        {&ChoreAgent::GetBlockingResource, "Hero blocking", ChoreResource::eFlag_Blocking, 100000},
        {&ChoreAgent::GetPathBlockingResource, "Hero path blocking", ChoreResource::eFlag_PathBlocking, 90000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Chore chore;
        ChoreAgent* hero = chore.GetAgent(chore.AddAgent("Hero"));
        EXPECT_EQ((hero->*c.mGet)(false), nullptr);
        EXPECT_EQ(chore.GetNumResources(), 0);

        ChoreResource* made = (hero->*c.mGet)(true);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->mResName, Symbol(c.mName));
        EXPECT_EQ(made->mPriority, c.mPriority);
        EXPECT_EQ(made->mFlags.mFlags, c.mFlag);
        EXPECT_TRUE(made->mbIsAgentResource);
        EXPECT_TRUE(made->mhObject.IsNull());
        EXPECT_EQ(made->mControlAnimation.mValues.GetSize(), 0);
        EXPECT_EQ(ChoreAgentIndices(*hero), std::vector<int32_t>({0}));

        EXPECT_EQ((hero->*c.mGet)(true), made);
        EXPECT_EQ((hero->*c.mGet)(false), made);
        EXPECT_EQ(chore.GetNumResources(), 1);
        EXPECT_EQ(hero->GetNumResources(), 1);
    }
}

TEST(ChoreAgentResourcesTest, AResourceOfTheBlockingNameIsFoundWhateverItsFlags)
{
    Chore chore;
    ChoreAgent* hero = chore.GetAgent(chore.AddAgent("Hero"));
    const int32_t index = chore.AddResource(Symbol("hero BLOCKING"), nullptr, Chore::eAdd_AgentResource, HandleBase());
    EXPECT_EQ(hero->GetBlockingResource(false), chore.GetResource(index));
    EXPECT_EQ(hero->GetBlockingResource(false)->mFlags.mFlags, 0u);
    EXPECT_EQ(hero->GetNumResources(), 0);
}

TEST(ChoreAgentResourcesTest, RenamingAnAgentRenamesItsOwnResources)
{
    Chore chore;
    ChoreAgent* agent = chore.GetAgent(chore.AddAgent("Hero"));
    const int32_t own = chore.AddResource(Symbol("Hero"), nullptr, Chore::eAdd_AgentResource, HandleBase());
    EXPECT_EQ(agent->GetAgentResource(), chore.GetResource(own));
    ChoreResource* blocking = agent->GetBlockingResource(true);
    ChoreResource* pathBlocking = agent->GetPathBlockingResource(true);
    const int32_t other = chore.AddResource(Symbol("Hero2"), nullptr, Chore::eAdd_AgentResource, HandleBase());

    agent->SetAgentName("Villain");
    EXPECT_EQ(agent->GetAgentName(), String("Villain"));
    EXPECT_EQ(chore.GetResource(own)->mResName, Symbol("Villain"));
    EXPECT_EQ(blocking->mResName, Symbol("Villain blocking"));
    EXPECT_EQ(pathBlocking->mResName, Symbol("Villain path blocking"));
    EXPECT_EQ(chore.GetResource(other)->mResName, Symbol("Hero2"));
    EXPECT_EQ(agent->GetBlockingResource(false), blocking);
}

TEST(ChoreAgentResourcesTest, NamingAnAgentThatHadNoNameRenamesNothing)
{
    Chore chore;
    ChoreAgent* agent = chore.GetAgent(chore.AddAgent(""));
    const int32_t unnamed = chore.AddResource(Symbol(""), nullptr, Chore::eAdd_AgentResource, HandleBase());
    const int32_t blocking = chore.AddResource(Symbol(" blocking"), nullptr, Chore::eAdd_AgentResource, HandleBase());
    agent->SetAgentName("Hero");
    EXPECT_EQ(agent->GetAgentName(), String("Hero"));
    EXPECT_EQ(chore.GetResource(unnamed)->mResName, Symbol(""));
    EXPECT_EQ(chore.GetResource(blocking)->mResName, Symbol(" blocking"));
    EXPECT_EQ(agent->GetAgentResource(), nullptr);
}

TEST(ChoreAgentResourcesTest, TheChoreAgentFlagIsSetAndCleared)
{
    ChoreAgent agent;
    agent.SetChoreAgentFlag(true);
    EXPECT_TRUE(agent.mFlags.Test(ChoreAgent::eFlag_ChoreAgent));
    agent.SetChoreAgentFlag(false);
    EXPECT_EQ(agent.GetFlags(), 0u);
    EXPECT_EQ(agent.GetAgentResource(), nullptr); // no chore
}
