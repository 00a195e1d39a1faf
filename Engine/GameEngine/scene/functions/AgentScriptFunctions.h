#pragma once

// The agents category of script functions, in three units: lifecycle and lookup
// (AgentScriptFunctionsLifecycle.cpp), transforms (AgentScriptFunctionsTransform.cpp) and property
// sets (AgentScriptFunctionsProperties.cpp). The scene layer contributes them with its other script
// functions. Other units of the same category (screen positions, hierarchy) contribute their own.

struct lua_State;
class Agent;
class Node;
class Symbol;

// The node of a named joint of the agent's skeleton; with bExtras, the skeleton instance's extra
// nodes are searched after its joints. Null when the agent has no skeleton or no such joint.
// Skeletons live above the scene layer: their layer installs the lookup, and until then no agent
// has joints.
using AgentJointNodeLookup = Node* (*)(Agent* pAgent, const Symbol& joint, bool bExtras);
void SetAgentJointNodeLookup(AgentJointNodeLookup lookup);
Node* FindAgentJointNode(Agent* pAgent, const Symbol& joint, bool bExtras);

// Each unit's category, contributed and taken back with the scene layer's script functions.
void ContributeAgentLifecycleScriptFunctions();
void RemoveAgentLifecycleScriptFunctions();
void ContributeAgentTransformScriptFunctions();
void RemoveAgentTransformScriptFunctions();
void ContributeAgentPropertyScriptFunctions();
void RemoveAgentPropertyScriptFunctions();
