// The dialog UI's script functions: which setters replace their function and which gather them,
// the test function, the solo item notes and the timed-text chore switch, called from Lua.

#include <gtest/gtest.h>

#include <string>

#include "DialogUITestSupport.h"
#include "dialog/DialogUI.h"
#include "dialog/TimedText.h"
#include "script/host/ScriptManager.h"
#include "support/ConsoleCapture.h"

namespace
{
using DialogUIScriptFunctionsTest = DialogUIScriptFixture;

TEST_F(DialogUIScriptFunctionsTest, ThreeSettersReplaceTheirFunctionAndSixGatherThem)
{
    struct Case
    {
        const char* mpSetter;
        DialogUI::Event mEvent;
        bool mReplaces;
    };
    const Case cases[] = {
        {"DialogUISetNewChoiceCallback", DialogUI::eNewChoice, true},
        {"DialogUISetDlgBeginCallback", DialogUI::eDlgBegin, true},
        {"DialogUISetDlgEndCallback", DialogUI::eDlgEnd, true},
        {"DialogUISetBranchBeginCallback", DialogUI::eBranchBegin, false},
        {"DialogUISetBranchEndCallback", DialogUI::eBranchEnd, false},
        {"DialogUISetItemBeginCallback", DialogUI::eItemBegin, false},
        {"DialogUISetItemEndCallback", DialogUI::eItemEnd, false},
        {"DialogUISetExchangeBeginCallback", DialogUI::eExchangeBegin, false},
        {"DialogUISetExchangeEndCallback", DialogUI::eExchangeEnd, false},
    };
    DialogUI& ui = DialogUI::Get();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpSetter);
        const std::string set = std::string(c.mpSetter) + "('DialogUIFirst') " + c.mpSetter + "('DialogUIFirst') " +
                                c.mpSetter + "('DialogUISecond')";
        Run(set.c_str());
        ui.Fire(c.mEvent, 6);
        EXPECT_EQ(TakeTrace(), c.mReplaces ? "second6;" : "first6;first6;second6;");
        // No other ring heard of it.
        for (int32_t other = 0; other < DialogUI::kEventCount; ++other)
            if (other != c.mEvent)
                ui.Fire(static_cast<DialogUI::Event>(other), 1);
        EXPECT_EQ(TakeTrace(), "");
        ui.GetCallbacks(c.mEvent).Clear();
    }
}

TEST_F(DialogUIScriptFunctionsTest, AGatheringRingWarnsPastSixtyFourFunctions)
{
    Run("for i = 1, 64 do DialogUISetItemEndCallback('DialogUIFirst') end");
    ConsoleCapture console;
    Run("DialogUISetItemEndCallback('DialogUIFirst')");
    EXPECT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(DialogUI::Get().GetCallbacks(DialogUI::eItemEnd).Count(), 65);
}

TEST_F(DialogUIScriptFunctionsTest, TheTestFunctionIsKeptAndSoloItemNotesAreNil)
{
    Run("DialogUISetDlgTestCallback('DialogUITest')");
    EXPECT_NE(DialogUI::Get().GetTestCallbackRef(), 0);
    Run("DialogUISetDlgTestCallback('DialogUIMissing')");
    EXPECT_EQ(DialogUI::Get().GetTestCallbackRef(), 0);
    EXPECT_EQ(Run("return tostring(DialogGetSoloItemNotes(1, 'x')) .. tostring(DialogGetSoloItemNotes())"), "nilnil");
}

TEST_F(DialogUIScriptFunctionsTest, TheTestFunctionIsForgottenWhenScriptingShutsDown)
{
    Run("DialogUISetDlgTestCallback('DialogUITest')");
    ASSERT_NE(DialogUI::Get().GetTestCallbackRef(), 0);
    ShutdownScripting();
    EXPECT_EQ(DialogUI::Get().GetTestCallbackRef(), 0);
    BootScripting(false, false);
}

// The switch stays on for the rest of the process, so the case runs in a process of its own.
TEST_F(DialogUIScriptFunctionsTest, TimedTextCreatesChoresFromTheScriptsCallOn)
{
    EXPECT_EXIT(
        {
            const bool before = TimedText::IsCreatingChores();
            Run("TimedTextUseCreateChores() TimedTextUseCreateChores()");
            std::exit(!before && TimedText::IsCreatingChores() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
