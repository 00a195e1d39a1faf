// Category 21: resource locations. The assembler creates logical locations and the directory and
// archive locations of each description with these; scripts may also hand a folder to the framer
// and mount it at once. Folders reached from scripts must lie inside the game-data, user or
// temporary roots (ResourcePathPolicy); anything else is refused with a console line.

#include "script/LuaArguments.h"
#include "script/ScriptError.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionUnits.h"

#include "address/ResourceConcreteLocation.h"
#include "address/ResourceLogicalLocation.h"
#include "core/text/String.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "resources/framer/ResourceFramer.h"
#include "resources/framer/ResourcePathPolicy.h"
#include "streams/DataStream.h"

#include "lua.hpp"

#include <cstring>

namespace
{
int luaResourceCreateConcreteDirectoryLocation(lua_State* L)
{
    String name;
    String folder;
    LuaReadText(L, 1, name);
    LuaReadText(L, 2, folder);
    lua_settop(L, 0);
    const Symbol symbol(name.c_str());
    bool made = !name.empty() && ResourceLogicalLocation::Find(symbol) != nullptr;
    if (name.empty())
        LogScriptError(L, "ResourceCreateConcreteDirectoryLocation: a location needs a name");
    else if (!made && !ResourcePathPolicy::IsMountableFolder(folder))
        LogScriptError(L, "ResourceCreateConcreteDirectoryLocation: %s is outside the game data, user and temporary folders",
                       folder.c_str());
    else if (!made)
        made = ResourceConcreteLocation_Directory::Create(symbol, folder, false) != nullptr;
    lua_pushboolean(L, made ? 1 : 0);
    return 1;
}

// Cache modes by name; every other name is "no caching".
int32_t ArchiveCacheModeOf(lua_State* L, int index)
{
    const Symbol mode = GetSymbolFromLua(L, index);
    if (mode == Symbol("mem"))
        return 0;
    if (mode == Symbol("hddsync"))
        return 1;
    if (mode == Symbol("hddasync"))
        return 2;
    return -1;
}

int luaResourceCreateConcreteArchiveLocation(lua_State* L)
{
    const Symbol name = GetSymbolFromLua(L, 1);
    String fileName;
    LuaReadText(L, 2, fileName);
    const Symbol parentName = GetSymbolFromLua(L, 3);
    const int32_t mode = lua_gettop(L) >= 4 ? ArchiveCacheModeOf(L, 4) : -1;
    lua_settop(L, 0);
    if (ResourceLogicalLocation::Find(name))
    {
        LogScriptError(L, "ResourceCreateConcreteArchiveLocation: location %s exists already", name.AsString());
        return 0;
    }
    Ptr<ResourceConcreteLocation> parent = ResourceLocationFind(parentName);
    if (!parent)
    {
        LogScriptError(L, "ResourceCreateConcreteArchiveLocation: no location %s", parentName.AsString());
        return 0;
    }
    const Symbol file(fileName.c_str());
    if (!parent->Open(file, 1, 0))
    {
        LogScriptError(L, "ResourceCreateConcreteArchiveLocation: cannot open %s", fileName.c_str());
        return 0;
    }
    // Only "mem" archives are cached at once; the others wait for ResourceArchiveSetCacheMode.
    if (!MountArchiveByAddress(name, parent->GetAddress().CreateChild(file), mode == 0 ? 0 : -1))
        LogScriptError(L, "ResourceCreateConcreteArchiveLocation: %s is not mounted", fileName.c_str());
    return 0;
}

int luaResourceCreateLogicalLocation(lua_State* L)
{
    String name;
    LuaReadText(L, 1, name);
    lua_settop(L, 0);
    if (name.empty())
    {
        LogScriptError(L, "ResourceCreateLogicalLocation: a location needs a name");
        return 0;
    }
    const Symbol symbol(name.c_str());
    // The location links itself into the global list, which owns it until shutdown.
    if (!ResourceLogicalLocation::Find(symbol))
        new ResourceLogicalLocation(symbol);
    return 0;
}

int luaResourceExistsLogicalLocation(lua_State* L)
{
    const bool exists = ResourceLogicalLocation::Find(GetSymbolFromLua(L, 1)) != nullptr;
    lua_settop(L, 0);
    lua_pushboolean(L, exists ? 1 : 0);
    return 1;
}

int luaResourceLocationInjectIntoResourceSystem(lua_State* L)
{
    String folder;
    LuaReadText(L, 1, folder);
    lua_settop(L, 0);
    if (!ResourcePathPolicy::IsMountableFolder(folder))
    {
        LogScriptError(L, "ResourceLocationInjectIntoResourceSystem: %s is outside the game data, user and temporary folders",
                       folder.c_str());
        lua_pushboolean(L, 0);
        return 1;
    }
    Ptr<ResourceDirectory> directory = ResourceDirectory::Create(folder, false);
    ResourceFramer* framer = ResourceFramer::Get();
    if (!directory || framer == nullptr)
    {
        lua_pushboolean(L, 0);
        return 1;
    }
    InjectLocationIntoResourceSystem(directory);
    framer->MountGameData();
    lua_pushboolean(L, 1);
    return 1;
}

const ScriptFunctionEntry kResourceLocationEntries[] = {
    {"ResourceLocationInjectIntoResourceSystem", &luaResourceLocationInjectIntoResourceSystem},
    {"ResourceExistsLogicalLocation", &luaResourceExistsLogicalLocation},
    {"ResourceCreateLogicalLocation", &luaResourceCreateLogicalLocation},
    {"ResourceCreateConcreteArchiveLocation", &luaResourceCreateConcreteArchiveLocation},
    {"ResourceCreateConcreteDirectoryLocation", &luaResourceCreateConcreteDirectoryLocation},
};
} // namespace

extern const ScriptFunctionCategory kResourceLocationScriptFunctions = {
    21, nullptr, kResourceLocationEntries, sizeof(kResourceLocationEntries) / sizeof(kResourceLocationEntries[0])};
