// Category 16, engine and system: the functions built so far, in the order of the script interface.

#include "script/EngineServiceScriptFunctions.h"
#include "script/HeapScriptFunctions.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionUnits.h"

namespace
{
const ScriptFunctionEntry kEngineEntries[] = {
    {"Hex64ToDec", &luaHex64ToDec},
    {"KorvathHashString", &luaKorvathHashString},
    {"SymbolToCRC", &luaSymbolToCRC},
    {"CRCToSymbol", &luaCRCToSymbol},
    {"Base64ToSymbol", &luaBase64ToSymbol},
    {"StringToSymbol", &luaStringToSymbol},
    {"SymbolToString", &luaSymbolToString},
    {"PerfElapsedAndReset", &luaPerfElapsedAndReset},
    {"PerfElapsed", &luaPerfElapsed},
    {"PerfReset", &luaPerfReset},
    {"GetTotalTime", &luaGetTotalTime},
    {"GetAverageFrameTime", &luaGetAverageFrameTime},
    {"GetFrameTime", &luaGetFrameTime},
    {"GetFrameNumber", &luaGetFrameNumber},
    {"RandomFloat", &luaRandomFloat},
    {"RandomInt", &luaRandomInt},
    {"RandomSeed", &luaRandomSeed},
    {"Color", &luaColor},
    {"EnableControllerTimeCheats", &luaEnableControllerTimeCheats},
    {"DbgSetMinFrameTime", &luaDbgSetMinFrameTime},
    {"DbgSetFixedTimeStep", &luaDbgSetFixedTimeStep},
    {"SetTimeScale", &luaSetTimeScale},
    {"GetTimeScale", &luaGetTimeScale},
    {"GetHeapSizeMB", &luaGetHeapSizeMB},
    {"gic", &luagic},
};
} // namespace

extern const ScriptFunctionCategory kEngineScriptFunctions = {16, nullptr, kEngineEntries,
                                                              sizeof(kEngineEntries) / sizeof(kEngineEntries[0])};
