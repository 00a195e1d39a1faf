// Category 16, engine and system: the functions built so far, in the order of the script interface.

#include "script/EngineControlScriptFunctions.h"
#include "script/HeapScriptFunctions.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionUnits.h"

namespace
{
const ScriptFunctionEntry kEngineEntries[] = {
    {"GameEngine_GetBuildVersionInfo", &luaGameEngineGetBuildVersionInfo},
    {"GameEngine_AddBuildVersionInfo", &luaGameEngineAddBuildVersionInfo},
    {"GameComm_Send", &luaGameCommSend},
    {"ToolComm_Connect", &luaToolCommConnect},
    {"DbgTracePropChanges", &luaDbgTracePropChanges},
    {"ZymFunc3", &luaZymFunc3},
    {"ZymFunc2", &luaZymFunc2},
    {"ZymFunc", &luaZymFunc},
    {"DoLoad", &luaDoLoad},
    {"RegisterSuspendCallback", &luaRegisterSuspendCallback},
    {"RegisterShutdownCallback", &luaRegisterShutdownCallback},
    {"IsScriptObject", &luaIsScriptObject},
    {"SendQueuedTaskNotifications", &luaSendQueuedTaskNotifications},
    {"TypeName", &luaTypeName},
    {"SetDoPostUpdateScriptCall", &luaSetDoPostUpdateScriptCall},
    {"GetResetUserBit", &luaGetResetUserBit},
    {"SetResetUserBit", &luaSetResetUserBit},
    {"GetResetCode", &luaGetResetCode},
    {"ResetSystemHardware", &luaResetSystemHardware},
    {"ResetEngine", &luaResetEngine},
    {"GetNeedResetEngine", &luaGetNeedResetEngine},
    {"ScriptEnumSetValues", &luaScriptEnumSetValues},
    {"DoString", &luaDoString},
    {"EngineQuit", &luaEngineQuit},
    {"Print", &luaPrint},
    {"LuaSTFU", &luaLuaSTFU},
    {"LoadScript", &luaLoadScript},
    {"ScriptManagerSetCurrentScriptName", &luaScriptManagerSetCurrentScriptName},
    {"ScriptManagerGetCurrentScriptName", &luaScriptManagerGetCurrentScriptName},
    {"ValidateQXObject", &luaValidateQXObject},
    {"ConsoleSetVerbosity", &luaConsoleSetVerbosity},
    {"GarbageCollect", &luaGarbageCollect},
    {"SetSourceSafeNoToAll", &luaSetSourceSafeNoToAll},
    {"ResetSourceSafe", &luaResetSourceSafe},
    {"GetHeapSizeMB", &luaGetHeapSizeMB},
    {"DbgSetFakeSlowIOFactors", &luaDbgSetFakeSlowIOFactors},
    {"DbgSetAssertLevel", &luaDbgSetAssertLevel},
    {"LuaNotTrace", &luaLuaNotTrace},
    {"LuaSetTrace", &luaLuaSetTrace},
};
} // namespace

extern const ScriptFunctionCategory kEngineScriptFunctions = {16, nullptr, kEngineEntries,
                                                              sizeof(kEngineEntries) / sizeof(kEngineEntries[0])};
