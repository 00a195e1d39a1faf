// Category 16, engine and system: the functions built so far, in the order of the script interface.

#include "script/ScriptFunctionCategory.h"
#include "script/functions/EngineControlScriptFunctions.h"
#include "script/functions/EngineServiceScriptFunctions.h"
#include "script/functions/HeapScriptFunctions.h"
#include "script/functions/ScriptFunctionUnits.h"

namespace
{
const ScriptFunctionEntry kEngineEntries[] = {
    {"GameEngine_GetBuildVersionInfo", &luaGameEngineGetBuildVersionInfo},
    {"GameEngine_AddBuildVersionInfo", &luaGameEngineAddBuildVersionInfo},
    {"GameComm_Send", &luaEngineSwitchAnsweringFalse<EngineSwitch::GameCommSend>},
    {"ToolComm_Connect", &luaEngineSwitchAnsweringFalse<EngineSwitch::ToolCommConnect>},
    {"DbgTracePropChanges", &luaEngineSwitchWithoutEffect<EngineSwitch::DbgTracePropChanges>},
    {"ZymFunc3", &luaEngineSwitchWithoutEffect<EngineSwitch::ZymFunc3>},
    {"ZymFunc2", &luaEngineSwitchWithoutEffect<EngineSwitch::ZymFunc2>},
    {"ZymFunc", &luaEngineSwitchWithoutEffect<EngineSwitch::ZymFunc>},
    {"Hex64ToDec", &luaHex64ToDec},
    {"KorvathHashString", &luaKorvathHashString},
    {"DoLoad", &luaDoLoad},
    {"RegisterSuspendCallback", &luaRegisterSuspendCallback},
    {"RegisterShutdownCallback", &luaRegisterShutdownCallback},
    {"IsScriptObject", &luaIsScriptObject},
    {"SendQueuedTaskNotifications", &luaEngineSwitchWithoutEffect<EngineSwitch::SendQueuedTaskNotifications>},
    {"TypeName", &luaTypeName},
    {"SetDoPostUpdateScriptCall", &luaSetDoPostUpdateScriptCall},
    {"SymbolToCRC", &luaSymbolToCRC},
    {"CRCToSymbol", &luaCRCToSymbol},
    {"Base64ToSymbol", &luaBase64ToSymbol},
    {"StringToSymbol", &luaStringToSymbol},
    {"SymbolToString", &luaSymbolToString},
    {"GetResetUserBit", &luaGetResetUserBit},
    {"SetResetUserBit", &luaSetResetUserBit},
    {"GetResetCode", &luaGetResetCode},
    {"ResetSystemHardware", &luaResetSystemHardware},
    {"ResetEngine", &luaResetEngine},
    {"GetNeedResetEngine", &luaEngineSwitchAnsweringFalse<EngineSwitch::GetNeedResetEngine>},
    {"PerfElapsedAndReset", &luaPerfElapsedAndReset},
    {"PerfElapsed", &luaPerfElapsed},
    {"PerfReset", &luaPerfReset},
    {"ScriptEnumSetValues", &luaScriptEnumSetValues},
    {"DoString", &luaDoString},
    {"EngineQuit", &luaEngineQuit},
    {"Print", &luaEngineSwitchWithoutEffect<EngineSwitch::Print>},
    {"LuaSTFU", &luaEngineSwitchWithoutEffect<EngineSwitch::LuaSTFU>},
    {"LoadScript", &luaLoadScript},
    {"GetTotalTime", &luaGetTotalTime},
    {"GetAverageFrameTime", &luaGetAverageFrameTime},
    {"GetFrameTime", &luaGetFrameTime},
    {"GetFrameNumber", &luaGetFrameNumber},
    {"ScriptManagerSetCurrentScriptName", &luaScriptManagerSetCurrentScriptName},
    {"ScriptManagerGetCurrentScriptName", &luaScriptManagerGetCurrentScriptName},
    {"ValidateQXObject", &luaValidateQXObject},
    {"RandomFloat", &luaRandomFloat},
    {"RandomInt", &luaRandomInt},
    {"RandomSeed", &luaRandomSeed},
    {"Color", &luaColor},
    {"ConsoleSetVerbosity", &luaConsoleSetVerbosity},
    {"GarbageCollect", &luaGarbageCollect},
    {"EnableControllerTimeCheats", &luaEnableControllerTimeCheats},
    {"DbgSetMinFrameTime", &luaDbgSetMinFrameTime},
    {"DbgSetFixedTimeStep", &luaDbgSetFixedTimeStep},
    {"SetTimeScale", &luaSetTimeScale},
    {"GetTimeScale", &luaGetTimeScale},
    {"SetSourceSafeNoToAll", &luaEngineSwitchWithoutEffect<EngineSwitch::SetSourceSafeNoToAll>},
    {"ResetSourceSafe", &luaEngineSwitchWithoutEffect<EngineSwitch::ResetSourceSafe>},
    {"IsRunningGog", &luaIsRunningGog},
    {"IsRunningSteam", &luaIsRunningSteam},
    // The engine never runs as a tool.
    {"ToolModeGet", &luaEngineSwitchAnsweringFalse<EngineSwitch::ToolModeGet>},
    {"GetHeapSizeMB", &luaGetHeapSizeMB},
    {"gic", &luagic},
    {"DbgSetFakeSlowIOFactors", &luaEngineSwitchWithoutEffect<EngineSwitch::DbgSetFakeSlowIOFactors>},
    {"DbgSetAssertLevel", &luaEngineSwitchWithoutEffect<EngineSwitch::DbgSetAssertLevel>},
    {"LuaNotTrace", &luaEngineSwitchWithoutEffect<EngineSwitch::LuaNotTrace>},
    {"LuaSetTrace", &luaEngineSwitchWithoutEffect<EngineSwitch::LuaSetTrace>},
};
} // namespace

extern const ScriptFunctionCategory kEngineScriptFunctions = {16, nullptr, kEngineEntries,
                                                              sizeof(kEngineEntries) / sizeof(kEngineEntries[0])};
