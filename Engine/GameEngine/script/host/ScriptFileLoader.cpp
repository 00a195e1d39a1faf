#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/jobs/CallbackQueues.h"
#include "core/memory/TempBuffer.h"
#include "core/text/Symbol.h"
#include "script/host/LuaInternalCollector.h"
#include "script/host/PrecompiledChunkCheck.h"
#include "script/host/ScriptCompileAhead.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"
#include "streams/Blowfish.h"
#include "streams/DataStream.h"

#include "lua.hpp"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr unsigned char kEncipheredSource[4] = {0x1B, 'L', 'E', 'o'};
constexpr unsigned char kEncipheredChunk[4] = {0x1B, 'L', 'E', 'n'};
constexpr uint32_t kScriptSignatureBytes = 4;
constexpr size_t kChunkNameLimit = LUA_IDSIZE;
constexpr size_t kChunkNameTail = LUA_IDSIZE - 4;

// Hands the whole chunk to lua_load in one piece.
struct LuaBufferReader
{
    const char* buffer;
    uint32_t length;
    uint32_t position;

    static const char* Read(lua_State*, void* data, size_t* size)
    {
        auto* self = static_cast<LuaBufferReader*>(data);
        if (self->position >= self->length)
        {
            *size = 0;
            return nullptr;
        }
        const char* piece = self->buffer + self->position;
        *size = self->length - self->position;
        self->position = self->length;
        return piece;
    }
};

int CouldNotRead(lua_State* L, const char* name)
{
    lua_pushfstring(L, "Couldn't read file: %s", name);
    EngineLog(LogLevel::Ordinary, "ScriptError", "Couldn't read file: %s\n", name);
    return LUA_ERRFILE;
}

// Lua's message of a syntax error in a file starts with the chunk name as Lua shortens it, then
// ":<line>: "; such a message becomes a rich error.
void MakeSyntaxErrorRich(lua_State* L, const char* chunkName)
{
    const size_t nameLength = std::strlen(chunkName);
    String prefix = nameLength > kChunkNameLimit ? String::Format("...%s", chunkName + nameLength - kChunkNameTail)
                                                 : String(chunkName + 1);
    prefix.append(":");
    const char* message = lua_tostring(L, -1);
    if (message == nullptr || std::strncmp(message, prefix.c_str(), prefix.length()) != 0)
        return;
    const char* rest = message + prefix.length();
    const char* separator = std::strstr(rest, ": ");
    if (separator == nullptr)
        return;
    const int line = std::atoi(rest);
    const String text(separator + 2);
    lua_pop(L, 1);
    ScriptManager::MakeRichError(L, text.c_str(), chunkName, line);
}

int LoadChunkBytes(lua_State* L, const char* name, unsigned char* bytes, uint32_t length)
{
    const unsigned char* chunk = bytes;
    uint32_t chunkLength = length;
    if (length >= kScriptSignatureBytes)
    {
        const bool source = std::memcmp(bytes, kEncipheredSource, kScriptSignatureBytes) == 0;
        const bool compiled = std::memcmp(bytes, kEncipheredChunk, kScriptSignatureBytes) == 0;
        if (source || compiled)
        {
            Blowfish::GetGlobal()->DecryptBuffer(bytes + kScriptSignatureBytes, (length - kScriptSignatureBytes) & ~7u);
            if (source)
            {
                chunk = bytes + kScriptSignatureBytes;
                chunkLength = length - kScriptSignatureBytes;
            }
            else
                std::memcpy(bytes, LUA_SIGNATURE, kScriptSignatureBytes);
        }
    }

    const String chunkName = String::Format("@%s", name);
    String reason;
    if (IsPrecompiledChunk(chunk, chunkLength) && !CheckPrecompiledChunk(chunk, chunkLength, reason))
    {
        lua_pushfstring(L, "%s: bad precompiled chunk: %s", name, reason.c_str());
        EngineLog(LogLevel::Ordinary, "ScriptError", "%s\n", lua_tostring(L, -1));
        return LUA_ERRSYNTAX;
    }
    int status = LUA_OK;
    {
        const LuaCollectorPause pause(L);
        // This very text compiled ahead is the function the parse below would make; should it
        // not load, the text is parsed after all.
        std::vector<char> compiled;
        if (ScriptCompileAhead::Take(chunkName.c_str(), chunk, chunkLength, compiled))
        {
            LuaBufferReader ahead{compiled.data(), static_cast<uint32_t>(compiled.size()), 0};
            status = lua_load(L, &LuaBufferReader::Read, &ahead, chunkName.c_str(), "b");
            if (status == LUA_OK)
                return status;
            lua_pop(L, 1);
        }
        LuaBufferReader reader{reinterpret_cast<const char*>(chunk), chunkLength, 0};
        status = lua_load(L, &LuaBufferReader::Read, &reader, chunkName.c_str(), "bt");
    }
    if (status == LUA_ERRSYNTAX)
        MakeSyntaxErrorRich(L, chunkName.c_str());
    if (status != LUA_OK)
        EngineLog(LogLevel::Ordinary, "ScriptError", "%s\n", ScriptErrorText(L, -1).c_str());
    return status;
}

} // namespace

int LoadScriptFile(lua_State* L, const char* name)
{
    const Symbol symbol(name);
    Ptr<ResourceConcreteLocation> location = ResourceFindLocation(symbol);
    if (!location)
        return CouldNotRead(L, name);
    Ptr<DataStream> stream = location->Open(symbol, ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    if (!stream)
        return CouldNotRead(L, name);
    const uint64_t size = stream->GetSize();
    // Chunks are handed to Lua with a 32-bit length, and the scratch buffer takes a signed one.
    if (size > static_cast<uint64_t>(INT32_MAX))
    {
        RefuseData("ScriptError", "%s: script file of %llu bytes is too large", name,
                   static_cast<unsigned long long>(size));
        lua_pushfstring(L, "Couldn't read file: %s", name);
        return LUA_ERRFILE;
    }

    TempBuffer buffer;
    unsigned char* bytes = nullptr;
    if (size > 0)
    {
        bytes = static_cast<unsigned char*>(buffer.Allocate(static_cast<int32_t>(size), 16));
        if (bytes == nullptr)
            return CouldNotRead(L, name);
    }
    if (CallbackQueues* queues = GetCallbackQueues())
        queues->Drain(0);
    if (size > 0)
    {
        DataStreamOp op;
        op.mpBuffer = bytes;
        op.mSize = static_cast<uint32_t>(size);
        if (!stream->Read(op) || op.mProcessed < op.mSize)
            return CouldNotRead(L, name);
    }
    static unsigned char empty = 0;
    return LoadChunkBytes(L, name, bytes != nullptr ? bytes : &empty, static_cast<uint32_t>(size));
}

bool ScriptManager::LoadChunk(lua_State* L, const char* text, size_t length)
{
    if (L == nullptr || text == nullptr || length > UINT32_MAX)
        return false;
    LuaBufferReader reader{text, static_cast<uint32_t>(length), 0};
    if (lua_load(L, &LuaBufferReader::Read, &reader, text, "t") != LUA_OK)
    {
        LogScriptError(L, -1, "");
        lua_pop(L, 1);
        return false;
    }
    return true;
}
