// The profiler category: this engine has no on-screen profiler, so both switches take any arguments
// and do nothing. Each name keeps a C function of its own.

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/lua/LuaFixedAnswer.h"

namespace
{
// In the order of the interface's list of the category.
const ScriptFunctionEntry kProfilerEntries[] = {
    {"ProfilerTogglePause", &luaFixedAnswerOf<LuaFixed::Nothing, 5700>},
    {"ProfilerToggleDisplay", &luaFixedAnswerOf<LuaFixed::Nothing, 5701>},
};
} // namespace

extern const ScriptFunctionCategory kProfilerScriptFunctions = {
    57, nullptr, kProfilerEntries, static_cast<int32_t>(sizeof(kProfilerEntries) / sizeof(kProfilerEntries[0]))};
