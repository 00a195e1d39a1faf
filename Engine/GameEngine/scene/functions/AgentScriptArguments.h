#pragma once

// How a script names an agent: every script function of the scene layer that takes an agent
// argument reads it here, so they all accept the same forms; agent results are pushed here too.

struct lua_State;
class Agent;

// An agent argument: its name as text (or number) or Symbol, or an agent's script object. Null
// for anything else and for a name no agent answers to.
Agent* GetAgentFromLua(lua_State* L, int index);

// An agent result: the agent's script object, or nil without an agent (or a script object).
void PushAgentToLua(lua_State* L, Agent* pAgent);
