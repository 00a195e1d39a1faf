// The runtime property sets from scripts: a set asked for by name (made when missing), and the reset
// of every runtime set that a new game, a load or a reset does.

#include "scene/functions/SceneScriptFunctions.h"

#include "lua.hpp"
#include "scene/RuntimePropertySets.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

namespace
{
// The runtime set of the name, or nil when its object cannot be had.
int luaSaveLoadGetRuntimeProperties(lua_State* L)
{
    String name;
    LuaReadText(L, 1, name);
    lua_settop(L, 0);
    const Handle<PropertySet> hSet = GetOrCreateCachePropertySet(Symbol(name));
    if (!hSet.GetObject())
    {
        lua_pushnil(L);
        return 1;
    }
    PushHandle(L, hSet);
    return 1;
}

int luaSaveLoadClearRuntimeProperties(lua_State* L)
{
    lua_settop(L, 0);
    ClearRuntimePropertySets(false);
    return 0;
}

// In the order of the interface's list of the save and load category.
const ScriptFunctionEntry kSaveLoadScriptFunctionEntries[] = {
    {"SaveLoadGetRuntimeProperties", &luaSaveLoadGetRuntimeProperties},
    {"SaveLoadClearRuntimeProperties", &luaSaveLoadClearRuntimeProperties},
};

const ScriptFunctionCategory kSaveLoadScriptFunctions = {
    46, nullptr, kSaveLoadScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kSaveLoadScriptFunctionEntries) / sizeof(kSaveLoadScriptFunctionEntries[0]))};
} // namespace

void ContributeSaveLoadScriptFunctions()
{
    AddScriptFunctionContribution(kSaveLoadScriptFunctions);
}

void RemoveSaveLoadScriptFunctions()
{
    RemoveScriptFunctionContribution(kSaveLoadScriptFunctions);
}
