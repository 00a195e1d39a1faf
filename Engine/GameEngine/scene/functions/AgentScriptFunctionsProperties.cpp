// An agent's property sets from scripts: the sets themselves as the script objects of their
// records, and single-key reads, tests and writes on the agent's main set, which sees through the
// transient, runtime, scene and class sets behind it. Keys are looked up through parents; writes land
// locally (the main set hands new keys on to the runtime set).

#include "scene/functions/AgentScriptFunctions.h"

#include "containers/Set.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"
#include "scene/agent/Agent.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptError.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaPropertyValues.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

namespace
{
// Parents of scene properties that are no class sets.
constexpr uint32_t kAgentScriptNotClassSetFlags =
    PropertySet::ePropFlag_Excluded | PropertySet::ePropFlag_ParentNotStored;

using PropertySetHandles = Set<Handle<PropertySet>, std::less<Handle<PropertySet>>>;

// The agent's scene set: the parent of its runtime set that comes first by resource name.
Handle<PropertySet> AgentScenePropsHandle(Agent* pAgent)
{
    Handle<PropertySet> first;
    PropertySet* runtime = pAgent ? pAgent->GetRuntimeProps() : nullptr;
    if (!runtime)
        return first;
    for (const PropertySet::ParentInfo& parent : runtime->GetParentList())
        if (first.IsEmpty() || parent.mhParent < first)
            first = parent.mhParent;
    return first;
}

// The class sets: the scene set's parents that are not marked as something else, by resource name.
PropertySetHandles AgentClassPropsHandles(Agent* pAgent)
{
    PropertySetHandles sets;
    PropertySet* sceneProps = AgentScenePropsHandle(pAgent).GetObject();
    if (!sceneProps)
        return sets;
    for (const PropertySet::ParentInfo& parent : sceneProps->GetParentList())
    {
        PropertySet* set = parent.mhParent.GetObject();
        if (set && set->mPropertyFlags.Test(kAgentScriptNotClassSetFlags))
            continue;
        sets.insert(parent.mhParent);
    }
    return sets;
}

Handle<PropertySet> AgentMainPropsHandle(Agent* pAgent)
{
    return pAgent ? Handle<PropertySet>(pAgent->mhAgentProps) : Handle<PropertySet>();
}

Handle<PropertySet> AgentTransientPropsHandle(Agent* pAgent)
{
    Handle<PropertySet> handle;
    if (pAgent)
        pAgent->GetTransientPropsHandle(handle);
    return handle;
}

Handle<PropertySet> AgentRuntimePropsHandle(Agent* pAgent)
{
    return pAgent ? Handle<PropertySet>(pAgent->mhRuntimeProps) : Handle<PropertySet>();
}

using AgentSetGetter = Handle<PropertySet> (*)(Agent* pAgent);

// One of the agent's sets, or nil without an agent.
int AgentGetSetCommon(lua_State* L, AgentSetGetter getter)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    if (agent)
        PushHandle(L, getter(agent));
    else
        lua_pushnil(L);
    return 1;
}

int luaAgentGetProperties(lua_State* L)
{
    return AgentGetSetCommon(L, &AgentMainPropsHandle);
}

int luaAgentGetTransientProperties(lua_State* L)
{
    return AgentGetSetCommon(L, &AgentTransientPropsHandle);
}

int luaAgentGetRuntimeProperties(lua_State* L)
{
    return AgentGetSetCommon(L, &AgentRuntimePropsHandle);
}

int luaAgentGetSceneProperties(lua_State* L)
{
    return AgentGetSetCommon(L, &AgentScenePropsHandle);
}

// Every class set as a result of its own, the last by name first; none at all when there are none.
int luaAgentGetClassProperties(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    if (!agent)
    {
        lua_pushnil(L);
        return 1;
    }
    const PropertySetHandles sets = AgentClassPropsHandles(agent);
    if (!lua_checkstack(L, static_cast<int>(sets.size())))
        return 0;
    for (auto it = sets.rbegin(); it != sets.rend(); ++it)
        PushHandle(L, *it);
    return static_cast<int>(sets.size());
}

int luaAgentGetProperty(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Symbol key = GetSymbolFromLua(L, 2);
    const bool bWarn = lua_isnoneornil(L, 3) || LuaReadBool(L, 3);
    lua_settop(L, 0);
    if (agent)
        PushPropertyValue(L, AgentMainPropsHandle(agent), key, bWarn);
    else
        lua_pushnil(L);
    return 1;
}

int luaAgentHasProperty(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Symbol key = GetSymbolFromLua(L, 2);
    lua_settop(L, 0);
    PropertySet* props = agent ? agent->GetAgentProps() : nullptr;
    lua_pushboolean(L, props && props->ExistKey(key, true));
    return 1;
}

// The value is read from its slot before the stack is cleared.
int AgentSetPropertyCommon(lua_State* L, AgentSetGetter getter)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Symbol key = GetSymbolFromLua(L, 2);
    if (agent)
        SetPropertyValueFromLua(L, getter(agent), key, 3);
    lua_settop(L, 0);
    return 0;
}

int luaAgentSetProperty(lua_State* L)
{
    return AgentSetPropertyCommon(L, &AgentMainPropsHandle);
}

int luaAgentSetSceneProperty(lua_State* L)
{
    return AgentSetPropertyCommon(L, &AgentScenePropsHandle);
}

// The key set of the import and remove functions: the third argument when exactly three are given,
// else the fallback.
Handle<PropertySet> KeySetArgument(lua_State* L, const Handle<PropertySet>& fallback)
{
    if (lua_gettop(L) != 3)
        return fallback;
    Handle<PropertySet> keys;
    GetHandleFromLua(keys, L, 3);
    return keys;
}

// The stored value of the key in the set or its parents, or null (a key without a value is none).
const PropertyValue* HeldValue(PropertySet& set, const Symbol& key)
{
    PropertySet::KeyInfo* info = set.FindKeyInfo(key, PropertySet::eFind_WithParents);
    return info && !info->mValue.IsEmpty() ? &info->mValue : nullptr;
}

// The checks shared by removing and importing the values of R for the keys of Q: the key set should
// be R or one of its ancestors (reported, not refused); R must not be the agent's own main set.
bool CheckValueSets(lua_State* L, Agent* pAgent, const Handle<PropertySet>& hValues, const Handle<PropertySet>& hKeys)
{
    PropertySet* values = hValues.GetObject();
    if (values != hKeys.GetObject() && !values->IsMyParent(hKeys, true))
        LogScriptError(L, "agent %s: the key set is neither the value set nor one of its parents",
                       pAgent->GetName().c_str());
    if (values == pAgent->GetAgentProps())
    {
        LogScriptError(L, "agent %s: its own property set cannot be the value set", pAgent->GetName().c_str());
        return false;
    }
    return true;
}

// For every key of Q (and its parents) that R holds a value for: removes the agent's local key, or
// stores a copy of R's value in it.
int AgentValueSetCommon(lua_State* L, bool bImport)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Handle<PropertySet> hValues;
    GetHandleFromLua(hValues, L, 2);
    const Handle<PropertySet> hKeys = KeySetArgument(L, hValues);
    lua_settop(L, 0);
    PropertySet* main = agent ? agent->GetAgentProps() : nullptr;
    PropertySet* values = hValues.GetObject();
    PropertySet* keys = hKeys.GetObject();
    if (!main || !values || !keys || !CheckValueSets(L, agent, hValues, hKeys))
        return 0;
    Set<Symbol> names;
    keys->GetKeys(names, true);
    for (const Symbol& key : names)
    {
        const PropertyValue* value = HeldValue(*values, key);
        if (!value)
            continue;
        if (bImport)
            main->SetKeyValueIfAbsent(key, value->GetValuePtr(), value->GetType(), true);
        else
            main->RemoveKey(key);
    }
    return 0;
}

int luaAgentRemovePropertyKeyValues(lua_State* L)
{
    return AgentValueSetCommon(L, false);
}

int luaAgentImportPropertyKeyValues(lua_State* L)
{
    return AgentValueSetCommon(L, true);
}

int luaAgentImportAgentPropertyKeyValues(lua_State* L)
{
    Agent* target = GetAgentFromLua(L, 1);
    Agent* source = GetAgentFromLua(L, 2);
    const Handle<PropertySet> hKeys = KeySetArgument(L, AgentMainPropsHandle(source));
    lua_settop(L, 0);
    PropertySet* to = target ? target->GetAgentProps() : nullptr;
    PropertySet* from = source ? source->GetAgentProps() : nullptr;
    PropertySet* keys = hKeys.GetObject();
    if (!to || !from || !keys)
        return 0;
    Set<Symbol> names;
    keys->GetKeys(names, true);
    for (const Symbol& key : names)
        if (const PropertyValue* value = HeldValue(*from, key))
            to->SetKeyValueIfAbsent(key, value->GetValuePtr(), value->GetType(), true);
    return 0;
}

int luaAgentIsParentProperty(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Handle<PropertySet> hSet;
    GetHandleFromLua(hSet, L, 2);
    lua_settop(L, 0);
    PropertySet* main = agent ? agent->GetAgentProps() : nullptr;
    PropertySet* set = hSet.GetObject();
    lua_pushboolean(L, main && set && (set == main || main->IsMyParent(hSet, true)));
    return 1;
}

// In the order of the interface's list of the agents category.
const ScriptFunctionEntry kAgentPropertyScriptFunctionEntries[] = {
    {"AgentIsParentProperty", &luaAgentIsParentProperty},
    {"AgentImportAgentPropertyKeyValues", &luaAgentImportAgentPropertyKeyValues},
    {"AgentImportPropertyKeyValues", &luaAgentImportPropertyKeyValues},
    {"AgentRemovePropertyKeyValues", &luaAgentRemovePropertyKeyValues},
    {"AgentSetSceneProperty", &luaAgentSetSceneProperty},
    {"AgentSetProperty", &luaAgentSetProperty},
    {"AgentHasProperty", &luaAgentHasProperty},
    {"AgentGetProperty", &luaAgentGetProperty},
    {"AgentGetClassProperties", &luaAgentGetClassProperties},
    {"AgentGetSceneProperties", &luaAgentGetSceneProperties},
    {"AgentGetRuntimeProperties", &luaAgentGetRuntimeProperties},
    {"AgentGetTransientProperties", &luaAgentGetTransientProperties},
    {"AgentGetProperties", &luaAgentGetProperties},
};

const ScriptFunctionCategory kAgentPropertyScriptFunctions = {
    3, nullptr, kAgentPropertyScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kAgentPropertyScriptFunctionEntries) / sizeof(kAgentPropertyScriptFunctionEntries[0]))};
} // namespace

void ContributeAgentPropertyScriptFunctions()
{
    AddScriptFunctionContribution(kAgentPropertyScriptFunctions);
}

void RemoveAgentPropertyScriptFunctions()
{
    RemoveScriptFunctionContribution(kAgentPropertyScriptFunctions);
}
