#include "core/diag/Diagnostics.h"
#include "core/object/Callbacks.h"
#include "playback/PlaybackController.h"
#include "properties/PropertySetHooks.h"
#include "resources/ScriptCollectorHook.h"
#include "resources/ScriptObjectUnbindHook.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/ScriptHostHooks.h"
#include "script/host/LuaInternalStrings.h"
#include "script/host/LuaSmallBlockPool.h"
#include "script/host/QueuedScriptCall.h"
#include "script/host/ScriptCompileAhead.h"
#include "script/host/ScriptInterrupt.h"
#include "script/host/ScriptKeptBlocks.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"
#include "script/host/ScriptObject.h"
#include "script/host/ScriptThread.h"
#include "script/lua/EngineMetatables.h"
#include "script/lua/LuaFunction.h"
#include "script/lua/LuaLibraryReplacements.h"
#include "script/lua/LuaPropertyKeyCallback.h"
#include "script/lua/LuaPropertyValues.h"
#include "script/lua/LuaRef.h"

#include "lua.hpp"

namespace
{
// Globals of Lua's own libraries and of the boot (the library tables, "loaded" and the like).
constexpr int32_t kLibraryGlobalsHint = 64;
// Strings of Lua's own (metamethod and keyword names, the libraries' functions and tables), of the
// engine's metatables and of the boot chunks, beside the engine functions' names.
constexpr int32_t kLibraryStringsHint = 512;

// In the order they are referenced; LuaKey follows it.
const char* const kKeyNames[] = {"x",    "y",          "z",     "w",         "r",   "g",     "b",   "a",  "code",
                                 "type", "controller", "agent", "agentName", "yaw", "pitch", "min", "max"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(LuaKey::Count));

// Run after the libraries are set up; a chunk that fails is skipped.
const char* const kBootChunks[] = {
    "_vhbCollectGlobals = true;",
    "function vhSetErrorOnGlobalCreation() _vhbCollectGlobals = false end",
    "function vhAgttemptToWriteReadOnlyTable(t, k, v) Print(\"Attemp to write read only value\") end",
    "function vhDoSystemFile(file) _vhbCollectGlobals = true dofile(file) end",
    "function math.log10(x) return math.log(x,10) end",
};

// The memory reclaim's way to the collector (the resource layer below cannot name the host).
void CollectScriptGarbage(int mode)
{
    ScriptManager::GarbageCollect(mode);
}

void CallHook(void (*hook)())
{
    if (hook != nullptr)
        hook();
}

void MakeRegistryReferences(lua_State* L, ScriptManagerState& state)
{
    lua_pushliteral(L, "__ScriptObject");
    state.scriptObjectKeyRef = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    state.weakTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    state.weakTableNextIndex = 0;

    for (int i = 0; i < static_cast<int>(LuaKey::Count); ++i)
    {
        lua_pushstring(L, kKeyNames[i]);
        state.keyRefs[i] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
}

void ReleaseRegistryReferences(lua_State* L, ScriptManagerState& state)
{
    for (int& ref : state.keyRefs)
    {
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        ref = LUA_NOREF;
    }
    luaL_unref(L, LUA_REGISTRYINDEX, state.scriptObjectKeyRef);
    luaL_unref(L, LUA_REGISTRYINDEX, state.weakTableRef);
    state.scriptObjectKeyRef = LUA_NOREF;
    state.weakTableRef = LUA_NOREF;
    for (int32_t i = 0; i < state.agentSetupCallbacks.GetSize(); ++i)
        luaL_unref(L, LUA_REGISTRYINDEX, state.agentSetupCallbacks[i]);
    state.agentSetupCallbacks.Truncate(0);
}

void RunBootChunks(lua_State* L)
{
    for (const char* chunk : kBootChunks)
    {
        if (luaL_loadstring(L, chunk) == LUA_OK)
        {
            if (lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK)
                lua_pop(L, 1);
        }
        else
            lua_pop(L, 1);
    }
}

// A dropped resource's record keeps no script proxy: scripts still holding its table reach
// nothing.
void UnbindRecordScriptObject(HandleObjectInfo* pRecord)
{
    if (Ptr<ScriptObject> found = FindScriptObject(pRecord))
        found->Bind(nullptr, nullptr);
}

} // namespace

namespace
{
uint32_t sScriptBootCount = 0;

void CloseScriptState(bool keepLargeBlocks);
} // namespace

uint32_t GetScriptBootCount()
{
    return sScriptBootCount;
}

void BootScripting(bool runSystemFile, bool runEngineScript)
{
    ++sScriptBootCount;
    CloseScriptState(true);
    ScriptManagerState& state = GetScriptManagerState();
    LuaSmallBlockPool::Create();
    LUAFunction::InstallCallbackMakers();
    PropertySetHooks::spRemoveScriptCallbacks = &LUAPropertyKeyCallback::RemoveForPropertySet;
    SetScriptGarbageCollectHook(&CollectScriptGarbage);
    SetScriptObjectUnbindHook(&UnbindRecordScriptObject);

    lua_State* L = lua_newstate(&ScriptManager::Alloc, nullptr);
    if (L == nullptr)
    {
        ScriptKeptBlocks::Release();
        EngineLog(LogLevel::Ordinary, "ScriptError", "The script state could not be created\n");
        return;
    }
    state.mainState = L;
    // Some three thousand engine functions become globals: a globals table made that large at once,
    // before the libraries fill it, is not rehashed a dozen times as they arrive.
    const int32_t globalFunctions = CountGlobalScriptFunctions();
    lua_createtable(L, 0, globalFunctions + kLibraryGlobalsHint);
    lua_rawseti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    // Their names, likewise, go into a string table made large enough at once.
    ReserveLuaStrings(L, globalFunctions + kLibraryStringsHint);
    lua_gc(L, LUA_GCSETPAUSE, 100);
    lua_gc(L, LUA_GCSETSTEPMUL, 400);
    // The boot makes only what the state keeps (libraries, some three thousand function names,
    // metatables): a collector at work would mark and sweep them over and over for nothing. It
    // runs again, with no debt, before any script does.
    lua_gc(L, LUA_GCSTOP, 0);
    lua_atpanic(L, &LuaPanic);
    InstallScriptInterruptHook(L);

    luaL_openlibs(L);
    InstallLibraryReplacements(L);
    RegisterScriptFunctions(L);
    MakeRegistryReferences(L, state);
    LuaRef::CreateTable(L);
    RunBootChunks(L);
    CreateEngineMetatables(L);
    InstallScriptObjectMetatables(L);
    CreateThreadMetatable(L);
    // The boot's large arrays are made: what the last state left unused goes back to the heap.
    ScriptKeptBlocks::Release();

    lua_settop(L, 0);
    state.currentThreadState = nullptr;
    lua_pushboolean(L, state.loaded);
    lua_setglobal(L, "loaded");
    state.loaded = false;
    lua_pushboolean(L, state.sceneOpenedFromTool);
    lua_setglobal(L, "sceneOpenedFromTool");
    state.sceneOpenedFromTool = false;
    lua_gc(L, LUA_GCRESTART, 0);

    if (runEngineScript)
        ScriptManager::RunEngineScript();
    if (runSystemFile)
        ScriptManager::RunSystemFile();
}

namespace
{
// Shuts the state down; with keepLargeBlocks, the large blocks its close frees wait for the state
// booted next (which gives back those it did not reuse).
void CloseScriptState(bool keepLargeBlocks)
{
    ScriptManagerState& state = GetScriptManagerState();
    const ScriptHostHooks& hooks = GetScriptHostHooks();
    state.shuttingDown = true;

    ClearQueuedScriptCalls();
    CallHook(hooks.subtitles.refreshSubtitles);
    CallHook(hooks.dialogs.clearDialogTestCallback);
    // Input handlers let go of their scripts while the state still runs; until an input mapper
    // defines the function there is nothing to call.
    if (ScriptManager::IsGlobalFunction("InputMapperDeactivateAll"))
        ScriptManager::ExecuteForResults("InputMapperDeactivateAll()");
    CallHook(hooks.input.releaseInputHandlers);
    LUAFunction::ReleaseAll();
    CallHook(hooks.subtitles.clearSubtitleCallbacks);
    CallHook(hooks.input.clearCursorTexts);
    DeleteStrongScriptObjects();
    PlaybackController::FlushDeleted();
    StopAllScriptThreads(state.mainState);
    PlaybackController::FlushDeleted();

    if (lua_State* L = state.mainState)
    {
        ReleaseThreadMetatable(L);
        ReleaseEngineMetatables(L);
        ReleaseRegistryReferences(L, state);
        LuaRef::ReleaseTable(L);
        ForgetScriptObjectTables(L);
        ScriptKeptBlocks::SetKeeping(keepLargeBlocks);
        lua_close(L);
        ScriptKeptBlocks::SetKeeping(false);
        state.mainState = nullptr;
        state.currentThreadState = nullptr;
    }

    StopAllScriptThreads(nullptr);
    DeleteCollectableScriptObjects();
    PlaybackController::FlushDeleted();
    // With no boot to follow, blocks kept by an earlier close wait for nothing.
    if (!keepLargeBlocks)
        ScriptKeptBlocks::Release();
    state.shuttingDown = false;
}
} // namespace

void ShutdownScripting()
{
    CloseScriptState(false);
}

void ShutdownScriptingForNextBoot()
{
    CloseScriptState(true);
}

void StopScriptHost()
{
    ScriptCompileAhead::Forget();
    ShutdownScripting();
    LuaRef::ClearAll();
    Callbacks::SetLuaDelegateMakers(nullptr, nullptr);
    PropertySetHooks::spRemoveScriptCallbacks = nullptr;
    SetScriptGarbageCollectHook(nullptr);
    SetScriptObjectUnbindHook(nullptr);
}

bool IsScriptingActive()
{
    return GetScriptManagerState().mainState != nullptr;
}

lua_State* GetLuaState()
{
    return GetScriptManagerState().mainState;
}

int GetLuaKeyRef(LuaKey key)
{
    return GetScriptManagerState().keyRefs[static_cast<int>(key)];
}

int GetLuaKeyX()
{
    return GetLuaKeyRef(LuaKey::X);
}

int GetLuaKeyY()
{
    return GetLuaKeyRef(LuaKey::Y);
}

int GetLuaKeyZ()
{
    return GetLuaKeyRef(LuaKey::Z);
}

int LuaPanic(lua_State* L)
{
    const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(error object is not a string)";
    EngineLog(LogLevel::Ordinary, "ScriptError", "unprotected error in script: %s\n", message);
    return 0;
}
