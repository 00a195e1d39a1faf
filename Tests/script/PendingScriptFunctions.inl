// Script functions of script/ScriptFunctionList.inl that this folder's subsystems own and that are
// not built yet (Tests/engine/ScriptFunctionCompletenessTest.cpp). The owner that builds a category
// removes its line here in the same change, or, for a category built in parts, names what is built:
//   PENDING_SCRIPT_CATEGORY(number)                      every name of the category is pending
//   PENDING_SCRIPT_FUNCTION("name")                      one name of an otherwise built category
//   PARTLY_BUILT_SCRIPT_CATEGORY(number, "name", ...)    the names built so far; the others are pending

PENDING_SCRIPT_CATEGORY(28) // (no functions)
PENDING_SCRIPT_CATEGORY(57) // profiler
PENDING_SCRIPT_CATEGORY(59) // (no functions)
// engine and system: the names built so far
PARTLY_BUILT_SCRIPT_CATEGORY(16,
    "Hex64ToDec", "KorvathHashString", "SymbolToCRC", "CRCToSymbol", "Base64ToSymbol", "StringToSymbol",
    "SymbolToString", "PerfElapsedAndReset", "PerfElapsed", "PerfReset", "GetTotalTime", "GetAverageFrameTime",
    "GetFrameTime", "GetFrameNumber", "RandomFloat", "RandomInt", "RandomSeed", "Color",
    "EnableControllerTimeCheats", "DbgSetMinFrameTime", "DbgSetFixedTimeStep", "SetTimeScale", "GetTimeScale",
    "ToolModeGet", "GetHeapSizeMB", "gic", "GameEngine_GetBuildVersionInfo", "GameEngine_AddBuildVersionInfo",
    "GameComm_Send", "ToolComm_Connect", "DbgTracePropChanges", "ZymFunc3", "ZymFunc2", "ZymFunc", "DoLoad",
    "RegisterSuspendCallback", "RegisterShutdownCallback", "IsScriptObject", "SendQueuedTaskNotifications",
    "TypeName", "SetDoPostUpdateScriptCall", "GetResetUserBit", "SetResetUserBit", "GetResetCode",
    "ResetSystemHardware", "ResetEngine", "GetNeedResetEngine", "ScriptEnumSetValues", "DoString",
    "EngineQuit", "Print", "LuaSTFU", "LoadScript", "ScriptManagerSetCurrentScriptName",
    "ScriptManagerGetCurrentScriptName", "ValidateQXObject", "ConsoleSetVerbosity", "GarbageCollect",
    "SetSourceSafeNoToAll", "ResetSourceSafe", "IsRunningGog", "IsRunningSteam", "DbgSetFakeSlowIOFactors", "DbgSetAssertLevel", "LuaNotTrace",
    "LuaSetTrace", "MemorySetReclaimParams", "MemorySetIncrementalParams", "SetBlockedAssetLogging",
    "MemoryReclaimVram", "MemoryReclaimHeap", "GetDevicePhysicalSize", "GetDeviceDimensions", "GetViewportDimensions",
    "ViewportToScreen", "ScreenToViewport", "ViewportToDevice", "DeviceToViewport", "AgentGetLookAtPosition",
    "AgentGetForwardAnimVelocity", "AgentGetWalkAnimatorForwardController", "AgentGetWalkAnimatorIdleController",
    "AgentSetWalkAnimatorPrevPos", "WalkAnimatorUsePrioritiesVer2", "WalkAnimatorUseCurrentPriorities",
    "GetVramAllocated", "GetHeapAllocated")
