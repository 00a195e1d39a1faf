// A phoneme table's animation for an agent under a controller: the entry's animation, locked by
// the controller, or the animation of a chore instance made for the agent and kept among the
// controller's records.

#include "ChorePlaybackSupport.h"
#include "language/PhonemeTable.h"

namespace
{
using choreplaytest::ChorePlaybackTest;

class PhonemeAnimationLookupTest : public ChorePlaybackTest
{
protected:
    void SetUp() override
    {
        ChorePlaybackTest::SetUp();
        mTalker = AddAgent("Talker");
        mController = Ptr<PlaybackController>(PlaybackController::New());
    }
    void TearDown() override
    {
        mController = nullptr;
        ChorePlaybackTest::TearDown();
    }

    // A chore whose one agent, of the name, plays the animation.
    void AddPhonemeChore(const std::string& name, const char* agentName, const std::string& animation)
    {
        Chore* chore = AddChore(name, 1.0f);
        ASSERT_NE(AddAnimationResource(*chore, agentName, animation, {}, {}), nullptr);
    }

    Agent* mTalker = nullptr;
    Ptr<PlaybackController> mController;
};

TEST_F(PhonemeAnimationLookupTest, AnEntrysAnimationIsLockedByTheController)
{
    AddAnimation("pl_aa.anm", "Wave", 1.0f);
    PhonemeTable table;
    const Handle<Animation> aa = Handle<Animation>::HandleFromName(Symbol("pl_aa.anm"));
    table.AddAnimation(Symbol("AA"), aa);
    const int32_t locks = aa.GetHandleObjectInfo()->GetLockCount();
    EXPECT_EQ(table.GetPhonemeAnimation(Symbol("AA"), Ptr<Agent>(mTalker), mController), aa.GetObject());
    EXPECT_EQ(aa.GetHandleObjectInfo()->GetLockCount(), locks + 1);
    // No entry, and entries with nothing that loads, give nothing.
    table.AddAnimation(Symbol("EE"), Handle<Animation>::HandleFromName(Symbol("pl_missing.anm")));
    for (const char* phoneme : {"EE", "O", "Neutral"})
        EXPECT_EQ(table.GetPhonemeAnimation(Symbol(phoneme), Ptr<Agent>(mTalker), mController), nullptr) << phoneme;
}

TEST_F(PhonemeAnimationLookupTest, AChoreEntryPlaysTheChoreAgentOfTheAgentsNameOrDefault)
{
    AddAnimation("pl_wave.anm", "Wave", 1.0f);
    AddPhonemeChore("pl_named.chore", "TALKER", "pl_wave.anm");
    AddPhonemeChore("pl_default.chore", "default", "pl_wave.anm");
    AddPhonemeChore("pl_other.chore", "Someone", "pl_wave.anm");
    PhonemeTable table;
    table.AddChore(Symbol("MM"), Handle<Chore>::HandleFromName(Symbol("pl_named.chore")));
    table.AddChore(Symbol("FV"), Handle<Chore>::HandleFromName(Symbol("pl_default.chore")));
    table.AddChore(Symbol("TH"), Handle<Chore>::HandleFromName(Symbol("pl_other.chore")));
    for (const char* phoneme : {"MM", "FV"})
    {
        SCOPED_TRACE(phoneme);
        Ptr<PlaybackController> controller(PlaybackController::New());
        Animation* animation = table.GetPhonemeAnimation(Symbol(phoneme), Ptr<Agent>(mTalker), controller);
        ASSERT_NE(animation, nullptr);
        auto* inst = controller->GetObjData<ChoreInst>(Symbol());
        ASSERT_NE(inst, nullptr);
        EXPECT_EQ(inst->GetController(), controller.Get());
        ChoreAgentInst* agentInst = inst->FindAgentInst(mTalker);
        ASSERT_NE(agentInst, nullptr);
        EXPECT_EQ(animation, &agentInst->mAnimation);
        EXPECT_GT(animation->mValues.GetSize(), 0);
    }
    // Neither the agent's name nor "default": nothing, but the instance stays with the controller.
    Ptr<PlaybackController> controller(PlaybackController::New());
    EXPECT_EQ(table.GetPhonemeAnimation(Symbol("TH"), Ptr<Agent>(mTalker), controller), nullptr);
    EXPECT_NE(controller->GetObjData<ChoreInst>(Symbol()), nullptr);
}
} // namespace
