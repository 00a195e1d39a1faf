// Attaching agents to each other from scripts, and walking the node hierarchy for parents, children
// and ancestors. An attachment is written into the agent's runtime "Scene: Location Info" and moves
// the node through that key's callback. Nodes of an agent's own (its joints and extra nodes) are
// walked through; a node that belongs to no agent ends every walk. Without a skeleton, a node name
// is looked up in the parent agent's own node tree only.

#include "scene/functions/AgentHierarchyScriptFunctions.h"

#include "scene/SceneScriptHooks.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

#include <vector>

namespace
{
// The keep-world-transform argument: true unless given as a false value.
bool KeepWorldArgument(lua_State* L, int index)
{
    return lua_isnoneornil(L, index) || LuaReadBool(L, index);
}

Node* ParentNodeOf(const Agent* pAgent)
{
    const Node* root = pAgent ? pAgent->GetNode() : nullptr;
    return root ? root->mpParent : nullptr;
}

// The agent owning the first child of the root node that another agent owns, or null.
Agent* FirstChildAgent(Agent* pAgent)
{
    for (Node* child = pAgent->GetNode()->mpFirstChild; child; child = child->mpNextSibling)
    {
        Agent* owner = child->GetAgent();
        if (owner && owner != pAgent)
            return owner;
    }
    return nullptr;
}

void PushAgentList(lua_State* L, const std::vector<Agent*>& agents)
{
    lua_createtable(L, static_cast<int>(agents.size()), 0);
    int index = 0;
    for (Agent* agent : agents)
        if (PushAgentScriptObject(L, agent))
            lua_rawseti(L, -2, ++index);
}

int luaAgentGetAttachments(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    if (!agent || !agent->GetNode())
    {
        lua_pushnil(L);
        return 1;
    }
    // Breadth first: nodes of the agent itself are walked through, another agent's node ends its
    // branch with that agent, a node of no agent ends it with nothing.
    std::vector<Node*> work{agent->GetNode()};
    std::vector<Agent*> attached;
    for (size_t i = 0; i < work.size(); ++i)
    {
        Agent* owner = work[i]->GetAgent();
        if (owner == agent)
        {
            for (Node* child = work[i]->mpFirstChild; child; child = child->mpNextSibling)
                work.push_back(child);
        }
        else if (owner)
        {
            attached.push_back(owner);
        }
    }
    PushAgentList(L, attached);
    return 1;
}

int luaAgentGetChildren(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    if (!agent || !agent->GetNode())
    {
        lua_pushnil(L);
        return 1;
    }
    std::vector<Agent*> children;
    for (Node* child = agent->GetNode()->mpFirstChild; child; child = child->mpNextSibling)
    {
        Agent* owner = child->GetAgent();
        if (owner && owner != agent)
            children.push_back(owner);
    }
    PushAgentList(L, children);
    return 1;
}

int luaAgentGetChild(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    Agent* child = agent && agent->GetNode() ? FirstChildAgent(agent) : nullptr;
    if (!PushAgentScriptObject(L, child))
        lua_pushnil(L);
    return 1;
}

int luaAgentHasChild(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    if (!agent || !agent->GetNode())
        lua_pushnil(L);
    else
        lua_pushboolean(L, FirstChildAgent(agent) != nullptr);
    return 1;
}

int luaAgentGetParentNode(lua_State* L)
{
    const Node* parent = ParentNodeOf(GetAgentFromLua(L, 1));
    lua_settop(L, 0);
    if (parent)
        PushSymbol(L, parent->mName);
    else
        lua_pushnil(L);
    return 1;
}

// No parent node gives nil; a parent node that belongs to no agent gives no value at all.
int luaAgentGetParent(lua_State* L)
{
    const Node* parent = ParentNodeOf(GetAgentFromLua(L, 1));
    lua_settop(L, 0);
    if (!parent)
    {
        lua_pushnil(L);
        return 1;
    }
    return PushAgentScriptObject(L, parent->GetAgent()) ? 1 : 0;
}

int luaAgentIsAncestor(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Agent* ancestor = GetAgentFromLua(L, 2);
    lua_settop(L, 0);
    if (!agent || !ancestor)
    {
        lua_pushnil(L);
        return 1;
    }
    bool found = false;
    for (Node* node = ParentNodeOf(agent); node;)
    {
        Agent* owner = node->GetAgent();
        if (!owner || owner == ancestor)
        {
            found = owner != nullptr;
            break;
        }
        node = ParentNodeOf(owner);
    }
    lua_pushboolean(L, found);
    return 1;
}

int luaAgentDetach(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const bool keepWorld = KeepWorldArgument(L, 2);
    lua_settop(L, 0);
    if (agent && agent->GetNode())
        agent->Detach(keepWorld);
    return 0;
}

int luaAgentAttachToNode(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Agent* parent = GetAgentFromLua(L, 2);
    // A name of the wrong kind is reported by the reader and matches no node.
    const bool nameUsable = LuaIsString(L, 3) || IsLuaSymbol(L, 3);
    const Symbol nodeName = GetSymbolFromLua(L, 3);
    const bool keepWorld = KeepWorldArgument(L, 4);
    lua_settop(L, 0);
    if (!agent || !agent->GetNode() || !parent || !nameUsable)
        return 0;
    if (Node* node = parent->FindNodeAttachment(nodeName))
        agent->AttachToNode(node, keepWorld);
    return 0;
}

int luaAgentAttach(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Agent* parent = GetAgentFromLua(L, 2);
    const bool keepWorld = KeepWorldArgument(L, 3);
    lua_settop(L, 0);
    if (agent && agent->GetNode() && parent && parent->GetNode())
        agent->AttachToNode(parent->GetNode(), keepWorld);
    return 0;
}

// The hierarchy functions of the agents category, in the interface's list order.
const ScriptFunctionEntry kAgentHierarchyEntries[] = {
    {"AgentGetAttachments", &luaAgentGetAttachments},
    {"AgentGetChildren", &luaAgentGetChildren},
    {"AgentGetChild", &luaAgentGetChild},
    {"AgentHasChild", &luaAgentHasChild},
    {"AgentGetParentNode", &luaAgentGetParentNode},
    {"AgentGetParent", &luaAgentGetParent},
    {"AgentIsAncestor", &luaAgentIsAncestor},
    {"AgentDetach", &luaAgentDetach},
    {"AgentAttachToNode", &luaAgentAttachToNode},
    {"AgentAttach", &luaAgentAttach},
};

const ScriptFunctionCategory kAgentHierarchyScriptFunctions = {
    3, nullptr, kAgentHierarchyEntries,
    static_cast<int32_t>(sizeof(kAgentHierarchyEntries) / sizeof(kAgentHierarchyEntries[0]))};
} // namespace

void ContributeAgentHierarchyScriptFunctions()
{
    AddScriptFunctionContribution(kAgentHierarchyScriptFunctions);
}

void RemoveAgentHierarchyScriptFunctions()
{
    RemoveScriptFunctionContribution(kAgentHierarchyScriptFunctions);
}
