// Game logic and rules from scripts. A rule set is named like a property set (a name, to which
// "rules" is added when it has no extension, a Symbol, or a resource's script object) and is used
// only when it can be had, loaded now when needed. A function that gets no rule set or no rule does
// nothing and gives no value; RuleTestCondition then answers true. Conditions on dialog nodes (items
// named by a GUID) read an execution count of 0 until dialogs run, as the logic groups do.

#include "scene/functions/RulesScriptFunctions.h"

#include "resources/Handle.h"
#include "resources/HandleObjectInfo.h"
#include "scene/agent/Agent.h"
#include "scene/functions/AgentScriptArguments.h"
#include "scene/logic/GameLogic.h"
#include "scene/logic/Rules.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

Rule* GetRuleFromLua(lua_State* L, int index)
{
    Ptr<ScriptObject> object = GetScriptObjectFromLua(L, index, false);
    if (!object)
        return nullptr;
    void* bound = object->GetObject();
    MetaClassDescription* type = object->GetType();
    if (type == GetMetaClassDescription<HandleObjectInfo>() && bound &&
        static_cast<HandleObjectInfo*>(bound)->GetType() == GetMetaClassDescription<Rule>())
        return static_cast<Rule*>(static_cast<HandleObjectInfo*>(bound)->GetHandleObjectPointer());
    if (type == GetMetaClassDescription<Rule>())
        return static_cast<Rule*>(bound);
    if (type != nullptr)
        LogScriptError(L, "expected a rule, got a %s", object->GetTypeName().c_str());
    return nullptr;
}

namespace
{
// The rule set of argument 1 when it can be had, else null.
Rules* RulesArgument(lua_State* L, Handle<Rules>& handle)
{
    GetHandleFromLua(handle, L, 1);
    return handle.GetObject();
}

int luaGameLogicSet(lua_State* L)
{
    Handle<PropertySet> handle;
    GetHandleFromLua(handle, L, 1);
    lua_settop(L, 0);
    GameLogic::Set(handle);
    return 0;
}

int luaGameLogicSetAgent(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    GameLogic::SetAgent(agent);
    return 0;
}

int luaGameLogicGet(lua_State* L)
{
    lua_settop(L, 0);
    const Handle<PropertySet> handle = GetGameLogicProps();
    if (handle.GetObject())
        PushHandle(L, handle);
    else
        lua_pushnil(L);
    return 1;
}

int luaGameLogicClear(lua_State* L)
{
    lua_settop(L, 0);
    GameLogic::Clear();
    return 0;
}

// A text argument; empty for anything else.
String RulesTextArgument(lua_State* L, int index)
{
    String text;
    LuaReadText(L, index, text);
    return text;
}

int luaGameLogicSetChangedCallback(lua_State* L)
{
    const String name = RulesTextArgument(L, 1);
    lua_settop(L, 0);
    GameLogic::SetChangedCallback(name);
    return 0;
}

// The game edits no rules and filters no agents: the texts are read and dropped.
int luaRulesEdit(lua_State* L)
{
    RulesTextArgument(L, 1);
    lua_settop(L, 0);
    return 0;
}

int luaRulesAddAgentSelectionFilter(lua_State* L)
{
    RulesTextArgument(L, 1);
    RulesTextArgument(L, 2);
    lua_settop(L, 0);
    return 0;
}

int luaRulesSetActive(lua_State* L)
{
    Handle<Rules> handle;
    Rules* rules = RulesArgument(L, handle);
    const bool active = lua_toboolean(L, 2) != 0;
    lua_settop(L, 0);
    if (rules)
        rules->SetActive(active);
    return 0;
}

int luaRulesExecute(lua_State* L)
{
    Handle<Rules> handle;
    Rules* rules = RulesArgument(L, handle);
    lua_settop(L, 0);
    if (rules)
        rules->Execute();
    return 0;
}

int luaRuleExecute(lua_State* L)
{
    Rule* rule = GetRuleFromLua(L, 1);
    lua_settop(L, 0);
    if (!rule)
        return 0;
    if (rule->Evaluate())
        rule->PerformActions();
    else
        rule->PerformElseActions();
    return 0;
}

int luaRuleTestCondition(lua_State* L)
{
    Rule* rule = GetRuleFromLua(L, 1);
    lua_settop(L, 0);
    lua_pushboolean(L, rule ? rule->Evaluate() : true);
    return 1;
}

int luaRulePerformActions(lua_State* L)
{
    Rule* rule = GetRuleFromLua(L, 1);
    lua_settop(L, 0);
    if (rule)
        rule->PerformActions();
    return 0;
}

// In the order of the interface's lists of the two categories.
const ScriptFunctionEntry kGameLogicScriptFunctionEntries[] = {
    {"GameLogicSetChangedCallback", &luaGameLogicSetChangedCallback},
    {"GameLogicClear", &luaGameLogicClear},
    {"GameLogicGet", &luaGameLogicGet},
    {"GameLogicSetAgent", &luaGameLogicSetAgent},
    {"GameLogicSet", &luaGameLogicSet},
};

const ScriptFunctionEntry kRulesScriptFunctionEntries[] = {
    {"RulesAddAgentSelectionFilter", &luaRulesAddAgentSelectionFilter},
    {"RulesEdit", &luaRulesEdit},
    {"RulePerformActions", &luaRulePerformActions},
    {"RuleTestCondition", &luaRuleTestCondition},
    {"RuleExecute", &luaRuleExecute},
    {"RulesExecute", &luaRulesExecute},
    {"RulesSetActive", &luaRulesSetActive},
};

const ScriptFunctionCategory kGameLogicScriptFunctions = {
    34, nullptr, kGameLogicScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kGameLogicScriptFunctionEntries) / sizeof(kGameLogicScriptFunctionEntries[0]))};
const ScriptFunctionCategory kRulesScriptFunctions = {
    35, nullptr, kRulesScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kRulesScriptFunctionEntries) / sizeof(kRulesScriptFunctionEntries[0]))};
} // namespace

void ContributeRulesScriptFunctions()
{
    AddScriptFunctionContribution(kGameLogicScriptFunctions);
    AddScriptFunctionContribution(kRulesScriptFunctions);
}

void RemoveRulesScriptFunctions()
{
    RemoveScriptFunctionContribution(kRulesScriptFunctions);
    RemoveScriptFunctionContribution(kGameLogicScriptFunctions);
}
