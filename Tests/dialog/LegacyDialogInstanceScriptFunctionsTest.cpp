// The legacy dialog functions that steer instances, advance lines, ask what an instance plays and
// read its choices, called from Lua against the process's dialog manager.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "LegacyDialogScriptTestSupport.h"
#include "TimedTextTestSupport.h"
#include "dialog/DialogBranchInstance.h"
#include "dialog/DialogDialogInstance.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogItemInstance.h"
#include "language/TextAnnotations.h"
#include "lua.hpp"
#include "playback/PlaybackController.h"
#include "script/lua/LuaArguments.h"

namespace
{
class LegacyDialogInstanceScriptFunctionsTest : public LegacyDialogScriptFixture
{
protected:
    void SetUp() override
    {
        LegacyDialogScriptFixture::SetUp();
        for (const char* name : {"Intro", "Outro"})
            mpResource->FindDialog(String(name))->AddBranch()->mName = String("Later");
    }
    // Runs the name and starts it; the id as text.
    std::string Start(const char* name)
    {
        const int32_t id = RunID(std::string("DialogRun(res, '") + name + "')");
        Manager().Update();
        EXPECT_NE(Manager().GetDialogInstance(id), nullptr) << name;
        return std::to_string(id);
    }
    // The dialog and branch the instance plays now, as "dialog/branch".
    static std::string Place(const std::string& id)
    {
        DialogInstance* instance = Manager().GetDialogInstance(std::stoi(id));
        DialogDialogInstance* dialog = instance != nullptr ? instance->GetCurrentDialogInstance() : nullptr;
        DialogBranchInstance* branch = dialog != nullptr ? dialog->GetCurrentBranchInstance() : nullptr;
        if (branch == nullptr)
            return "none";
        return std::string(dialog->GetDialog()->mName.c_str()) + "/" + branch->mpElement->mName.c_str();
    }
    static DialogItemInstance* SoloItemInstance(const std::string& id)
    {
        DialogInstance* instance = Manager().GetDialogInstance(std::stoi(id));
        return instance != nullptr ? instance->GetSoloItemInstance() : nullptr;
    }
};

TEST_F(LegacyDialogInstanceScriptFunctionsTest, JumpNeedsAnInstanceWithACurrentBranchAndABranchName)
{
    EXPECT_EQ(Run("return tostring(DialogJumpToBranch(nil, 'Later'))"), "false"); // no main dialog
    const std::string id = Start("Intro");
    ASSERT_EQ(Place(id), "Intro/START");
    struct Case
    {
        const char* mpArguments;
        const char* mpExpected;
    };
    const Case cases[] = {
        {"nil, ''", "false"},
        {"", "false"}, // absent: id 0
        {"-1, 'Later'", "false"},
        {"'x', 'Later'", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(std::string("return tostring(DialogJumpToBranch(") + c.mpArguments + "))"), c.mpExpected)
            << c.mpArguments;
    Manager().Update();
    EXPECT_EQ(Place(id), "Intro/START");
    EXPECT_EQ(Run("return tostring(DialogJumpToBranch(nil, 'Later'))"), "true");
    Manager().Update();
    EXPECT_EQ(Place(id), "Intro/Later");
    EXPECT_EQ(Run("return tostring(DialogJumpToBranch(" + id + ", 'START'))"), "true");
    Manager().Update();
    EXPECT_EQ(Place(id), "Intro/START");
}

TEST_F(LegacyDialogInstanceScriptFunctionsTest, SetBranchDecidesWhereTheNamedDialogIsEnteredNext)
{
    const std::string id = Start("Intro");
    Run("DialogSetBranch(" + id + ", 'Outro', 'Later')");
    EXPECT_EQ(Place(id), "Intro/START"); // the current dialog is left alone
    Run("DialogContinue(" + id + ", 'Outro')");
    Manager().Update();
    EXPECT_EQ(Place(id), "Outro/Later");
    // Nil names the active main instance, now a new one playing "Outro".
    const std::string next = Start("Outro");
    EXPECT_EQ(Place(next), "Outro/START");
    Run("DialogSetBranch(nil, 'Intro', 'Later')");
    Run("DialogSetBranch(-1, 'Intro', 'START')");
    Run("DialogContinue(" + next + ", 'Intro')");
    Manager().Update();
    EXPECT_EQ(Place(next), "Intro/Later");
}

TEST_F(LegacyDialogInstanceScriptFunctionsTest, ALineRunsWhileTheMainDialogPlaysAnItemOrAnySoloItemPlays)
{
    EXPECT_EQ(Run("return tostring(DialogLineIsRunning())"), "false");
    const std::string hello = Start("Hello");
    ASSERT_NE(SoloItemInstance(hello), nullptr);
    // Without a main dialog the whole manager answers.
    EXPECT_EQ(Run("return tostring(DialogLineIsRunning())"), "true");
    const std::string intro = Start("Intro");
    EXPECT_EQ(Run("return tostring(DialogLineIsRunning())"), "true");
    Run("DialogStop(" + hello + ")");
    Manager().Update();
    // The main dialog offers its choice and plays no item.
    EXPECT_EQ(Run("return tostring(DialogLineIsRunning())"), "false");
}

TEST_F(LegacyDialogInstanceScriptFunctionsTest, AdvancingALineAsksTheItemOfOneInstanceOrOfEvery)
{
    const std::string first = Start("Hello");
    const std::string second = Start("Hello");
    Run("DialogAdvanceCurrentLine(" + first + ")");
    EXPECT_TRUE(SoloItemInstance(first)->IsAdvanceLineRequested());
    EXPECT_FALSE(SoloItemInstance(second)->IsAdvanceLineRequested());
    SoloItemInstance(first)->mbAdvanceLineRequested = false;
    Run("DialogAdvanceCurrentLine(-1)");
    EXPECT_TRUE(SoloItemInstance(first)->IsAdvanceLineRequested());
    EXPECT_TRUE(SoloItemInstance(second)->IsAdvanceLineRequested());
    SoloItemInstance(first)->mbAdvanceLineRequested = false;
    SoloItemInstance(second)->mbAdvanceLineRequested = false;
    Run("DialogAdvanceCurrentLine()");
    EXPECT_TRUE(SoloItemInstance(first)->IsAdvanceLineRequested());
    EXPECT_TRUE(SoloItemInstance(second)->IsAdvanceLineRequested());
}

TEST_F(LegacyDialogInstanceScriptFunctionsTest, ExitQueriesAnswerForThePlayingItemOrNil)
{
    mpHello->mExitTrigger = 2;
    mpResource->FindSoloItem(String("Greeting"), false)->GetExchange(0)->mExitTrigger = 2;
    const std::string hello = Start("Hello");
    const std::string greeting = Start("Greeting");
    const std::string intro = Start("Intro");
    EXPECT_EQ(Run("return tostring(DialogItemExitsDialog(" + hello + ")) .. tostring(DialogItemExitsDialog(" +
                  greeting + ")) .. tostring(DialogItemExitsDialog(-1)) .. tostring(DialogItemExitsDialog(" + intro +
                  "))"),
              "truefalsenilnil");
    // The exchange decides by its own exit trigger; the main dialog plays no item.
    EXPECT_EQ(Run("return tostring(DialogExchangeExitsDialog(" + hello + ")) .. tostring(DialogExchangeExitsDialog(" +
                  greeting + ")) .. tostring(DialogExchangeExitsDialog(-1)) .. tostring(DialogExchangeExitsDialog(" +
                  intro + "))"),
              "falsetruenilnil");
    EXPECT_EQ(Run("return tostring(DialogGetSoloItemChore(" + hello + ")) .. tostring(DialogGetSoloItemChore(-1))"),
              "nilnil");
    mpHello->GetExchange(0)->mhChore = AddLegacyScriptChore("legacy_script_solo.chore");
    EXPECT_EQ(
        Run("return type(DialogGetSoloItemChore(" + hello + ")) .. tostring(DialogGetSoloItemChore(" + intro + "))"),
        "tablenil");
}

TEST_F(LegacyDialogInstanceScriptFunctionsTest, ControllersAreThoseOfThePlayingItem)
{
    EXPECT_EQ(Run("return tostring(DialogGetCurPlaybackController()) .. tostring(DialogGetPlaybackController(7))"),
              "nilnil");
    const std::string hello = Start("Hello");
    Ptr<PlaybackController> controller(PlaybackController::New());
    SoloItemInstance(hello)->mpController = controller;
    EXPECT_EQ(Run("local c = DialogGetCurPlaybackController(" + hello +
                  ") return type(c) .. tostring(c == " + "DialogGetPlaybackController(" + hello + "))"),
              "tabletrue");
    // No main dialog: -1, no argument and two arguments all ask for it, and nothing answers; an id
    // of no instance falls back to the main dialog too.
    EXPECT_EQ(Run("return tostring(DialogGetCurPlaybackController(-1)) .. tostring(DialogGetCurPlaybackController(" +
                  hello + ", 2)) .. tostring(DialogGetPlaybackController(-7))"),
              "nilnilnil");
    const std::string intro = Start("Intro");
    // The main dialog offers its choice and plays no item.
    EXPECT_EQ(Run("return tostring(DialogGetCurPlaybackController()) .. tostring(DialogGetPlaybackController(-7))"),
              "nilnil");
    SoloItemInstance(hello)->mpController = nullptr;
}

// Only a timed text in chore mode has a controller, and that switch is never turned off, so the
// case runs in a process of its own: what the calls answer goes to stderr when they are wrong.
TEST_F(LegacyDialogInstanceScriptFunctionsTest, WithoutAnItemControllerTheTimedTextsChoreControllerAnswers)
{
    const std::string hello = Start("Hello");
    const std::string both = "local c = DialogGetCurPlaybackController(" + hello +
                             ") return type(c) .. tostring(c == DialogGetCurPlaybackController(" + hello +
                             ")) .. tostring(c == DialogGetPlaybackController(" + hello + "))";
    const auto answers = [&] {
        std::string seen = Run("return tostring(DialogGetCurPlaybackController(" + hello + "))");
        // The line-by-line timed text the item started with has no controller to give; in its place
        // one in chore mode.
        DialogUI::Get().ClearTimedTexts();
        TimedText::UseCreateChores();
        const TestTimedTextLines nothingToShow{-1};
        TimedText* timedText = DialogUI::Get().AddTimedText(std::stoi(hello), &nothingToShow);
        seen += timedText != nullptr && timedText->GetController() ? " chore" : " none";
        // The item plays no controller of its own: the timed text's answers, the same object each time.
        seen += " " + Run(both);
        // The item's own controller wins over the timed text's.
        Ptr<PlaybackController> controller(PlaybackController::New());
        SoloItemInstance(hello)->mpController = controller;
        seen += " " + Run(both);
        SoloItemInstance(hello)->mpController = nullptr;
        DialogUI::Get().ClearTimedTexts();
        return seen + " " + Run("return tostring(DialogGetCurPlaybackController(" + hello + "))");
    };
    EXPECT_EXIT(
        {
            const std::string seen = answers();
            std::fprintf(stderr, "%s\n", seen.c_str());
            std::exit(seen == "nil chore tabletruefalse tabletruetrue nil" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LegacyDialogInstanceScriptFunctionsTest, ChoiceQueriesOfNoChoiceGiveTheirFailureResults)
{
    const std::string hello = Start("Hello");
    EXPECT_EQ(Run("return DialogGetNumChoices(-1) .. ',' .. DialogGetNumChoices(" + hello + ")"), "-1,0");
    struct Case
    {
        const char* mpFunction;
        const char* mpExpected;
    };
    const Case cases[] = {
        {"DialogSelectChoice", "boolean false"}, {"DialogGetChoiceDispText", "string "},
        {"DialogGetChoiceFirstLine", "string "}, {"DialogGetChoiceName", "string "},
        {"DialogGetChoiceUserdata", "nil nil"},  {"DialogGetChoiceTexture", "nil nil"},
    };
    for (const Case& c : cases)
        for (const std::string& arguments : {hello + ", 1", hello + ", 0", std::string("-1, 1")})
        {
            const std::string call = std::string(c.mpFunction) + "(" + arguments + ")";
            EXPECT_EQ(Run("local v = " + call + " return type(v) .. ' ' .. tostring(v)"), c.mpExpected) << call;
        }
}
TEST_F(LegacyDialogInstanceScriptFunctionsTest, ChoicesAreNumberedFromOneAndTheirTextsStrippedForDisplay)
{
    DialogItem* second = mpResource->FindDialog(String("Intro"))->GetStartBranch()->AddItem();
    second->mName = String("[aside] Second");
    second->mUserData = Symbol("legacy second");
    const char* const display = "[smiles] Go on  {nod} please.";
    second->mDispTextProxy.mCache.mText = String(display);
    const std::string id = Start("Intro");
    for (int frame = 0; frame < 3 && Run("return DialogGetNumChoices(" + id + ")") == "0"; ++frame)
        Manager().Update();
    ASSERT_EQ(Run("return DialogGetNumChoices(" + id + ")"), "2");
    String stripped(display);
    StripTextAnnotations(stripped);
    EXPECT_EQ(Run("return DialogGetChoiceDispText(" + id + ", 2)"), stripped.c_str());
    EXPECT_EQ(Run("return DialogGetChoiceName(" + id + ", 1) .. '|' .. DialogGetChoiceName(" + id + ", 2)"),
              "Intro choice|[aside] Second");
    Run("legacyChoiceUserdata = DialogGetChoiceUserdata(" + id + ", 2)");
    lua_State* L = GetLuaState();
    lua_getglobal(L, "legacyChoiceUserdata");
    EXPECT_EQ(GetSymbolFromLua(L, -1), Symbol("legacy second"));
    lua_pop(L, 1);
    EXPECT_EQ(Run("return tostring(DialogSelectChoice(" + id + ", 0)) .. tostring(DialogSelectChoice(" + id +
                  ", 3)) .. tostring(DialogSelectChoice(" + id + ", 2))"),
              "falsefalsetrue");
    DialogItemInstance* playing = Manager().GetDialogInstance(std::stoi(id))->GetCurrentItemInstance();
    ASSERT_NE(playing, nullptr);
    EXPECT_STREQ(playing->GetItem()->mName.c_str(), "[aside] Second");
}
} // namespace
