#pragma once

// The agents category of script functions, in three units: lifecycle and lookup
// (AgentScriptFunctionsLifecycle.cpp), transforms (AgentScriptFunctionsTransform.cpp) and property
// sets (AgentScriptFunctionsProperties.cpp). The scene layer contributes them with its other script
// functions. Other units of the same category (screen positions, hierarchy) contribute their own.

struct lua_State;
class Agent;

// Pushes the agent's script object, or nil for no agent (or when none can be made).
void PushAgentResult(lua_State* L, Agent* pAgent);

// Each unit's category, contributed and taken back with the scene layer's script functions.
void ContributeAgentLifecycleScriptFunctions();
void RemoveAgentLifecycleScriptFunctions();
