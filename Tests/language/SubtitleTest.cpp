// Subtitles: what the scripts are told as lines become audible and quiet (hidden and silent lines,
// texts without displayable words), sequences across chores, advances, ids, detaching, and the
// display agent's text object.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/object/Callbacks.h"
#include "core/object/FunctionBase.h"
#include "language/LanguageDB.h"
#include "language/LanguageResID.h"
#include "language/Subtitle.h"
#include "scene/SceneTestSupport.h"

namespace
{
std::vector<std::string> gSubtitleEvents;

template <const char* Kind>
void RecordSubtitleEvent(int32_t id)
{
    gSubtitleEvents.push_back(std::string(Kind) + " " + std::to_string(id));
}

constexpr char kCreateEvent[] = "create";
constexpr char kDestroyEvent[] = "destroy";
constexpr char kBeginEvent[] = "begin";
constexpr char kEndEvent[] = "end";

std::string SubtitleEvent(const char* kind, const Subtitle& subtitle)
{
    return std::string(kind) + " " + std::to_string(subtitle.mSubtitleID);
}

constexpr uint32_t kHide = LineFlags::eFlag_HideSubtitles;
constexpr uint32_t kSilent = LineFlags::eFlag_IsSilent;

class SubtitleTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        gSubtitleEvents.clear();
        ClearRings();
        Subtitle::GetCreateCallbacks().AddCallback(new FunctionImpl<int32_t>(&RecordSubtitleEvent<kCreateEvent>));
        Subtitle::GetDestroyCallbacks().AddCallback(new FunctionImpl<int32_t>(&RecordSubtitleEvent<kDestroyEvent>));
        Subtitle::GetBeginSequenceCallbacks().AddCallback(new FunctionImpl<int32_t>(&RecordSubtitleEvent<kBeginEvent>));
        Subtitle::GetEndSequenceCallbacks().AddCallback(new FunctionImpl<int32_t>(&RecordSubtitleEvent<kEndEvent>));
        Subtitle::ClearPendingList();
        static uint32_t sProject = 900;
        mDB = std::make_unique<LanguageDB>();
        mDB->mProjectID = ++sProject;
        mDB->miUniqueID = 1;
        mDB->AddToLoadedList();
    }

    void TearDown() override
    {
        mSubtitles.clear();
        mControllers.clear();
        PlaybackController::FlushDeleted();
        mDB.reset();
        ClearRings();
        Subtitle::ClearPendingList();
        SetSubtitleTextDisplayHook(nullptr);
        scenetest::SceneHolderTest::TearDown();
    }

    static void ClearRings()
    {
        Subtitle::GetCreateCallbacks().Clear();
        Subtitle::GetDestroyCallbacks().Clear();
        Subtitle::GetBeginSequenceCallbacks().Clear();
        Subtitle::GetEndSequenceCallbacks().Clear();
    }

    // A line of the test database; its resource name is unique to the run.
    Handle<LanguageRes> AddLine(const char* text, uint32_t flags = 0)
    {
        static uint32_t sLine = 0;
        const uint32_t id = MakeLanguageResID(mDB->mProjectID, mDB->miUniqueID, ++sLine);
        LanguageRes& line = mDB->mLanguageResources[static_cast<ulong32>(id)];
        line.mID = id;
        line.mResName = Symbol(String::Format("subtitle_line_%u.lang", sLine));
        line.mFlags = Flags(flags);
        line.GetOrCreateLocalData(mDB->GetLanguageSelector(), true)->mText = text;
        return Handle<LanguageRes>::HandleFromName(line.mResName);
    }

    PlaybackController& AddController(float length = 1.0f, float contribution = 0.0f)
    {
        mControllers.emplace_back(PlaybackController::New());
        PlaybackController& controller = *mControllers.back();
        controller.mLength = length;
        controller.mEffectiveContribution = contribution;
        return controller;
    }

    // A subtitle of the line on a new controller, as the line player leaves it.
    Subtitle& AddSubtitle(const Handle<LanguageRes>& line, uint32_t flags = 0, const char* chore = "line.chore")
    {
        PlaybackController& controller = AddController();
        mSubtitles.push_back(std::make_unique<Subtitle>());
        Subtitle& subtitle = *mSubtitles.back();
        subtitle.mFlags = flags;
        subtitle.mChoreName = chore;
        subtitle.Setup(Ptr<PlaybackController>(&controller), line, mDB.get());
        return subtitle;
    }

    static void SetAudible(Subtitle& subtitle, bool audible)
    {
        subtitle.mpController->mEffectiveContribution = audible ? 1.0f : 0.0f;
        subtitle.Update();
    }

    std::unique_ptr<LanguageDB> mDB;
    std::vector<Ptr<PlaybackController>> mControllers;
    std::vector<std::unique_ptr<Subtitle>> mSubtitles;
};

TEST_F(SubtitleTest, EachTransitionOfTheContributionTellsTheScriptsOnce)
{
    Subtitle& subtitle = AddSubtitle(AddLine("Hello there. [smiles]"));
    subtitle.Update();
    EXPECT_TRUE(gSubtitleEvents.empty());
    SetAudible(subtitle, true);
    SetAudible(subtitle, true);
    SetAudible(subtitle, false);
    SetAudible(subtitle, false);
    SetAudible(subtitle, true);
    EXPECT_EQ(gSubtitleEvents,
              (std::vector<std::string>{SubtitleEvent("create", subtitle), SubtitleEvent("destroy", subtitle),
                                        SubtitleEvent("create", subtitle)}));
    EXPECT_FLOAT_EQ(subtitle.mLastContribution, 1.0f);
}

TEST_F(SubtitleTest, HiddenAndSilentLinesFollowTheirFlagsAndTheRootsSubtitleRule)
{
    struct Case
    {
        const char* mpName;
        uint32_t mLineFlags;
        bool mbRootRule;
        bool mbTold;
    };
    const Case kCases[] = {
        {"plain", 0, false, true},
        {"hidden", kHide, false, false},
        {"hidden under the rule", kHide, true, false},
        {"silent", kSilent, false, false},
        {"silent under the rule", kSilent, true, true},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mpName);
        gSubtitleEvents.clear();
        Subtitle::ClearPendingList();
        Subtitle& subtitle =
            AddSubtitle(AddLine("Words.", c.mLineFlags), Subtitle::eFlag_BeginsSequence | Subtitle::eFlag_EndsSequence);
        PlaybackController& root = AddController();
        subtitle.mpController->SetParent(Ptr<PlaybackController>(&root));
        if (c.mbRootRule)
            root.mFlags.Set(PlaybackController::eController_SubtitleRule);
        EXPECT_EQ(subtitle.IsHidden(), !c.mbTold);
        SetAudible(subtitle, true);
        EXPECT_EQ(Subtitle::IsSequencePending(subtitle.mChoreName), c.mbTold);
        SetAudible(subtitle, false);
        const std::vector<std::string> told = {SubtitleEvent("begin", subtitle), SubtitleEvent("create", subtitle),
                                               SubtitleEvent("destroy", subtitle), SubtitleEvent("end", subtitle)};
        EXPECT_EQ(gSubtitleEvents, c.mbTold ? told : std::vector<std::string>());
    }
}

TEST_F(SubtitleTest, ALineOfAnnotationsOnlyRunsItsSequenceButCreatesNothing)
{
    Subtitle& subtitle = AddSubtitle(AddLine("[sighs] {silent 2}"), Subtitle::eFlag_BeginsSequence);
    EXPECT_FALSE(subtitle.HasDisplayableText());
    SetAudible(subtitle, true);
    SetAudible(subtitle, false);
    EXPECT_EQ(gSubtitleEvents, std::vector<std::string>{SubtitleEvent("begin", subtitle)});
}

TEST_F(SubtitleTest, ALineThatDoesNotLoadIsNeitherShownNorHidden)
{
    Subtitle& subtitle =
        AddSubtitle(Handle<LanguageRes>::HandleFromName(Symbol("no_such_line.lang")), Subtitle::eFlag_BeginsSequence);
    EXPECT_FALSE(subtitle.IsHidden());
    EXPECT_FALSE(subtitle.HasDisplayableText());
    SetAudible(subtitle, true);
    EXPECT_EQ(gSubtitleEvents, std::vector<std::string>{SubtitleEvent("begin", subtitle)});
}

TEST_F(SubtitleTest, TwoChoresShareOneSequenceUntilTheLastPendingNameEnds)
{
    const Handle<LanguageRes> line = AddLine("Words.");
    Subtitle& first = AddSubtitle(line, Subtitle::eFlag_BeginsSequence | Subtitle::eFlag_EndsSequence, "a.chore");
    Subtitle& second = AddSubtitle(line, Subtitle::eFlag_BeginsSequence | Subtitle::eFlag_EndsSequence, "b.chore");
    SetAudible(first, true);
    SetAudible(second, true);
    EXPECT_EQ(Subtitle::GetPendingCount(), 2);
    SetAudible(first, false);
    EXPECT_EQ(Subtitle::GetPendingCount(), 1);
    SetAudible(second, false);
    EXPECT_EQ(Subtitle::GetPendingCount(), 0);
    EXPECT_EQ(gSubtitleEvents,
              (std::vector<std::string>{SubtitleEvent("begin", first), SubtitleEvent("create", first),
                                        SubtitleEvent("create", second), SubtitleEvent("destroy", first),
                                        SubtitleEvent("destroy", second), SubtitleEvent("end", second)}));
}

TEST_F(SubtitleTest, EndingASequenceThatIsNotPendingTellsNothing)
{
    Subtitle& subtitle = AddSubtitle(AddLine(""), Subtitle::eFlag_EndsSequence);
    SetAudible(subtitle, true);
    SetAudible(subtitle, false);
    EXPECT_TRUE(gSubtitleEvents.empty());
}

TEST_F(SubtitleTest, ClearingThePendingListLetsTheNextSequenceBeginAgain)
{
    const Handle<LanguageRes> line = AddLine("");
    Subtitle& first = AddSubtitle(line, Subtitle::eFlag_BeginsSequence, "a.chore");
    Subtitle& second = AddSubtitle(line, Subtitle::eFlag_BeginsSequence, "b.chore");
    SetAudible(first, true);
    Subtitle::ClearPendingList();
    SetAudible(second, true);
    EXPECT_EQ(gSubtitleEvents,
              (std::vector<std::string>{SubtitleEvent("begin", first), SubtitleEvent("begin", second)}));
}

TEST_F(SubtitleTest, AdvanceActivePicksTheEarlierOfEqualRemainingTimesAndJumpsTheRoot)
{
    EXPECT_FLOAT_EQ(Subtitle::AdvanceActive(), -1.0f);
    const Handle<LanguageRes> line = AddLine("Words.");
    const float kLengths[] = {2.0f, 0.5f, 0.5f};
    std::vector<Subtitle*> subtitles;
    for (float length : kLengths)
    {
        Subtitle& subtitle = AddSubtitle(line);
        subtitle.mpController->mLength = length;
        subtitle.mpController->mEffectiveContribution = 1.0f;
        subtitles.push_back(&subtitle);
    }
    // A quiet line with less remaining time is not a candidate.
    AddSubtitle(line).mpController->mLength = 0.1f;
    for (Subtitle* s : subtitles)
        EXPECT_FALSE(s->mbAdvanceRequested);
    EXPECT_FLOAT_EQ(Subtitle::AdvanceActive(), 0.5f);
    EXPECT_EQ(std::vector<bool>({subtitles[0]->mbAdvanceRequested, subtitles[1]->mbAdvanceRequested,
                                 subtitles[2]->mbAdvanceRequested}),
              std::vector<bool>({false, true, false}));

    Subtitle& chosen = *subtitles[1];
    PlaybackController& root = AddController(10.0f, 1.0f);
    chosen.mpController->SetParent(Ptr<PlaybackController>(&root));
    root.SetTime(3.0f);
    chosen.mpController->mEffectiveTime = 0.125f;
    const float rootBefore = root.mEffectiveTime;
    chosen.Update();
    EXPECT_FLOAT_EQ(root.mEffectiveTime, rootBefore + (0.5f - 0.125f));
    EXPECT_TRUE(root.mFlags.Test(PlaybackController::eController_TimeJumped));
    EXPECT_TRUE(chosen.mpController->mFlags.Test(PlaybackController::eController_PageAdvanced));
    EXPECT_FALSE(chosen.mbAdvanceRequested);
}

TEST_F(SubtitleTest, AnAdvanceWithoutAControllerWaitsForOne)
{
    Subtitle subtitle;
    subtitle.RequestAdvance();
    subtitle.Update();
    EXPECT_TRUE(subtitle.mbAdvanceRequested);
}

TEST_F(SubtitleTest, IdsSkipLivingSubtitlesAndWrapAfterTheLargest)
{
    Subtitle::SetNextID(1);
    Subtitle one;
    Subtitle two;
    Subtitle::SetNextID(1);
    Subtitle three;
    EXPECT_EQ(std::vector<int32_t>({one.mSubtitleID, two.mSubtitleID, three.mSubtitleID}),
              std::vector<int32_t>({1, 2, 3}));
    Subtitle::SetNextID(2147483647);
    Subtitle largest;
    Subtitle wrapped;
    EXPECT_EQ(largest.mSubtitleID, 2147483647);
    EXPECT_EQ(wrapped.mSubtitleID, 4);
    EXPECT_EQ(Subtitle::FindByID(2), &two);
    EXPECT_EQ(Subtitle::FindByID(5), nullptr);
}

TEST_F(SubtitleTest, ACopyTakesANewIdAndJoinsTheList)
{
    Subtitle& original = AddSubtitle(AddLine("Words."));
    const int32_t countBefore = Subtitle::GetCount();
    const int32_t refsBefore = original.mpController->GetRefCount();
    {
        Subtitle copy(original);
        EXPECT_NE(copy.mSubtitleID, original.mSubtitleID);
        EXPECT_EQ(Subtitle::FindByID(copy.mSubtitleID), &copy);
        EXPECT_EQ(Subtitle::GetCount(), countBefore + 1);
        EXPECT_EQ(copy.mpController.Get(), original.mpController.Get());
        EXPECT_EQ(original.mpController->GetRefCount(), refsBefore + 1);
    }
    EXPECT_EQ(Subtitle::GetCount(), countBefore);
    EXPECT_EQ(original.mpController->GetRefCount(), refsBefore);
}

TEST_F(SubtitleTest, ASecondDisplayDetachesFromTheFirstController)
{
    Subtitle& subtitle = AddSubtitle(AddLine("Words."));
    SetAudible(subtitle, true);
    PlaybackController& second = AddController();
    subtitle.Setup(Ptr<PlaybackController>(&second), subtitle.mhLanguageRes, mDB.get());
    EXPECT_EQ(subtitle.mpController.Get(), &second);
    EXPECT_FLOAT_EQ(subtitle.mLastContribution, 0.0f);
    EXPECT_EQ(gSubtitleEvents,
              (std::vector<std::string>{SubtitleEvent("create", subtitle), SubtitleEvent("destroy", subtitle)}));
    // Only the second controller still detaches the subtitle when it stops.
    mControllers.front()->Complete();
    EXPECT_EQ(subtitle.mpController.Get(), &second);
}

TEST_F(SubtitleTest, AStoppingControllerDetachesItsAudibleSubtitle)
{
    Subtitle& subtitle = AddSubtitle(AddLine("Words."), Subtitle::eFlag_BeginsSequence | Subtitle::eFlag_EndsSequence);
    SetAudible(subtitle, true);
    Ptr<PlaybackController> controller = subtitle.mpController;
    controller->Complete();
    EXPECT_EQ(subtitle.mpController.Get(), nullptr);
    EXPECT_EQ(Subtitle::GetPendingCount(), 0);
    EXPECT_EQ(gSubtitleEvents,
              (std::vector<std::string>{SubtitleEvent("begin", subtitle), SubtitleEvent("create", subtitle),
                                        SubtitleEvent("destroy", subtitle), SubtitleEvent("end", subtitle)}));
}

TEST_F(SubtitleTest, RefreshAllDetachesEverySubtitleInListOrder)
{
    const Handle<LanguageRes> line = AddLine("Words.");
    Subtitle& first = AddSubtitle(line);
    Subtitle& second = AddSubtitle(line);
    SetAudible(second, true);
    SetAudible(first, true);
    gSubtitleEvents.clear();
    Subtitle::RefreshAll();
    EXPECT_EQ(first.mpController.Get(), nullptr);
    EXPECT_EQ(second.mpController.Get(), nullptr);
    EXPECT_EQ(gSubtitleEvents,
              (std::vector<std::string>{SubtitleEvent("destroy", first), SubtitleEvent("destroy", second)}));
}

TEST_F(SubtitleTest, TheDatabaseRecordStaysLockedWhileTheSubtitleHoldsIt)
{
    HandleObjectInfo* record = Handle<LanguageRes>(AddLine("Words.")).GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    const int32_t before = record->GetLockCount();
    {
        Subtitle subtitle;
        subtitle.SetLanguageDBLock(record);
        subtitle.SetLanguageDBLock(record);
        EXPECT_EQ(record->GetLockCount(), before + 1);
    }
    EXPECT_EQ(record->GetLockCount(), before);
}

std::vector<std::pair<Agent*, PlaybackController*>> gTextDisplays;

void RecordTextDisplay(Agent* agent, PlaybackController* controller)
{
    gTextDisplays.emplace_back(agent, controller);
}

TEST_F(SubtitleTest, BindingMovesTheControllerFromTheOldAgentsTextToTheNewOnes)
{
    gTextDisplays.clear();
    SetSubtitleTextDisplayHook(&RecordTextDisplay);
    Scene* scene = mScenes.Make("subtitle_bind.scene");
    Agent* first = scenetest::SceneHolder::AddAgent(scene, "First");
    Agent* second = scenetest::SceneHolder::AddAgent(scene, "Second");
    Subtitle& subtitle = AddSubtitle(AddLine("Words."));
    PlaybackController* controller = subtitle.mpController.Get();
    subtitle.BindDisplayAgent(first);
    subtitle.BindDisplayAgent(first);
    EXPECT_EQ(controller->GetScene(), scene);
    subtitle.BindDisplayAgent(second);
    subtitle.Detach();
    using Display = std::pair<Agent*, PlaybackController*>;
    EXPECT_EQ(gTextDisplays,
              (std::vector<Display>{{first, controller}, {first, nullptr}, {second, controller}, {second, nullptr}}));
    EXPECT_EQ(subtitle.mpDisplayAgent.Get(), nullptr);
}
} // namespace
