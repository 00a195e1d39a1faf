// Category 20: resource sets. The assembler builds game data with these (create, map, enable, hand
// each description to the engine); game scripts later enable, disable and query sets. Names are
// read as texts (hashed case-insensitively) or Symbols; integers saturate. No function raises a
// Lua error: unknown sets give the documented results with a console line.

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/host/ScriptError.h"
#include "script/lua/LuaArguments.h"

#include "address/ResourceConcreteLocation.h"
#include "address/ResourceRootLocation.h"
#include "core/text/String.h"
#include "resources/framer/ResourceFramer.h"
#include "resources/patchset/ResourcePatchSet.h"

#include "lua.hpp"

#include <cstring>
#include <vector>

namespace
{
using Configuration = ResourceFramer::ResourceLocationConfiguration;

// The name argument as written, for diagnostics.
String SetNameText(lua_State* L, int index)
{
    String text;
    if (LuaReadText(L, index, text))
        return text;
    return String(GetSymbolFromLua(L, index).AsString());
}

bool IsArgumentGiven(lua_State* L, int index)
{
    return lua_gettop(L) >= index && !lua_isnil(L, index);
}

bool ReadBoolOrDefault(lua_State* L, int index, bool fallback)
{
    return IsArgumentGiven(L, index) ? LuaReadBool(L, index) : fallback;
}

Ptr<ResourcePatchSet> FindSetArgument(lua_State* L, int index)
{
    return ResourcePatchSet::Find(GetSymbolFromLua(L, index));
}

// --- Descriptions ---------------------------------------------------------------------------------

enum class DescriptionFieldKind
{
    Text,
    Integer,
    Flag,
    TextSet,
};

struct DescriptionField
{
    const char* key;
    DescriptionFieldKind kind;
    String Configuration::*text;
    int32_t Configuration::*integer;
    bool Configuration::*flag;
    ResourceFramer::TextSet Configuration::*set;
};

constexpr DescriptionField DescriptionText(const char* key, String Configuration::*member)
{
    return {key, DescriptionFieldKind::Text, member, nullptr, nullptr, nullptr};
}
constexpr DescriptionField DescriptionInteger(const char* key, int32_t Configuration::*member)
{
    return {key, DescriptionFieldKind::Integer, nullptr, member, nullptr, nullptr};
}
constexpr DescriptionField DescriptionFlag(const char* key, bool Configuration::*member)
{
    return {key, DescriptionFieldKind::Flag, nullptr, nullptr, member, nullptr};
}
constexpr DescriptionField DescriptionTextSet(const char* key, ResourceFramer::TextSet Configuration::*member)
{
    return {key, DescriptionFieldKind::TextSet, nullptr, nullptr, nullptr, member};
}

const DescriptionField kDescriptionFields[] = {
    DescriptionText("name", &Configuration::name),
    DescriptionText("setName", &Configuration::setName),
    DescriptionText("descriptionFilenameOverride", &Configuration::descriptionFilenameOverride),
    DescriptionText("logicalName", &Configuration::logicalName),
    DescriptionText("logicalDestination", &Configuration::logicalDestination),
    DescriptionInteger("priority", &Configuration::priority),
    DescriptionText("localDir", &Configuration::localDir),
    DescriptionText("enableMode", &Configuration::enableMode),
    DescriptionText("version", &Configuration::version),
    DescriptionInteger("descriptionPriority", &Configuration::descriptionPriority),
    DescriptionText("gameDataName", &Configuration::gameDataName),
    DescriptionInteger("gameDataPriority", &Configuration::gameDataPriority),
    DescriptionText("gameDataEnableMode", &Configuration::gameDataEnableMode),
    DescriptionFlag("localDirIncludeBase", &Configuration::localDirIncludeBase),
    DescriptionFlag("localDirRecurse", &Configuration::localDirRecurse),
    DescriptionTextSet("localDirIncludeOnly", &Configuration::localDirIncludeOnly),
    DescriptionTextSet("localDirExclude", &Configuration::localDirExclude),
    DescriptionTextSet("gameDataArchives", &Configuration::gameDataArchives),
};

// The values (not the keys) of the table at the index, as texts; values that are not texts or
// numbers are skipped. No metamethod runs.
void ReadDescriptionTextSet(lua_State* L, int index, ResourceFramer::TextSet& out)
{
    if (!lua_istable(L, index))
        return;
    index = lua_absindex(L, index);
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        String text;
        if (LuaReadText(L, -1, text))
            out.insert(text);
        lua_pop(L, 1);
    }
}

void ReadDescriptionField(lua_State* L, const DescriptionField& field, Configuration& configuration)
{
    switch (field.kind)
    {
    case DescriptionFieldKind::Text:
    {
        String text;
        if (LuaReadText(L, -1, text))
            configuration.*field.text = text;
        break;
    }
    case DescriptionFieldKind::Integer: configuration.*field.integer = LuaReadInt(L, -1); break;
    case DescriptionFieldKind::Flag: configuration.*field.flag = LuaReadBool(L, -1); break;
    case DescriptionFieldKind::TextSet: ReadDescriptionTextSet(L, -1, configuration.*field.set); break;
    }
}

int luaRegisterResourceDescriptionWithEngine(lua_State* L)
{
    Configuration configuration;
    if (lua_istable(L, 1))
    {
        lua_pushnil(L);
        while (lua_next(L, 1) != 0)
        {
            // Only text keys name fields; raw type test, so a number key is never converted in place.
            if (lua_type(L, -2) == LUA_TSTRING)
            {
                const char* key = lua_tostring(L, -2);
                for (const DescriptionField& field : kDescriptionFields)
                    if (std::strcmp(key, field.key) == 0)
                        ReadDescriptionField(L, field, configuration);
            }
            lua_pop(L, 1);
        }
    }
    lua_settop(L, 0);
    if (ResourceFramer* framer = ResourceFramer::Get())
        framer->AddConfiguration(configuration);
    return 0;
}

// Kept for old project scripts: they do nothing and hand back what they were given. One instance
// per name, so that each name has its own function.
template <int N>
int luaReturnArguments(lua_State* L)
{
    return lua_gettop(L);
}

// --- Sets -----------------------------------------------------------------------------------------

int luaResourceSetCreate(lua_State* L)
{
    const Symbol name = GetSymbolFromLua(L, 1);
    if (name.IsEmpty())
    {
        LogScriptError(L, "ResourceSetCreate: a resource set needs a name");
        lua_settop(L, 0);
        return 0;
    }
    if (!ResourcePatchSet::Find(name))
    {
        ResourcePatchSet* set = new ResourcePatchSet();
        set->SetName(name);
        set->SetPriority(IsArgumentGiven(L, 2) ? LuaReadInt(L, 2) : 0);
        uint32_t& flags = set->GetFlags();
        if (ReadBoolOrDefault(L, 3, true))
            flags |= ResourcePatchSet::eFlag_Dynamic;
        if (ReadBoolOrDefault(L, 4, false))
            flags |= ResourcePatchSet::eFlag_Bootable;
        if (ReadBoolOrDefault(L, 5, false))
            flags |= ResourcePatchSet::eFlag_Sticky;
    }
    lua_settop(L, 0);
    return 0;
}

int luaResourceSetChangePriority(lua_State* L)
{
    if (Ptr<ResourcePatchSet> set = FindSetArgument(L, 1))
        set->SetPriority(LuaReadInt(L, 2));
    lua_settop(L, 0);
    return 0;
}

int luaResourceSetMapLocation(lua_State* L)
{
    if (Ptr<ResourcePatchSet> set = FindSetArgument(L, 1))
        set->AddMapping(GetSymbolFromLua(L, 3), GetSymbolFromLua(L, 2));
    lua_settop(L, 0);
    return 0;
}

int luaResourceSetExists(lua_State* L)
{
    const bool exists = FindSetArgument(L, 1) != nullptr;
    lua_settop(L, 0);
    lua_pushboolean(L, exists ? 1 : 0);
    return 1;
}

int luaResourceSetEnabled(lua_State* L)
{
    Ptr<ResourcePatchSet> set = FindSetArgument(L, 1);
    if (!set)
        LogScriptError(L, "ResourceSetEnabled: no resource set %s", SetNameText(L, 1).c_str());
    lua_settop(L, 0);
    lua_pushboolean(L, set && set->IsEnabled() ? 1 : 0);
    return 1;
}

// The three flag queries: the flag, or no result (with a diagnostic) for an unknown set.
int PushSetFlag(lua_State* L, const char* function, uint32_t flag)
{
    Ptr<ResourcePatchSet> set = FindSetArgument(L, 1);
    if (!set)
    {
        LogScriptError(L, "%s: no resource set %s", function, SetNameText(L, 1).c_str());
        lua_settop(L, 0);
        return 0;
    }
    lua_settop(L, 0);
    lua_pushboolean(L, (set->GetFlags() & flag) != 0 ? 1 : 0);
    return 1;
}

int luaResourceSetIsBootable(lua_State* L)
{
    return PushSetFlag(L, "ResourceSetIsBootable", ResourcePatchSet::eFlag_Bootable);
}

int luaResourceSetIsDynamic(lua_State* L)
{
    return PushSetFlag(L, "ResourceSetIsDynamic", ResourcePatchSet::eFlag_Dynamic);
}

int luaResourceSetIsSticky(lua_State* L)
{
    return PushSetFlag(L, "ResourceSetIsSticky", ResourcePatchSet::eFlag_Sticky);
}

int luaResourceSetEnable(lua_State* L)
{
    Ptr<ResourcePatchSet> set = FindSetArgument(L, 1);
    if (set && !set->IsEnabled())
    {
        if (IsArgumentGiven(L, 2))
            set->SetPriority(LuaReadInt(L, 2));
        // Whatever cannot be released stays loaded; the set is enabled regardless.
        set->Enable(true, true);
    }
    lua_settop(L, 0);
    return 0;
}

int luaResourceSetDisable(lua_State* L)
{
    Ptr<ResourcePatchSet> set = FindSetArgument(L, 1);
    if (!set)
    {
        LogScriptError(L, "ResourceSetDisable: no resource set %s", SetNameText(L, 1).c_str());
        lua_settop(L, 0);
        lua_pushnil(L);
        return 1;
    }
    const bool force = LuaReadBool(L, 2);
    lua_settop(L, 0);
    lua_pushboolean(L, set->Disable(force, nullptr) ? 1 : 0);
    return 1;
}

int luaResourceSetResourceExists(lua_State* L)
{
    Ptr<ResourcePatchSet> set = FindSetArgument(L, 1);
    bool exists = true;
    if (!set)
        LogScriptError(L, "ResourceSetResourceExists: no resource set %s", SetNameText(L, 1).c_str());
    else
        exists = !set->GetResourceAddress(GetSymbolFromLua(L, 2)).IsEmpty();
    lua_settop(L, 0);
    lua_pushboolean(L, exists ? 1 : 0);
    return 1;
}

int luaResourceSetResourceGetURL(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
}

int luaResourceSetResourceGetLocationID(lua_State* L)
{
    Ptr<ResourcePatchSet> set = FindSetArgument(L, 1);
    if (!set)
    {
        LogScriptError(L, "ResourceSetResourceGetLocationID: no resource set %s", SetNameText(L, 1).c_str());
        lua_settop(L, 0);
        lua_pushnil(L);
        return 1;
    }
    Ptr<ResourceConcreteLocation> location = set->LocateResource(GetSymbolFromLua(L, 2));
    if (!location)
        LogScriptError(L, "ResourceSetResourceGetLocationID: resource set %s holds no %s", SetNameText(L, 1).c_str(),
                       SetNameText(L, 2).c_str());
    const Symbol name = location ? location->mName : Symbol();
    lua_settop(L, 0);
    if (location)
        PushSymbol(L, name);
    else
        lua_pushnil(L);
    return 1;
}

int luaResourceSetGetAll(lua_State* L)
{
    const int count = lua_gettop(L);
    String text;
    if (count >= 1)
        LuaReadText(L, 1, text);
    const bool dynamicOnly = count >= 2 && LuaReadBool(L, 2);
    const bool bootableOnly = count >= 3 && LuaReadBool(L, 3);
    const bool stickyOnly = count >= 4 && LuaReadBool(L, 4);
    std::vector<Ptr<ResourcePatchSet>> sets;
    if (text.empty())
        ResourcePatchSet::GetAll(sets);
    lua_settop(L, 0);
    lua_createtable(L, static_cast<int>(sets.size()), 0);
    int listed = 0;
    for (const Ptr<ResourcePatchSet>& set : sets)
    {
        const uint32_t flags = set->GetFlags();
        if ((dynamicOnly && (flags & ResourcePatchSet::eFlag_Dynamic) == 0) ||
            (bootableOnly && (flags & ResourcePatchSet::eFlag_Bootable) == 0) ||
            (stickyOnly && (flags & ResourcePatchSet::eFlag_Sticky) == 0))
            continue;
        PushSymbol(L, set->GetName());
        lua_rawseti(L, -2, ++listed);
    }
    return 1;
}

int luaResourceSetDefaultLocation(lua_State* L)
{
    String text;
    LuaReadText(L, 1, text);
    lua_settop(L, 0);
    text.ReplaceBackslashes();
    if (Ptr<ResourceConcreteLocation> location = ResourceLocationFind(Symbol(text.c_str())))
        SetDefaultLocation(location);
    return 0;
}

const ScriptFunctionEntry kResourceSetEntries[] = {
    {"ResourceSetDefaultLocation", &luaResourceSetDefaultLocation},
    {"ResourceSetGetAll", &luaResourceSetGetAll},
    {"ResourceSetResourceGetLocationID", &luaResourceSetResourceGetLocationID},
    {"ResourceSetResourceGetURL", &luaResourceSetResourceGetURL},
    {"ResourceSetResourceExists", &luaResourceSetResourceExists},
    {"ResourceSetDisable", &luaResourceSetDisable},
    {"ResourceSetEnable", &luaResourceSetEnable},
    {"ResourceSetIsSticky", &luaResourceSetIsSticky},
    {"ResourceSetIsDynamic", &luaResourceSetIsDynamic},
    {"ResourceSetIsBootable", &luaResourceSetIsBootable},
    {"ResourceSetEnabled", &luaResourceSetEnabled},
    {"ResourceSetExists", &luaResourceSetExists},
    {"ResourceSetMapLocation", &luaResourceSetMapLocation},
    {"ResourceSetChangePriority", &luaResourceSetChangePriority},
    {"ResourceSetCreate", &luaResourceSetCreate},
    {"ResourceInitializeWritebackCache", &luaReturnArguments<2>},
    {"ResourceInitializeSubprojects", &luaReturnArguments<1>},
    {"ResourceInitializeLegacySubproject", &luaReturnArguments<0>},
    {"RegisterResourceDescriptionWithEngine", &luaRegisterResourceDescriptionWithEngine},
};
} // namespace

extern const ScriptFunctionCategory kResourceSetScriptFunctions = {
    20, nullptr, kResourceSetEntries, sizeof(kResourceSetEntries) / sizeof(kResourceSetEntries[0])};
