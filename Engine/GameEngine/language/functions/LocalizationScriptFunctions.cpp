// The localisation script functions: the installed languages, their display texts and the enabled
// localisations. The functions that would change localisations do nothing.

#include "containers/Set.h"
#include "language/Localization.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

bool ContributeLocalizationScriptFunctions();
void RemoveLocalizationScriptFunctions();

namespace
{
const Symbol kOpenLocalizationsKey("Open Localizations");

int luaLocalizationClearAll(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int luaLocalizationSetEnabled(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int luaLocalizationGetEnabled(lua_State* L)
{
    String name;
    LuaReadText(L, 1, name);
    lua_settop(L, 0);
    name.ToLower();
    Handle<PropertySet> prefsHandle = GetGlobalPrefs();
    PropertySet* prefs = prefsHandle.GetObject();
    const Set<String>* open = prefs != nullptr ? prefs->GetKeyValue<Set<String>>(kOpenLocalizationsKey) : nullptr;
    lua_pushboolean(L, open != nullptr && open->count(name) != 0);
    return 1;
}

int luaLocalizationGetAll(lua_State* L)
{
    lua_settop(L, 0);
    lua_newtable(L);
    return 1;
}

int luaLocalizationGetDisplayText(lua_State* L)
{
    const Symbol language = GetSymbolFromLua(L, 1);
    lua_settop(L, 0);
    if (const Localization::Language* entry = Localization::FindLanguage(language))
        lua_pushstring(L, entry->mDisplayText.c_str());
    else
        lua_pushnil(L);
    return 1;
}

int luaLocalizationGetAllInstalledLanguages(lua_State* L)
{
    lua_settop(L, 0);
    lua_newtable(L);
    Set<Symbol> installed;
    GetInstalledLanguages(installed);
    int key = 1;
    for (const Symbol& language : installed)
    {
        lua_pushnumber(L, static_cast<lua_Number>(key++));
        PushSymbol(L, language);
        lua_settable(L, -3);
    }
    return 1;
}

// In the order of the interface's list of the localisation category.
const ScriptFunctionEntry kLocalizationScriptFunctionEntries[] = {
    {"LocalizationClearAll", &luaLocalizationClearAll},
    {"LocalizationSetEnabled", &luaLocalizationSetEnabled},
    {"LocalizationGetEnabled", &luaLocalizationGetEnabled},
    {"LocalizationGetAll", &luaLocalizationGetAll},
    {"LocalizationGetDisplayText", &luaLocalizationGetDisplayText},
    {"LocalizationGetAllInstalledLanguages", &luaLocalizationGetAllInstalledLanguages},
};

const ScriptFunctionCategory kLocalizationScriptFunctions = {
    45, nullptr, kLocalizationScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kLocalizationScriptFunctionEntries) / sizeof(kLocalizationScriptFunctionEntries[0]))};
} // namespace

bool ContributeLocalizationScriptFunctions()
{
    AddScriptFunctionContribution(kLocalizationScriptFunctions);
    return true;
}

void RemoveLocalizationScriptFunctions()
{
    RemoveScriptFunctionContribution(kLocalizationScriptFunctions);
}
