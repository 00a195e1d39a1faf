#pragma once

// A booted script state with functions that record the dialog UI's calls in the global
// "dialogUITrace", for the tests of the dialog UI and its script functions. Every ring and the test
// reference are emptied again before the state closes.

#include <string>

#include <gtest/gtest.h>

#include "dialog/DialogUI.h"
#include "script/host/ScriptManager.h"

class DialogUIScriptFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BootScripting(false, false);
        Run("dialogUITrace = ''\n"
            "function DialogUIFirst(id) dialogUITrace = dialogUITrace .. 'first' .. id .. ';' end\n"
            "function DialogUISecond(id) dialogUITrace = dialogUITrace .. 'second' .. id .. ';' end\n"
            "function DialogUITest(a, b) dialogUITrace = dialogUITrace .. a .. '+' .. b .. ';' end\n"
            "function DialogUIRef(text) dialogUITrace = dialogUITrace .. 'ref' .. text .. ';' end\n"
            "dialogUINotAFunction = 5");
    }
    void TearDown() override
    {
        DialogUI& ui = DialogUI::Get();
        for (int32_t event = 0; event < DialogUI::kEventCount; ++event)
            ui.GetCallbacks(static_cast<DialogUI::Event>(event)).Clear();
        ui.SetDlgTestCallback(String());
        ShutdownScripting();
    }
    // The first result of the chunk as text (empty without one).
    static std::string Run(const char* chunk)
    {
        DCArray<String> results = ScriptManager::ExecuteForResults(chunk);
        return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string();
    }
    // What the functions recorded since the last call.
    static std::string TakeTrace()
    {
        const std::string trace = Run("return dialogUITrace");
        Run("dialogUITrace = ''");
        return trace;
    }
};
