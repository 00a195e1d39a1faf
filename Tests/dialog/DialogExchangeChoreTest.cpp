// Building an exchange's chore: when each line starts, and what the pauses written into the lines
// change.

#include <memory>

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "chore/ActingTestSupport.h"
#include "chore/AgentMap.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ProjectAgentMap.h"
#include "core/math/RandomGenerator.h"
#include "dialog/DialogResource.h"
#include "language/ActorAgentMapper.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"
#include "support/TestFolderLocation.h"

using namespace DialogTest;

namespace
{
DialogLineTiming Line(float length, float startPause = -1.0f, float endPause = -1.0f)
{
    DialogLineTiming line;
    line.mbHasResource = true;
    line.mLength = length;
    line.mbStartPause = startPause >= 0.0f;
    line.mStartPause = startPause >= 0.0f ? startPause : 0.0f;
    line.mbEndPause = endPause >= 0.0f;
    line.mEndPause = endPause >= 0.0f ? endPause : 0.0f;
    return line;
}

// Chores built with the project's actors: the global preferences of the test, the project's agent
// map forgotten before and after.
class DialogExchangeChoreActorsTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetProjectAgentMap(); }
    void TearDown() override { ResetProjectAgentMap(); }

    // Both lines of the small dialog spoken by these actors.
    static void Speakers(SmallDialog& d, const char* first, const char* second)
    {
        d.mpFirstLine->mLangResProxy.mCache.mPrefix = String(first);
        d.mpSecondLine->mLangResProxy.mCache.mPrefix = String(second);
    }

    static bool Reported(const ConsoleCapture& console, const std::string& text)
    {
        for (const std::string& line : console.TextsOf("Dialog System"))
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    ActingPrefsScope mPrefs;
};
} // namespace

TEST(DialogExchangeChoreTest, LinesFollowEachOtherWithARandomGap)
{
    RandomGenerator generator(7, 8, 9, 10);
    std::vector<float> starts;
    PlanDialogLineStarts({Line(1.5f), Line(1.0f), Line(2.0f)}, starts, &generator);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], 0.0f);
    const float firstGap = starts[1] - 1.5f;
    const float secondGap = starts[2] - starts[1] - 1.0f;
    for (float gap : {firstGap, secondGap})
    {
        EXPECT_GE(gap, 0.2499f);
        EXPECT_LT(gap, 0.3501f);
    }
}

TEST(DialogExchangeChoreTest, PausesDelayTheirOwnOrTheNextLine)
{
    struct Case
    {
        std::vector<DialogLineTiming> lines;
        std::vector<float> starts;
    };
    const Case cases[] = {
        // A pause at the start of the first line delays it.
        {{Line(1.0f, 0.5f)}, {0.5f}},
        // A pause after a line delays the next placed one: end 1.0 + 0.5.
        {{Line(1.0f, -1.0f, 0.5f), Line(1.0f)}, {0.0f, 1.5f}},
        // Two start pauses add up; a line without voice keeps the carried pause for the next.
        {{Line(1.0f, -1.0f, 0.25f), DialogLineTiming(), Line(1.0f, 0.25f)}, {0.0f, -1.0f, 1.5f}},
        // A delayed line starts no earlier than 0.011 s after the previous start.
        {{Line(0.0f, -1.0f, 0.0f), Line(1.0f)}, {0.0f, 0.011f}},
    };
    for (const Case& c : cases)
    {
        std::vector<float> starts;
        PlanDialogLineStarts(c.lines, starts);
        ASSERT_EQ(starts.size(), c.starts.size());
        for (size_t i = 0; i < starts.size(); ++i)
            EXPECT_FLOAT_EQ(starts[i], c.starts[i]) << i;
    }
}

TEST(DialogExchangeChoreTest, AFirstLineWithoutVoiceMakesTheNextALaterLine)
{
    RandomGenerator generator(1, 1, 1, 1);
    std::vector<float> starts;
    PlanDialogLineStarts({DialogLineTiming(), Line(1.0f)}, starts, &generator);
    EXPECT_EQ(starts[0], -1.0f);
    EXPECT_GE(starts[1], 0.2499f);
}

TEST(DialogExchangeChoreTest, OnlyPauseDirectivesCount)
{
    struct Case
    {
        const char* text;
        bool start;
        float startPause;
        bool end;
        float endPause;
    };
    const Case cases[] = {
        {"{pause} Hello there", true, 1.0f, false, 0.0f},
        {"Hello there {pause}", false, 0.0f, true, 1.0f},
        {"Hello {pause 2} there {pause 0.5}", false, 0.0f, true, 2.5f},
        {"Hello {look at ANA} there", false, 0.0f, false, 0.0f},
        {"Hello {pause -3} there", false, 0.0f, true, 1.0f},
        {"Hello {pause nan} there", false, 0.0f, true, 1.0f},
        {"Hello there", false, 0.0f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        DialogLineTiming timing;
        ReadDialogLinePauses(String(c.text), String("ANA"), 1.0f, timing);
        EXPECT_EQ(timing.mbStartPause, c.start) << c.text;
        EXPECT_FLOAT_EQ(timing.mStartPause, c.startPause) << c.text;
        EXPECT_EQ(timing.mbEndPause, c.end) << c.text;
        EXPECT_FLOAT_EQ(timing.mEndPause, c.endPause) << c.text;
    }
}

TEST(DialogExchangeChoreTest, AnExchangeWithoutLinesLeavesItsChoreAlone)
{
    Chore* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
    ASSERT_NE(chore, nullptr);
    chore->AddAgent(String("ANA"));
    chore->GetAgent(0)->mAABinding.mActorName = String("ANA");
    HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("legacy_notes_only.chore")), chore,
                                                      GetMetaClassDescription<Chore>());
    DialogResource r;
    SmallDialog d(r);
    DialogExchange* notesOnly = d.mpItem->AddExchange();
    notesOnly->AddNote();
    notesOnly->mhChore = Handle<Chore>(record.GetHandleObjectInfo());
    notesOnly->BuildChore();
    EXPECT_EQ(chore->GetNumAgents(), 1);
    EXPECT_STREQ(chore->GetAgent(0)->mAABinding.mActorName.c_str(), "ANA");
    // Without a chore nothing happens either.
    d.mpExchange->BuildChore();
    EXPECT_EQ(d.mpExchange->GetNumLines(), 2);
}

TEST_F(DialogExchangeChoreActorsTest, ASpeakersStyleGuideIsFoundThroughTheProjectsAgentMap)
{
    CachedActingObject<AgentMap> map{"legacy_chore_test.amap"};
    map.object.SetActor(String("ANA"), String("Anabel"));
    map.object.AddGuide(String("legacy_anabel-body.style"), String("Anabel"));
    map.object.AddGuide(String("legacy_anabel.style"), String("Anabel"));
    mPrefs.Prefs().SetKeyValue(Symbol(kAgentMapKey), String("legacy_chore_test.amap"));
    CachedActingObject<StyleGuide> guide{"legacy_anabel.style"};
    CachedActingObject<Chore> chore{"legacy_guide_route.chore"};
    const int32_t anabel = chore.object.AddAgent(String("Anabel"));
    DialogResource r;
    SmallDialog d(r);
    Speakers(d, "ANA", "ana");
    d.mpExchange->mhChore = chore.handle;
    {
        ConsoleCapture console;
        d.mpExchange->BuildChore();
        EXPECT_FALSE(Reported(console, "No style guide for actor")) << "the agent's guide without '-'";
    }
    // The agent that the map names for the actor is bound to it.
    EXPECT_STREQ(chore.object.GetAgent(anabel)->mAABinding.mActorName.c_str(), "ANA");
    // Without a guide in the map the actor's own name is tried, and there is no "ANA.style".
    map.object.ClearGuides(String("Anabel"));
    ConsoleCapture console;
    d.mpExchange->BuildChore();
    EXPECT_TRUE(Reported(console, "No style guide for actor ANA"));
    ResetProjectAgentMap();
}

TEST_F(DialogExchangeChoreActorsTest, ActionActorsLeaveTheChoreUnsaved)
{
    CachedActingObject<ActorAgentMapper> mapper{"legacy_chore_test.aam"};
    mapper.object.mActionActors.insert(String("NARRATOR"));
    mPrefs.Prefs().SetKeyValue(Symbol(kActorToAgentMapKey), String("legacy_chore_test.aam"));
    TempFolder temp("legacy_unsaved_chore");
    Chore original;
    original.AddAgent(String("GUARD"));
    original.AddAgent(String("BOB"));
    WriteBytesFile(temp.mPath / "legacy_unsaved.chore", WriteObject(original));
    auto* folder = new TestFolderLocation(temp.mPath);
    Ptr<ResourceConcreteLocation> held(folder);
    Handle<Chore> chore = Handle<Chore>::HandleFromName(Symbol("legacy_unsaved.chore"));
    // The chore read from the folder stays in the handle table, bound as this test left it, unless
    // it leaves the table with the folder: a second run would find it built already.
    const std::unique_ptr<Handle<Chore>, void (*)(Handle<Chore>*)> dropWithTheFolder(&chore, [](Handle<Chore>* loaded) {
        if (HandleObjectInfo* record = loaded->GetHandleObjectInfo())
        {
            record->Unload();
            HandleObjectInfoTable::Get()->Unlink(record);
        }
    });
    ASSERT_NE(chore.GetObject(), nullptr);
    DialogResource r;
    SmallDialog d(r);
    Speakers(d, "narrator", "NARRATOR");
    d.mpExchange->mhChore = chore;
    const int opens = folder->mOpens;
    d.mpExchange->BuildChore();
    EXPECT_EQ(folder->mOpens, opens);
    EXPECT_EQ(chore->GetNumAgents(), 2);
    EXPECT_TRUE(chore->GetAgent(1)->mAABinding.mActorName.empty());
    // One line of a speaking actor is enough to build and save it.
    Speakers(d, "narrator", "BOB");
    d.mpExchange->BuildChore();
    EXPECT_GT(folder->mOpens, opens);
    EXPECT_STREQ(chore->GetAgent(1)->mAABinding.mActorName.c_str(), "BOB");
}
