// The profiler switches: global functions that take any arguments, give no result and leave the
// state as it was, each under a C function of its own.

#include "../ScriptTestState.h"

#include <gtest/gtest.h>

namespace
{
TEST(ProfilerScriptFunctions, TakeAnyArgumentsAndGiveNoResult)
{
    ScriptTestState state;
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"return type(ProfilerToggleDisplay)", "function"},
        {"return type(ProfilerTogglePause)", "function"},
        {"return select('#', ProfilerToggleDisplay())", "0"},
        {"return select('#', ProfilerToggleDisplay(true, 'x', {}, 3))", "0"},
        {"return select('#', ProfilerTogglePause())", "0"},
        {"return select('#', ProfilerTogglePause(nil, 1.5))", "0"},
        {"return ProfilerToggleDisplay == ProfilerTogglePause", "false"},
        // Called twice, a switch still answers nothing: nothing toggles into view.
        {"ProfilerToggleDisplay() ProfilerTogglePause() return select('#', ProfilerToggleDisplay(1))", "0"},
        // Arguments handed in do not leak into the caller's values.
        {"local t = {1, 2} ProfilerTogglePause(t) return #t", "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(state.Run(c.chunk), c.result) << c.chunk;
}
} // namespace
