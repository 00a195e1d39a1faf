// Category 51, files: a wildcard search over a resource location, existence tests, deleting, copying
// and access changes, and the parts of a file name. Scripts name resources, not folders of the
// machine: every change goes through a location under the user or temporary root, a search only
// through a location the engine already has, and the one test of an operating-system path
// (FileExistsGlobal) answers only inside the engine's roots.

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ResourceScriptFunctions.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaFixedAnswer.h"

#include "address/ResourceAddressString.h"
#include "address/ResourceConcreteLocation.h"
#include "address/ResourceRootLocation.h"
#include "containers/Set.h"
#include "resources/HandleObjectInfo.h"
#include "resources/framer/ResourcePathPolicy.h"
#include "streams/DataStream.h"

#include "lua.hpp"

#include <filesystem>
#include <memory>
#include <system_error>

namespace
{
// Access values of ResourceConcreteLocation::SetAccess.
constexpr int kFileAccessReadOnly = 1;
constexpr int kFileAccessReadWrite = 3;

// The one search of FileFindFirst and FileFindNext: names in the set's order, the next one to
// hand out and the pattern it was started with.
struct FileSearch
{
    ResourceFileNameSet names;
    ResourceFileNameSet::const_iterator next;
    String pattern;
};
std::unique_ptr<FileSearch> gpFileSearch;

int PushFileText(lua_State* L, const String& text)
{
    lua_settop(L, 0);
    lua_pushlstring(L, text.c_str(), text.size());
    return 1;
}

int PushFileBool(lua_State* L, bool value)
{
    lua_settop(L, 0);
    lua_pushboolean(L, value);
    return 1;
}

// Hands out the search's next name and ends the search when none is left.
int PushNextFoundName(lua_State* L)
{
    lua_settop(L, 0);
    if (!gpFileSearch || gpFileSearch->next == gpFileSearch->names.end())
    {
        gpFileSearch.reset();
        lua_pushnil(L);
        return 1;
    }
    const String& name = *gpFileSearch->next;
    lua_pushlstring(L, name.c_str(), name.size());
    ++gpFileSearch->next;
    return 1;
}

int luaFileFindFirst(lua_State* L)
{
    const String pattern = LuaTextArgument(L, 1);
    const String directory = LuaTextArgument(L, 2);
    if (!gpFileSearch)
        gpFileSearch = std::make_unique<FileSearch>();
    gpFileSearch->names.clear();
    const ResourceAddress address{ResourceAddressString(directory, ResourceAddress::eScheme_File)};
    if (Ptr<ResourceConcreteLocation> location = ResourceConcreteLocationFindByAddress(address))
        location->GetResourceFileNames(gpFileSearch->names, &pattern);
    gpFileSearch->pattern = pattern;
    gpFileSearch->next = gpFileSearch->names.begin();
    return PushNextFoundName(L);
}

int luaFileFindNext(lua_State* L)
{
    const String pattern = LuaTextArgument(L, 1);
    if (gpFileSearch && gpFileSearch->pattern != pattern)
        gpFileSearch.reset();
    return PushNextFoundName(L);
}

int luaFileExists(lua_State* L)
{
    const String name = LuaTextArgument(L, 1).FileName();
    return PushFileBool(L, !name.empty() && ResourceExistsAnywhere(Symbol(name)));
}

// Whether a file or folder of the folder matches the pattern (the wildcard match of names).
bool FolderHoldsMatch(const std::filesystem::path& folder, const String& pattern)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (String::MatchesWildcard(pattern.c_str(), it->path().filename().string().c_str()))
            return true;
    return false;
}

int luaFileExistsGlobal(lua_State* L)
{
    const String path = LuaTextArgument(L, 1);
    String folder = path.Directory();
    const String pattern = path.FileName();
    if (pattern.empty() || folder.empty())
        return PushFileBool(L, false);
    folder.ReplaceBackslashes();
    // Paths outside the game data, user and temporary roots are not looked at.
    if (!ResourcePathPolicy::IsMountableFolder(folder))
        return PushFileBool(L, false);
    return PushFileBool(L, FolderHoldsMatch(std::filesystem::path(folder.c_str()), pattern));
}

// The location that holds the name, when scripts may change what it holds; null (with a console
// line) otherwise.
Ptr<ResourceConcreteLocation> WritableLocationHolding(lua_State* L, const Ptr<ResourceConcreteLocation>& location,
                                                      const char* what)
{
    if (!location || !ScriptMayWriteThrough(L, location, what))
        return Ptr<ResourceConcreteLocation>();
    return location;
}

int luaFileDelete(lua_State* L)
{
    const String name = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    const Symbol symbol(name);
    if (name.empty() || !ResourceExistsAnywhere(symbol))
        return 0;
    if (Ptr<ResourceConcreteLocation> location = WritableLocationHolding(L, ResourceFindLocation(symbol), "FileDelete"))
        location->Delete(symbol);
    return 0;
}

int luaFileCopy(lua_State* L)
{
    const String source = LuaTextArgument(L, 1);
    const String destination = LuaTextArgument(L, 2);
    lua_settop(L, 0);
    // The copy stays beside its source: the destination is a bare file name.
    if (destination.empty() || destination.FileName() != destination || destination == "." || destination == "..")
        return 0;
    Ptr<ResourceConcreteLocation> location = ResourceFindLocation(Symbol(source));
    if (!location || !WritableLocationHolding(L, location, "FileCopy"))
        return 0;
    Ptr<DataStream> from = location->Open(Symbol(source), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    Ptr<DataStream> to = from ? location->CreateResource(destination, ResourceOpenMode::Write) : Ptr<DataStream>();
    if (from && to)
        from->CopyToStream(to, 0, 0, 0);
    return 0;
}

// A text names the resource by address; a resource script object by its record.
template <int Access>
int luaFileSetAccess(lua_State* L)
{
    const char* what = Access == kFileAccessReadOnly ? "FileMakeReadOnly" : "FileMakeWriteable";
    Ptr<ResourceConcreteLocation> location;
    Symbol name;
    if (LuaIsString(L, 1))
    {
        ResourceAddress address;
        location = ResolveScriptResourceLocation(LuaTextArgument(L, 1), address);
        name = address.GetResourceName();
    }
    else
    {
        HandleBase handle = ResourceArgument(L, 1);
        if (HandleObjectInfo* record = handle.GetHandleObjectInfo())
        {
            location = record->GetLocation();
            name = record->GetName();
        }
    }
    lua_settop(L, 0);
    if (WritableLocationHolding(L, location, what))
        location->SetAccess(name, Access);
    return 0;
}

int luaFileGetFileName(lua_State* L)
{
    return PushFileText(L, LuaTextArgument(L, 1).FileName());
}

int luaFileGetExtension(lua_State* L)
{
    return PushFileText(L, LuaTextArgument(L, 1).Extension());
}

int luaFileSetExtension(lua_State* L)
{
    String text = LuaTextArgument(L, 1);
    const String extension = LuaTextArgument(L, 2);
    text.SetExtension(extension.c_str());
    return PushFileText(L, text);
}

int luaFileStripExtension(lua_State* L)
{
    String text = LuaTextArgument(L, 1);
    return PushFileText(L, text.RemoveExtension());
}

// The same functions under the misspelt names scripts also use.
int luaFileSetExtensionMisspelt(lua_State* L)
{
    return luaFileSetExtension(L);
}

int luaFileStripExtensionMisspelt(lua_State* L)
{
    return luaFileStripExtension(L);
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kFileEntries[] = {
    {"FileGetHomeDirectory", &luaFixedAnswerOf<LuaFixed::EmptyText, 1>},
    {"FileSetCWD", &luaFixedAnswerOf<LuaFixed::Nothing, 2>},
    {"FileMakeReadOnly", &luaFileSetAccess<kFileAccessReadOnly>},
    {"FileMakeWriteable", &luaFileSetAccess<kFileAccessReadWrite>},
    {"FileCopy", &luaFileCopy},
    {"FileStripExtension", &luaFileStripExtension},
    {"FileStripExtention", &luaFileStripExtensionMisspelt},
    {"FileGetExtension", &luaFileGetExtension},
    {"FileSetExtension", &luaFileSetExtension},
    {"FileSetExtention", &luaFileSetExtensionMisspelt},
    {"FileGetFileName", &luaFileGetFileName},
    {"FileClearLastErrorCorruptSaveFile", &luaFixedAnswerOf<LuaFixed::Nothing, 12>},
    {"FileIsLastErrorCorruptSaveFile", &luaFixedAnswerOf<LuaFixed::False, 13>},
    {"FileDelete", &luaFileDelete},
    {"FileExistsGlobal", &luaFileExistsGlobal},
    {"FileExists", &luaFileExists},
    {"FileFindNext", &luaFileFindNext},
    {"FileFindFirst", &luaFileFindFirst},
};
} // namespace

extern const ScriptFunctionCategory kFileScriptFunctions = {
    51, nullptr, kFileEntries, static_cast<int32_t>(sizeof(kFileEntries) / sizeof(kFileEntries[0]))};
