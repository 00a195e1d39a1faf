// Every script function of the script layer swept with awkward arguments (support/ScriptArgumentSweep.h).

#include "../ScriptTestState.h"

#include "support/ScriptArgumentSweep.h"

#include <gtest/gtest.h>

namespace
{
const scriptsweep::Rules kScriptLayerSweepRules = {
    {"EngineQuit", "ResetEngine", "DoLoad", "LoadScript", "DoString"},
    {
        {"find", {"table expected"}},
        {"contains", {"table expected"}},
        {"getn", {"table expected"}},
        // The vector functions that store into argument 1 fail as Lua's own store does.
        {"VectorSet", {"attempt to index"}},
        {"VectorSetLengthInPlace", {"attempt to index"}},
        {"VectorNormalizeInPlace", {"attempt to index"}},
        {"VectorNegateInPlace", {"attempt to index"}},
        {"VectorScaleInPlace", {"attempt to index"}},
        {"VectorClampInPlace", {"attempt to index"}},
        {"VectorAddInPlace", {"attempt to index"}},
        {"VectorCrossInPlace", {"attempt to index"}},
        {"VectorSubtractInPlace", {"attempt to index"}},
    },
    {
        {"find", 1},
        {"contains", 1},
        {"getn", 1},
        {"ContainerGetNumElements", 1},
        {"ContainerGetElement", 1},
        {"ContainerGetElementName", 1},
        {"ContainerClear", 0},
        {"ContainerInsertElement", 0},
        {"ContainerRemoveElement", 0},
        {"ContainerSetElement", 0},
    },
    {},      // nothing made by name outlives the calls
    nullptr, // a bare state: nothing waits for the host
};
} // namespace

TEST(ScriptFunctionArgumentSweep, EveryRegisteredFunctionSurvivesAwkwardArguments)
{
    int32_t count = 0;
    const ScriptFunctionCategory* const* categories = GetScriptFunctionCategories(&count);
    ScriptTestState lua;
    const int swept = scriptsweep::Sweep(lua.L, {categories, categories + count}, kScriptLayerSweepRules);
    EXPECT_GT(swept, 0);
}
