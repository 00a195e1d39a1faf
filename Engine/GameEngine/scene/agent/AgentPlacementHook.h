#pragma once

// Told when an agent's location info gives its root node a new transform (Agent::
// OnLocationInfoChanged), after the node took it: the walking layer's mover then starts its
// accumulated placement from there, so what the mover reports is where the agent was put. Filled by
// the walking layer while it runs; empty: nothing.

class Agent;

using AgentPlacedHook = void (*)(Agent* agent);
void SetAgentPlacedHook(AgentPlacedHook hook);
void CallAgentPlacedHook(Agent* agent);
