// Palette class statuses: the older style idle system's slots, stepped per frame on an injected
// clock: cross-fades between groups, priorities, revival, dialogs' statuses, and deletion.

#include "StyleIdleTestSupport.h"
#include "scene/SceneOpenHooks.h"

namespace
{
using Status = ActingPaletteClass::PaletteClassStatus;

class PaletteClassStatusTest : public styleidletest::StyleIdleTest
{
protected:
    void SetUp() override
    {
        StyleIdleTest::SetUp();
        MakeClass();
        mA = AddGroup("A", 1, 2.0f).miUniqueID;
        mB = AddGroup("B", 2).miUniqueID;
    }
    static float Contribution(const Status* status) { return status->mpController->mEffectiveContribution; }

    int32_t mA = -1;
    int32_t mB = -1;
};

TEST_F(PaletteClassStatusTest, AGroupCrossFadesOverTheOldOneAndTheOldOneGoesOnceTheNewIsIn)
{
    ASSERT_TRUE(Request(1, mA));
    Status* first = Current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mState, Status::eState_FadingIn);
    EXPECT_EQ(first->mPriority, -600);
    EXPECT_EQ(first->mDialogID, -1);
    ASSERT_TRUE(first->mpController);
    EXPECT_EQ(first->mpController->mName, Symbol(mIdles[1].c_str()));
    // The group's own 2 s override brings it in.
    EXPECT_EQ(first->mpController->mFadeDuration, 2.0f);
    EXPECT_FALSE(Request(1, mA));
    Frames(21, 0.1f);
    EXPECT_EQ(first->mState, Status::eState_Playing);

    // Into B (no override of its own): A's 2 s decide.
    ASSERT_TRUE(Request(1, mB));
    Status* second = Current();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->mpPrevStatus, first);
    EXPECT_EQ(second->mPriority, -599);
    EXPECT_EQ(second->mpController->mFadeDuration, 2.0f);
    EXPECT_EQ(ActingPaletteClass::CountStatus(), 2);
    Frames(15, 0.1f);
    EXPECT_EQ(second->mState, Status::eState_FadingIn);
    EXPECT_EQ(first->mState, Status::eState_Playing);
    EXPECT_LT(Contribution(second), 0.999f);
    Frames(6, 0.1f);
    // Fully in: the old one fades out over 0.01 s, then goes, and the new one drops to -600.
    EXPECT_EQ(second->mState, Status::eState_Playing);
    Frames(2, 0.1f);
    EXPECT_EQ(ActingPaletteClass::CountStatus(), 1);
    EXPECT_EQ(Current(), second);
    EXPECT_EQ(second->mpPrevStatus, nullptr);
    EXPECT_EQ(second->mPriority, -600);
    EXPECT_EQ(second->mpController->mPriority, -600);
}

TEST_F(PaletteClassStatusTest, TheDefaultGroupAnswersForMinusOneAndForUnknownIds)
{
    ASSERT_TRUE(Request(1, -1));
    const int32_t defaultID = mpClass->GetDefaultGroup()->miUniqueID;
    EXPECT_EQ(Current()->mPaletteGroupID, defaultID);
    EXPECT_FALSE(Request(1, defaultID));
    EXPECT_FALSE(Request(1, 9999));
    EXPECT_EQ(ActingPaletteClass::CountStatus(), 1);
}

struct PopInCase
{
    int32_t kind;
    bool fix;
    int32_t newPriority;
    int32_t oldPriority;
};

TEST_F(PaletteClassStatusTest, ThePopInFixGivesSlotTwoTheOldIdleJustBelowAndLeavesSlotOneStacking)
{
    const PopInCase cases[] = {
        {1, false, -599, -600}, {1, true, -599, -600}, {2, false, -599, -600},
        {2, true, -600, -601},  {3, true, -600, -600}, {4, true, -600, -600},
    };
    for (const PopInCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slot " << c.kind << (c.fix ? " with" : " without") << " the fix");
        Prefs().SetKeyValue(Symbol("Fix Pop In Additive Idle Transitions"), c.fix);
        ASSERT_TRUE(Request(c.kind, mA));
        Status* old = Current(c.kind);
        ASSERT_TRUE(Request(c.kind, mB));
        Status* fresh = Current(c.kind);
        EXPECT_EQ(fresh->mPriority, c.newPriority);
        EXPECT_EQ(fresh->mpController->mPriority, c.newPriority);
        EXPECT_EQ(old->mPriority, c.oldPriority);
        EXPECT_EQ(old->mpController->mPriority, c.oldPriority);
        ActingPaletteClass::DeleteAllStatus();
    }
}

TEST_F(PaletteClassStatusTest, AFadingOutGroupRequestedAgainIsRevivedUnderANewStatus)
{
    Prefs().SetKeyValue(Symbol("Style Idle Transition Out Time Override"), 1.0f);
    ASSERT_TRUE(Request(1, mA));
    Frames(21, 0.1f);
    Status* first = Current();
    ASSERT_TRUE(StopSlot(1));
    EXPECT_EQ(first->mState, Status::eState_FadingOut);
    EXPECT_EQ(first->mpController->mFadeDuration, 1.0f);
    Frames(3, 0.1f);
    ASSERT_TRUE(Request(1, mA));
    Status* second = Current();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->mpPrevStatus, first);
    EXPECT_EQ(first->mState, Status::eState_FadingIn);
    EXPECT_EQ(ActingPaletteClass::CountStatus(), 2);
}

TEST_F(PaletteClassStatusTest, AStatusStoppedBeforeItsIdleContributesFinishesAtOnce)
{
    ASSERT_TRUE(Request(1, mA));
    Status* status = Current();
    ASSERT_EQ(status->mpController->mEffectiveContribution, 0.0f);
    status->Stop(0.5f);
    EXPECT_EQ(status->mState, Status::eState_Finished);
    EXPECT_FALSE(status->mpController);
    Frames(1, 0.1f);
    EXPECT_EQ(ActingPaletteClass::CountStatus(), 0);
}

const char* TestGameName()
{
    return "Harbour Lights: Episode 2";
}

TEST_F(PaletteClassStatusTest, TheConfiguredGameAndAgentSwitchBetweenBClassesInAFlash)
{
    ActingPaletteClass bright;
    bright.mName = "bright";
    bright.GetDefaultGroup()->mIdle = IdleAnimation(2);
    PaletteSpecialTransition& rule = GetPaletteSpecialTransition();
    struct Case
    {
        const char* game;
        const char* agent;
        float expected;
    };
    const Case cases[] = {
        {"", "", 2.0f},                      // unset: the rule never fires
        {"Harbour Lights", "IDLER", 0.05f},  // agent names ignore case
        {"Harbour Lights", "Someone", 2.0f}, // another agent
        {"Other Game", "Idler", 2.0f},       // another game
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.game);
        rule.mGamePrefix = c.game;
        rule.mAgentName = c.agent;
        rule.mpGetGameName = &TestGameName;
        ASSERT_TRUE(Request(1, mA));
        ASSERT_TRUE(ActingPaletteClass::SetStatusPaletteClass(1, mAgent, Handle<StyleGuide>(), &bright, false, -1, -1));
        EXPECT_EQ(Current()->mpController->mFadeDuration, c.expected);
        ActingPaletteClass::DeleteAllStatus();
    }
    rule = PaletteSpecialTransition();
}

TEST_F(PaletteClassStatusTest, AnInstantChangeStillFadesInOverATenThousandthOfASecond)
{
    mpClass->mInstantChange = true;
    ASSERT_TRUE(Request(1, mA));
    EXPECT_EQ(Current()->mpController->mFadeDuration, Status::kMinFadeTime);
    // A controller's clock first runs in the frame after its start.
    Frames(2, 0.01f);
    EXPECT_EQ(Current()->mState, Status::eState_Playing);
}

TEST_F(PaletteClassStatusTest, AResourceSlotIgnoresTheSameClipAndCrossFadesToAnother)
{
    ASSERT_TRUE(ActingPaletteClass::SetStatusResource(1, mAgent, IdleAnimation(0), false, -1));
    Status* first = Current();
    EXPECT_EQ(first->mMode, Status::eMode_Resource);
    EXPECT_EQ(first->mPaletteGroupID, -1);
    EXPECT_FALSE(ActingPaletteClass::SetStatusResource(1, mAgent, IdleAnimation(0), false, -1));
    ASSERT_TRUE(ActingPaletteClass::SetStatusResource(1, mAgent, IdleAnimation(1), false, -1));
    EXPECT_EQ(Current()->mpPrevStatus, first);
    EXPECT_EQ(Current()->mpController->mName, Symbol(mIdles[1].c_str()));
    // An empty clip stops the slot: the idle under way fades out.
    Frames(3, 0.1f);
    ASSERT_TRUE(ActingPaletteClass::SetStatusResource(1, mAgent, AnimOrChore(), false, -1));
    EXPECT_EQ(Current()->mState, Status::eState_FadingOut);
}

TEST_F(PaletteClassStatusTest, SlotFiveHasNoMapAndMakesNothing)
{
    EXPECT_FALSE(Request(5, mA));
    EXPECT_FALSE(ActingPaletteClass::SetStatusResource(5, mAgent, IdleAnimation(0), false, -1));
    EXPECT_EQ(Current(5), nullptr);
    EXPECT_EQ(ActingPaletteClass::CountStatus(), 0);
}

TEST_F(PaletteClassStatusTest, TheSlotKeyIsTheAgentsNameAColonAndItsScenesNameWithNothingBetween)
{
    const String expected = String("Idler:") + mScene->GetName();
    EXPECT_EQ(ActingPaletteClass::MakeAgentSceneKey(mAgent), expected);
    EXPECT_EQ(ActingPaletteClass::MakeAgentSceneKey(nullptr), String());
}

TEST_F(PaletteClassStatusTest, StoringAnArrayInsertsAMissingKeyAndReplacesAnExistingOnesStatuses)
{
    ActingPaletteClass::StatusMap map;
    ActingPaletteClass::StatusArray two;
    two.Push(Ptr<Status>(new Status()));
    two.Push(Ptr<Status>(new Status()));
    Status* const first = two[0].Get();
    Status* const second = two[1].Get();
    ActingPaletteClass::StorePaletteClassStatusArray(map, String("A:S"), two);
    ASSERT_EQ(map.size(), 1u);
    ASSERT_EQ(map[String("A:S")].GetSize(), 2);
    EXPECT_EQ(map[String("A:S")][1].Get(), second);

    ActingPaletteClass::StatusArray one;
    one.Push(Ptr<Status>(second));
    ActingPaletteClass::StorePaletteClassStatusArray(map, String("A:S"), one);
    ActingPaletteClass::StorePaletteClassStatusArray(map, String("A:T"), ActingPaletteClass::StatusArray());
    ASSERT_EQ(map.size(), 2u);
    ASSERT_EQ(map[String("A:S")].GetSize(), 1);
    EXPECT_EQ(map[String("A:S")][0].Get(), second);
    // An entry stays even with no statuses.
    EXPECT_EQ(map[String("A:T")].GetSize(), 0);
    delete first;
    delete second;
}

TEST_F(PaletteClassStatusTest, ADialogsEndStopsOnlyItsStatusesAndClearsTheAgentsStyleKeys)
{
    PropertySet& props = *mAgent->GetAgentProps();
    props.SetKeyValue(Symbol("Style Idles On"), true);
    props.SetKeyValue(Symbol("Style Idle3"), String("Calm"));
    ASSERT_TRUE(Request(1, mA, 7));
    ASSERT_TRUE(Request(2, mA));
    ActingPaletteClass::StopAllStatusForDialog(8);
    EXPECT_EQ(ActingPaletteClass::CountStatus(), 2);
    EXPECT_TRUE(*props.GetKeyValue<bool>(Symbol("Style Idles On")));

    ActingPaletteClass::StopAllStatusForDialog(7);
    EXPECT_EQ(Current(1), nullptr);
    ASSERT_NE(Current(2), nullptr);
    EXPECT_EQ(ActingPaletteClass::CountStatus(), 1);
    EXPECT_FALSE(*props.GetKeyValue<bool>(Symbol("Style Idles On")));
    EXPECT_EQ(*props.GetKeyValue<String>(Symbol("Style Idle3")), String());
    EXPECT_EQ(*props.GetKeyValue<String>(Symbol("Style Guide5")), String());
}

// A done callback that deletes every status of the slot-2 class while a walk is under way.
ActingPaletteClass* gDoomedClass = nullptr;
int gDoneCalls = 0;
void DeleteDoomedClassStatuses(Ptr<Status>)
{
    ++gDoneCalls;
    ActingPaletteClass::DeleteStatusOfClass(gDoomedClass);
}

// A dialog's end walks the slot's statuses; the first one's callback deletes the next before its
// turn.
TEST_F(PaletteClassStatusTest, ADialogWalkSurvivesAStatusDeletedByAnEarlierStatusCallback)
{
    ActingPaletteClass other;
    other.GetDefaultGroup()->mIdle = IdleAnimation(2);
    gDoomedClass = mpClass;
    gDoneCalls = 0;
    ASSERT_TRUE(ActingPaletteClass::SetStatusPaletteClass(1, mAgent, Handle<StyleGuide>(), &other, false, -1, 7));
    Status* first = Current();
    ASSERT_TRUE(Request(1, mA, 7));
    ASSERT_EQ(Current()->mpPrevStatus, first);
    first->mDoneCallbacks.AddCallback(new FunctionImpl<Ptr<Status>>(&DeleteDoomedClassStatuses));
    ActingPaletteClass::StopAllStatusForDialog(7);
    EXPECT_GE(gDoneCalls, 1);
    EXPECT_EQ(ActingPaletteClass::CountStatus(), 0);
    EXPECT_EQ(*mAgent->GetAgentProps()->GetKeyValue<String>(Symbol("Style Guide")), String());
}

// The monitor's purge deletes a finished status, whose callback deletes the statuses of another
// slot while the purge and the frame's periodic walk go on.
TEST_F(PaletteClassStatusTest, ThePurgeSurvivesAStatusDeletedByAFinishedStatusCallback)
{
    ActingPaletteClass other;
    other.GetDefaultGroup()->mIdle = IdleAnimation(2);
    gDoomedClass = &other;
    gDoneCalls = 0;
    ASSERT_TRUE(Request(1, mA));
    ASSERT_TRUE(ActingPaletteClass::SetStatusPaletteClass(2, mAgent, Handle<StyleGuide>(), &other, false, -1, -1));
    ASSERT_TRUE(Request(3, mA));
    Frames(1, 0.01f);
    Current(1)->mDoneCallbacks.AddCallback(new FunctionImpl<Ptr<Status>>(&DeleteDoomedClassStatuses));
    Current(1)->Stop(0.05f);
    Frames(3, 0.1f);
    EXPECT_GE(gDoneCalls, 1);
    EXPECT_EQ(Current(1), nullptr);
    EXPECT_EQ(Current(2), nullptr);
    ASSERT_NE(Current(3), nullptr);
    EXPECT_NE(Current(3)->mState, Status::eState_Finished);
    EXPECT_EQ(ActingPaletteClass::CountStatus(), 1);
}

TEST_F(PaletteClassStatusTest, DestroyingAClassDeletesItsStatuses)
{
    ASSERT_TRUE(Request(1, mA));
    ASSERT_TRUE(ActingPaletteClass::SetStatusResource(2, mAgent, IdleAnimation(0), false, -1));
    delete mpClass;
    mpClass = nullptr;
    EXPECT_EQ(Current(1), nullptr);
    EXPECT_NE(Current(2), nullptr);
}

TEST_F(PaletteClassStatusTest, ASceneOpenAndTheRowStopDeleteEveryStatus)
{
    ASSERT_TRUE(InstallPaletteStatusHooks());
    ASSERT_TRUE(Request(1, mA));
    ASSERT_TRUE(Request(2, mB));
    StopSceneActivities(false);
    EXPECT_EQ(ActingPaletteClass::CountStatus(), 0);
    ASSERT_TRUE(Request(1, mA));
    StopPaletteStatuses();
    EXPECT_EQ(ActingPaletteClass::CountStatus(), 0);
    EXPECT_EQ(GetSceneOpenHooks().acting.deleteActingPaletteStatus, nullptr);
    ASSERT_TRUE(InstallPaletteStatusHooks());
}
} // namespace
