// A record travels to scripts as the script object bound to it where the preferences hold it, so
// the same key gives the same table, and an edit through it is an edit of the preferences' value
// (made in place: no key-change callbacks, nothing saved).

#include "chore/functions/IdleSlotDefaultsScriptFunctions.h"

#include "chore/IdleSlotDefaults.h"
#include "meta/MetaClassDescription.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaValueConversion.h"

#include "lua.hpp"

namespace
{
// Argument 1 as a slot defaults record: a script object bound to one, or to a resource record of
// that type (loaded on demand); an unbound script object gives none silently, anything else is
// reported.
IdleSlotDefaults* IdleSlotDefaultsArgument(lua_State* L)
{
    Ptr<ScriptObject> object = GetScriptObjectFromLua(L, 1, false);
    if (!object)
        return nullptr;
    return static_cast<IdleSlotDefaults*>(object->GetTypedObject(L, GetMetaClassDescription<IdleSlotDefaults>()));
}

String IdleWordArgument(lua_State* L, int index)
{
    String word;
    LuaReadText(L, index, word);
    return word;
}

// Arguments 1 and 2 of the transition setters: the transition of the record that the word names.
IdleTransitionSettings* IdleTransitionArgument(lua_State* L)
{
    IdleSlotDefaults* defaults = IdleSlotDefaultsArgument(L);
    return defaults != nullptr ? defaults->FindTransition(IdleWordArgument(L, 2).c_str()) : nullptr;
}

int luaIdleSetSlotDefaultsTransitionTime(lua_State* L)
{
    IdleTransitionSettings* transition = IdleTransitionArgument(L);
    const float seconds = LuaReadNumber(L, 3);
    lua_settop(L, 0);
    if (transition != nullptr)
        transition->mTransitionTime = seconds;
    return 0;
}

int luaIdleSetSlotDefaultsTransitionStyle(lua_State* L)
{
    IdleTransitionSettings* transition = IdleTransitionArgument(L);
    const int32_t style = IdleTransitionStyleFromWord(IdleWordArgument(L, 3).c_str());
    lua_settop(L, 0);
    if (transition != nullptr && style != 0)
        transition->mTransitionStyle = style;
    return 0;
}

int luaIdleSetSlotDefaultsFriendlyName(lua_State* L)
{
    IdleSlotDefaults* defaults = IdleSlotDefaultsArgument(L);
    const Symbol name(IdleWordArgument(L, 2));
    lua_settop(L, 0);
    if (defaults != nullptr)
        defaults->mSlotFriendlyName = name;
    return 0;
}

int luaIdleSetSlotDefaultsBasePriority(lua_State* L)
{
    IdleSlotDefaults* defaults = IdleSlotDefaultsArgument(L);
    const int32_t priority = LuaReadInt(L, 2);
    lua_settop(L, 0);
    if (defaults != nullptr)
        defaults->mBasePriority = priority;
    return 0;
}

int luaIdleGetSlotDefaults(lua_State* L)
{
    const Symbol key(IdleWordArgument(L, 1));
    lua_settop(L, 0);
    IdleSlotDefaults* defaults = FindIdleSlotDefaults(key);
    if (defaults == nullptr)
        lua_pushnil(L);
    else
        ToLua(L, defaults, GetMetaClassDescription<IdleSlotDefaults>());
    return 1;
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kIdleSlotDefaultsScriptFunctionEntries[] = {
    {"IdleSetSlotDefaultsTransitionTime", &luaIdleSetSlotDefaultsTransitionTime},
    {"IdleSetSlotDefaultsTransitionStyle", &luaIdleSetSlotDefaultsTransitionStyle},
    {"IdleSetSlotDefaultsFriendlyName", &luaIdleSetSlotDefaultsFriendlyName},
    {"IdleSetSlotDefaultsBasePriority", &luaIdleSetSlotDefaultsBasePriority},
    {"IdleGetSlotDefaults", &luaIdleGetSlotDefaults},
};

const ScriptFunctionCategory kIdleSlotDefaultsScriptFunctions = {
    49, nullptr, kIdleSlotDefaultsScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kIdleSlotDefaultsScriptFunctionEntries) /
                         sizeof(kIdleSlotDefaultsScriptFunctionEntries[0]))};
} // namespace

bool ContributeIdleSlotDefaultsScriptFunctions()
{
    return AddScriptFunctionContribution(kIdleSlotDefaultsScriptFunctions);
}

void RemoveIdleSlotDefaultsScriptFunctions()
{
    RemoveScriptFunctionContribution(kIdleSlotDefaultsScriptFunctions);
}
