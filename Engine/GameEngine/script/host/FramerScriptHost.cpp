#include "script/host/FramerScriptHost.h"

#include "script/host/LuaInternalCollector.h"
#include "script/host/PlaybackScriptHooks.h"
#include "script/host/PrecompiledResourceAssembler.h"
#include "script/host/ScriptCompileAhead.h"
#include "script/host/ScriptManager.h"

#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "resources/framer/ResourceFramer.h"
#include "resources/framer/ResourceFramerScriptHost.h"
#include "streams/DataStream.h"
#include "streams/DataStreamOp.h"

#include "lua.hpp"

#include <vector>

namespace
{
// Description scripts are small; anything larger is refused rather than read whole.
constexpr uint64_t kMaxDescriptionBytes = 4u << 20;

void BootFramerScripting()
{
    BootScripting(false, false);
}

// The assembler's state goes once the game's data is mounted. The engine boots its own state
// next, and that run's first frame with time runs the boot script in a fresh one: the script is
// compiled meanwhile.
void ShutdownFramerScripting()
{
    ShutdownScriptingForNextBoot();
    ScriptCompileAhead::Start(ScriptCompileAhead::kBootScriptName);
}

// Runs the chunk on top of the stack, protected; errors are logged by the call.
void CallFramerChunk(lua_State* L)
{
    const int top = lua_gettop(L) - 1;
    ScriptManager::ProtectedCall(L, 0, 0);
    lua_settop(L, top);
}

void RunFramerChunk(const char* text, size_t length, const char* chunkName)
{
    lua_State* L = GetLuaState();
    if (L == nullptr)
        return;
    const int top = lua_gettop(L);
    int status = LUA_OK;
    {
        const LuaCollectorPause pause(L);
        status = luaL_loadbufferx(L, text, length, chunkName, "t");
    }
    if (status != LUA_OK)
    {
        EngineLog(LogLevel::Ordinary, "ScriptError", "%s\n", lua_tostring(L, -1));
        lua_settop(L, top);
        return;
    }
    CallFramerChunk(L);
}

// The assembler's chunk compiled when the engine was built: the same function its text gives,
// without the parse.
void RunResourceAssembler()
{
    lua_State* L = GetLuaState();
    if (L == nullptr)
        return;
    size_t length = 0;
    const unsigned char* chunk = GetPrecompiledResourceAssembler(&length);
    const int top = lua_gettop(L);
    if (luaL_loadbufferx(L, reinterpret_cast<const char*>(chunk), length, kResourceAssemblerChunkName, "b") != LUA_OK)
    {
        EngineLog(LogLevel::Ordinary, "ScriptError", "%s\n", lua_tostring(L, -1));
        lua_settop(L, top);
        return;
    }
    CallFramerChunk(L);
}

void SetFramerDescriptionGlobals(const String& directory, const String& fileName)
{
    lua_State* L = GetLuaState();
    if (L == nullptr)
        return;
    lua_pushglobaltable(L);
    lua_pushlstring(L, directory.c_str(), directory.length());
    lua_setfield(L, -2, "_currentDirectory");
    lua_pushlstring(L, fileName.c_str(), fileName.length());
    lua_setfield(L, -2, "_currentFile");
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "_registerCollections");
    lua_pop(L, 1);
}

void RunDescriptionFile(const Ptr<ResourceConcreteLocation>& location, const String& fileName)
{
    if (!location)
        return;
    Ptr<DataStream> stream =
        location->Open(Symbol(fileName.c_str()), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    const uint64_t size = stream ? stream->GetSize() : 0;
    if (!stream || size > kMaxDescriptionBytes)
    {
        EngineLog(LogLevel::Ordinary, "ScriptError", "cannot read the set description %s\n", fileName.c_str());
        return;
    }
    std::vector<char> bytes(static_cast<size_t>(size));
    DataStreamOp op;
    op.mpBuffer = bytes.data();
    op.mSize = static_cast<uint32_t>(size);
    if (size > 0 && (!stream->Read(op) || op.mProcessed < op.mSize))
    {
        EngineLog(LogLevel::Ordinary, "ScriptError", "cannot read the set description %s\n", fileName.c_str());
        return;
    }
    const String chunkName = String::Format("@%s", fileName.c_str());
    RunFramerChunk(bytes.data(), bytes.size(), chunkName.c_str());
}

// Called to completion (not as a script thread), so that what follows sees its whole effect.
void CallFramerGlobal(const char* name)
{
    lua_State* L = GetLuaState();
    if (L == nullptr)
        return;
    const int top = lua_gettop(L);
    int index = 0;
    if (ScriptManager::PushGlobalFunction(name, index))
        ScriptManager::ProtectedCall(L, 0, 0);
    lua_settop(L, top);
}
void LogAssemblyReports()
{
    lua_State* L = GetLuaState();
    if (L == nullptr)
        return;
    const int top = lua_gettop(L);
    lua_pushglobaltable(L);
    lua_pushliteral(L, "_resourceAssemblyReports");
    lua_rawget(L, -2);
    if (lua_istable(L, -1))
    {
        const size_t count = lua_rawlen(L, -1);
        for (size_t i = 1; i <= count; ++i)
        {
            lua_rawgeti(L, -1, static_cast<int>(i));
            if (lua_type(L, -1) == LUA_TSTRING)
                EngineLog(LogLevel::Ordinary, "Resources", "game data: %s\n", lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
}
} // namespace

bool InstallFramerScriptHost()
{
    ResourceFramerScriptHost& host = GetResourceFramerScriptHost();
    host.isActive = &IsScriptingActive;
    host.boot = &BootFramerScripting;
    // The engine boots its own state once the game's data is mounted.
    host.shutdown = &ShutdownFramerScripting;
    host.runChunk = &RunFramerChunk;
    host.runAssembler = &RunResourceAssembler;
    host.setDescriptionGlobals = &SetFramerDescriptionGlobals;
    host.runLocationFile = &RunDescriptionFile;
    host.callGlobal = &CallFramerGlobal;
    host.logAssemblyReports = &LogAssemblyReports;
    // The script row's start is the host's: the controllers' way to their script objects too.
    InstallPlaybackScriptHooks();
    return true;
}

void RemoveFramerScriptHost()
{
    GetResourceFramerScriptHost() = ResourceFramerScriptHost();
}

void StopScriptHostAndFramer()
{
    RemoveFramerScriptHost();
    StopScriptHost();
    RemovePlaybackScriptHooks();
}
