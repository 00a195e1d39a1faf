// Category 21: resource locations. The assembler creates logical locations and the directory and
// archive locations of each description with these; scripts may also hand a folder to the framer
// and mount it at once, and find archives by file name, ask whether they are active, and steer and
// wait for their caching. Folders reached from scripts must lie inside the game-data, user or
// temporary roots (ResourcePathPolicy); anything else is refused with a console line.

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptSleepHandler.h"
#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"
#include "script/lua/LuaArguments.h"

#include "address/ResourceConcreteLocation.h"
#include "address/ResourceLogicalLocation.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "resources/archive/ArchiveLocationHelpers.h"
#include "resources/archive/ResourceLocation_VHArchive.h"
#include "resources/framer/ResourceFramer.h"
#include "resources/framer/ResourcePathPolicy.h"
#include "streams/DiskCache.h"

#include "lua.hpp"

#include <cstring>
#include <new>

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
        LogScriptError(
            L, "ResourceCreateConcreteDirectoryLocation: %s is outside the game data, user and temporary folders",
            folder.c_str());
    else if (!made)
        made = ResourceConcreteLocation_Directory::Create(symbol, folder, false) != nullptr;
    lua_pushboolean(L, made ? 1 : 0);
    return 1;
}

// Cache modes by name (compared as Symbols, so in any case).
struct ArchiveCacheModeName
{
    const char* name;
    int32_t mode;
};
const ArchiveCacheModeName kArchiveCacheModes[] = {
    {"mem", ResourceLocation_VHArchive::kCacheMemory},
    {"hddsync", ResourceLocation_VHArchive::kCacheDisk},
    {"hddasync", ResourceLocation_VHArchive::kCacheDiskPaused},
};

// False (mode untouched) when the argument is no name or names none of the modes.
bool ReadArchiveCacheMode(lua_State* L, int index, int32_t& mode)
{
    String text;
    Symbol name;
    if (LuaReadText(L, index, text))
        name = Symbol(text);
    else if (IsLuaSymbol(L, index))
        name = GetSymbolFromLua(L, index);
    else
        return false;
    for (const ArchiveCacheModeName& entry : kArchiveCacheModes)
        if (name == Symbol(entry.name))
        {
            mode = entry.mode;
            return true;
        }
    return false;
}

int luaResourceCreateConcreteArchiveLocation(lua_State* L)
{
    const Symbol name = GetSymbolFromLua(L, 1);
    String fileName;
    LuaReadText(L, 2, fileName);
    const Symbol parentName = GetSymbolFromLua(L, 3);
    const String nameText = LuaNameText(L, 1);
    const String parentText = LuaNameText(L, 3);
    int32_t mode = ResourceLocation_VHArchive::kCacheNone;
    if (lua_gettop(L) >= 4)
        ReadArchiveCacheMode(L, 4, mode);
    lua_settop(L, 0);
    if (ResourceLogicalLocation::Find(name))
    {
        LogScriptError(L, "ResourceCreateConcreteArchiveLocation: location %s exists already", nameText.c_str());
        return 0;
    }
    Ptr<ResourceConcreteLocation> parent = ResourceLocationFind(parentName);
    if (!parent)
    {
        LogScriptError(L, "ResourceCreateConcreteArchiveLocation: no location %s", parentText.c_str());
        return 0;
    }
    const Symbol file(fileName.c_str());
    if (!parent->HasResource(file))
    {
        LogScriptError(L, "ResourceCreateConcreteArchiveLocation: cannot open %s", fileName.c_str());
        return 0;
    }
    // Only "mem" archives are cached at once; the others wait for ResourceArchiveSetCacheMode.
    const int32_t creationMode =
        mode == ResourceLocation_VHArchive::kCacheMemory ? mode : ResourceLocation_VHArchive::kCacheNone;
    if (!MountArchiveByAddress(name, parent->GetAddress().CreateChild(file), creationMode))
        LogScriptError(L, "ResourceCreateConcreteArchiveLocation: %s is not mounted (no archive table could be read)",
                       fileName.c_str());
    return 0;
}

// The archive location whose archive file name is the text argument, exactly; null when none.
Ptr<ResourceLocation_VHArchive> ArchiveArgument(lua_State* L, int index, String& archiveName)
{
    LuaReadText(L, index, archiveName);
    Ptr<ResourceLocation_VHArchive> archive;
    return FindArchiveLocation(archive, archiveName);
}

int luaResourceAchiveFind(lua_State* L)
{
    String pattern;
    LuaReadText(L, 1, pattern);
    lua_settop(L, 0);
    Set<String, std::less<String>> names;
    FindArchiveResource(names, pattern);
    lua_createtable(L, static_cast<int>(names.size()), 0);
    lua_Integer index = 0;
    for (const String& name : names)
    {
        lua_pushlstring(L, name.c_str(), name.length());
        lua_rawseti(L, -2, ++index);
    }
    return 1;
}

int luaResourceArchiveIsActive(lua_State* L)
{
    String archiveName;
    Ptr<ResourceLocation_VHArchive> archive = ArchiveArgument(L, 1, archiveName);
    lua_settop(L, 0);
    lua_pushboolean(L, archive && archive->IsEnabled() ? 1 : 0);
    return 1;
}

// Resumes its script thread once the archive has nothing left to copy into its cache.
class CacheWaitHandler : public ScriptSleepHandler
{
public:
    explicit CacheWaitHandler(const Ptr<ResourceLocation_VHArchive>& archive) : mpArchive(archive) {}
    void Update(lua_State*) override
    {
        if (!mpArchive->IsCachePending())
            mbDone = true;
    }
    void Abandon() override { mbDone = true; }

private:
    Ptr<ResourceLocation_VHArchive> mpArchive;
};

// The wait step holds the archive; the script function that yields after it holds nothing.
int TakeArchiveCachingWait(lua_State* L)
{
    String archiveName;
    Ptr<ResourceLocation_VHArchive> archive = ArchiveArgument(L, 1, archiveName);
    lua_settop(L, 0);
    ScriptThread* thread = archive ? GetCurrentScriptThread(L) : nullptr;
    if (thread == nullptr)
        return 0;
    auto* handler = new (std::nothrow) CacheWaitHandler(archive);
    if (handler == nullptr)
        return 0;
    thread->WaitOnHandler(handler);
    return kScriptYield;
}

int luaResourceArchiveWaitForCaching(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeArchiveCachingWait);
}

int luaResourceArchiveSetCacheMode(lua_State* L)
{
    String archiveName;
    Ptr<ResourceLocation_VHArchive> archive = ArchiveArgument(L, 1, archiveName);
    String modeText;
    LuaReadText(L, 2, modeText);
    int32_t mode = ResourceLocation_VHArchive::kCacheNone;
    const bool known = ReadArchiveCacheMode(L, 2, mode);
    lua_settop(L, 0);
    if (!archive)
    {
        LogScriptError(L, "ResourceArchiveSetCacheMode: no archive %s", archiveName.c_str());
        return 0;
    }
    if (!known)
    {
        LogScriptError(L, "ResourceArchiveSetCacheMode: '%s' is no cache mode", modeText.c_str());
        return 0;
    }
    archive->SetCacheMode(mode);
    if (DiskCache* cache = DiskCache::Get())
        cache->Update();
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
        LogScriptError(
            L, "ResourceLocationInjectIntoResourceSystem: %s is outside the game data, user and temporary folders",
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
    {"ResourceArchiveSetCacheMode", &luaResourceArchiveSetCacheMode},
    {"ResourceArchiveWaitForCaching", &luaResourceArchiveWaitForCaching},
    {"ResourceArchiveIsActive", &luaResourceArchiveIsActive},
    {"ResourceAchiveFind", &luaResourceAchiveFind},
    {"ResourceCreateConcreteArchiveLocation", &luaResourceCreateConcreteArchiveLocation},
    {"ResourceCreateConcreteDirectoryLocation", &luaResourceCreateConcreteDirectoryLocation},
};
} // namespace

extern const ScriptFunctionCategory kResourceLocationScriptFunctions = {
    21, nullptr, kResourceLocationEntries, sizeof(kResourceLocationEntries) / sizeof(kResourceLocationEntries[0])};
