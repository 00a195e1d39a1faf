// The operating-system functions of the engine-and-system category: the user's registry values, the
// system language and region, the executable, the synchronised-files folder and plain text files of
// the resource system. Starting programs, synthetic clicks and the tracking library are refused here:
// a script's text must not run programs or drive the user's pointer.

#include "script/functions/IdentityScriptFunctions.h"

#include "script/functions/EngineServiceSlots.h"
#include "script/functions/ResourceScriptFunctions.h"
#include "script/lua/LuaArguments.h"

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/text/String.h"
#include "core/text/Utf8Cut.h"
#include "core/thread/VHPlatform.h"
#include "streams/DataStream.h"

#include "lua.hpp"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{
// A registry value is read into a buffer of this many bytes.
constexpr size_t kRegistryReadBytes = 1024;
// The largest text file a script may read whole.
constexpr uint64_t kMaxScriptTextFileBytes = 64ull << 20;

void PushOsText(lua_State* L, const String& text)
{
    lua_pushlstring(L, text.c_str(), text.size());
}

// What follows the last "!", "\" or "/" of a path.
const char* FileNameOfPath(const char* path)
{
    const char* name = path;
    for (const char* at = path; *at != '\0'; ++at)
        if (*at == '!' || *at == '\\' || *at == '/')
            name = at + 1;
    return name;
}

const char* ExecutablePathOrEmpty()
{
    const ScriptShellSlots& slots = GetScriptShellSlots();
    const char* path = slots.getExecutablePath != nullptr ? slots.getExecutablePath() : nullptr;
    return path != nullptr ? path : "";
}

// A registry text as a script value: "true" and "false" as booleans, the empty text as 0, a text of
// digits, "-" and "." as a number (a float with a ".", else an integer, each read as far as it
// reads), anything else as the text.
void PushRegistryText(lua_State* L, const char* text, size_t length)
{
    const std::string_view value(text, length);
    if (value == "true" || value == "false")
    {
        lua_pushboolean(L, value == "true");
        return;
    }
    if (value.empty())
    {
        lua_pushinteger(L, 0);
        return;
    }
    if (value.find_first_not_of("0123456789-.") != std::string_view::npos)
    {
        lua_pushlstring(L, text, length);
        return;
    }
    const std::string copy(value);
    if (value.find('.') != std::string_view::npos)
    {
        lua_pushnumber(L, static_cast<lua_Number>(std::strtod(copy.c_str(), nullptr)));
        return;
    }
    long long integer = std::strtoll(copy.c_str(), nullptr, 10);
    integer = integer > INT_MAX ? INT_MAX : integer < INT_MIN ? INT_MIN : integer;
    lua_pushinteger(L, static_cast<lua_Integer>(integer));
}

// The whole resource as text up to its first zero byte; empty when it cannot be read.
String ReadScriptTextFile(const String& name)
{
    ResourceAddress address;
    Ptr<ResourceConcreteLocation> location = ResolveScriptResourceLocation(name, address);
    if (!location)
        return String();
    Ptr<DataStream> stream =
        location->Open(address.GetResourceName(), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    const uint64_t size = stream ? stream->GetSize() : 0;
    if (size == 0 || size > kMaxScriptTextFileBytes)
        return String();
    std::vector<char> bytes(static_cast<size_t>(size) + 1, '\0');
    DataStreamOp op;
    op.mpBuffer = bytes.data();
    op.mSize = static_cast<uint32_t>(size);
    if (!stream->Read(op))
        return String();
    return String(bytes.data(), std::strlen(bytes.data()));
}
} // namespace

int luaGetUserSystemLanguage(lua_State* L)
{
    lua_settop(L, 0);
    String language;
    if (VHPlatform* platform = VHPlatform::Get())
    {
        platform->PrepareLanguageQuery();
        language = platform->GetSystemLanguage();
    }
    if (language.empty())
        lua_pushnil(L);
    else
        PushOsText(L, language);
    return 1;
}

template <bool NationClass>
int PushUserGeoId(lua_State* L)
{
    lua_settop(L, 0);
    const ScriptShellSlots& slots = GetScriptShellSlots();
    lua_pushinteger(L, slots.getUserGeoId != nullptr ? slots.getUserGeoId(NationClass) : 0);
    return 1;
}

int luaRegionGetGeo(lua_State* L)
{
    return PushUserGeoId<false>(L);
}

int luaRegionGetLocale(lua_State* L)
{
    return PushUserGeoId<true>(L);
}

int luaGetSynchFSLocation(lua_State* L)
{
    lua_settop(L, 0);
    String folder;
    if (VHPlatform* platform = VHPlatform::Get())
        platform->GetUserDataFolder(folder, String(FileNameOfPath(ExecutablePathOrEmpty())));
    if (!folder.empty() && folder[folder.size() - 1] != '/' && folder[folder.size() - 1] != '\\')
        folder.append("/");
    folder.append("SyncFs/");
    PushOsText(L, folder);
    return 1;
}

int luaGetExecutable(lua_State* L)
{
    lua_settop(L, 0);
    // The file name only: the folders above it name the user.
    lua_pushstring(L, FileNameOfPath(ExecutablePathOrEmpty()));
    return 1;
}

int luaGetInstallPath(lua_State* L)
{
    // Programs register no install paths with this operating system: there is none to find.
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
}

int luaRegistryGetValue(lua_State* L)
{
    const String key = LuaTextArgument(L, 1);
    const String name = LuaTextArgument(L, 2);
    lua_settop(L, 0);
    String value;
    VHPlatform* platform = VHPlatform::Get();
    if (platform == nullptr || !platform->GetRegistryValue(key, name, value))
        value = String();
    const size_t length = Utf8PrefixLength(std::string_view(value.c_str(), value.size()), kRegistryReadBytes);
    PushRegistryText(L, value.c_str(), length);
    return 1;
}

int luaRegistrySetValue(lua_State* L)
{
    const String key = LuaTextArgument(L, 1);
    const String name = LuaTextArgument(L, 2);
    String value;
    if (lua_type(L, 3) == LUA_TBOOLEAN)
        value = lua_toboolean(L, 3) != 0 ? "true" : "false";
    else
        LuaReadText(L, 3, value);
    lua_settop(L, 0);
    // The platform refuses a value longer than the registry takes; a failed write is not reported.
    if (VHPlatform* platform = VHPlatform::Get())
        platform->SetRegistryValue(key, name, value);
    return 0;
}

int luaGetTextFileContents(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    const bool keepLineEnds = LuaReadBool(L, 2);
    lua_settop(L, 0);
    String text = ReadScriptTextFile(name);
    size_t length = text.size();
    while (!keepLineEnds && length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    lua_pushlstring(L, text.c_str(), length);
    return 1;
}

int luaExecute(lua_State* L)
{
    const String file = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    EngineLog(LogLevel::Ordinary, "ScriptError", "Execute: scripts may not start programs (%s)\n", file.c_str());
    lua_pushinteger(L, -1);
    return 1;
}

int luaMouseClick(lua_State* L)
{
    // No input is sent to the operating system on a script's behalf.
    lua_settop(L, 0);
    return 0;
}

int luaKZTSendTracking(lua_State* L)
{
    // The tracking library is never loaded: the call behaves as when it is missing.
    lua_settop(L, 0);
    return 0;
}
