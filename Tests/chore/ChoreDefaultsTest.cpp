// New chore objects: the defaults that stored data and playback rely on.

#include <gtest/gtest.h>

#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreResource.h"

TEST(ChoreDefaultsTest, ANewChoreLoopsInTheBackgroundForOneSecondWithNothingInIt)
{
    Chore chore;
    EXPECT_EQ(chore.mFlags.mFlags, static_cast<uint32_t>(Chore::eFlag_BackgroundLoop));
    EXPECT_EQ(chore.mLength, 1.0f);
    EXPECT_EQ(chore.GetNumResources(), 0);
    EXPECT_EQ(chore.GetNumAgents(), 0);
    EXPECT_EQ(chore.GetBaseChore(), &chore);
    EXPECT_EQ(chore.GetMasterCut(), &chore);
    EXPECT_TRUE(chore.GetHandle().IsNull());
}

TEST(ChoreDefaultsTest, ANewResourceIsEnabledTwoSecondsLongAtPriorityOne)
{
    ChoreResource resource;
    EXPECT_EQ(resource.mResLength, 2.0f);
    EXPECT_EQ(resource.mPriority, 1);
    EXPECT_TRUE(resource.mbEnabled);
    EXPECT_TRUE(resource.mbViewEmptyGraphs);
    EXPECT_FALSE(resource.mbViewGraphs || resource.mbViewProperties || resource.mbViewResourceGroups);
    EXPECT_FALSE(resource.mbEmbedded || resource.mbIsAgentResource || resource.mbNoPose);
    EXPECT_TRUE(resource.mResourceProperties.mPropertyFlags.Test(0x4));
    EXPECT_EQ(resource.GetFirstBlockStart(), 0.0f);

    const ChoreResource::Block block;
    EXPECT_EQ(block.mScale, 1.0f);
    EXPECT_FALSE(block.mbLoopingBlock || block.mbSelected);
}

TEST(ChoreDefaultsTest, ANewAgentAttachmentKeepsTheWorldPositionWithTheIdentityRotation)
{
    ChoreAgent agent;
    const ChoreAgent::Attachment& attachment = agent.mAttachment;
    EXPECT_FALSE(attachment.mbDoAttach);
    EXPECT_TRUE(attachment.mbAttachPreserveWorldPos);
    EXPECT_FALSE(attachment.mbLeaveAttachedWhenComplete);
    EXPECT_EQ(attachment.mAttachQuat.w, 1.0f);
    EXPECT_EQ(attachment.mAttachQuat.x, 0.0f);
    EXPECT_EQ(attachment.mAttachPos.x, 0.0f);
    EXPECT_TRUE(agent.mAgentEnabledRule.mFlags.Test(Rule::eFlag_NoRuntimeProps));
    EXPECT_EQ(agent.GetFlags(), 0u);
}
