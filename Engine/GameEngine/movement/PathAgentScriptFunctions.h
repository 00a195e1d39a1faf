#pragma once

// The path-agent script functions (category 36): walking an agent to a position (and waiting for
// it), waiting for the current walk, turning an agent toward a position, another agent or the
// camera about its own up axis, matching another agent's placement, stopping, the speed scale, the
// maximum path length, the position from which an agent is used, the agent's walk boxes, and
// questions about the walk under way (pathing, reaching the destination, blocked, distance left, a
// point along the path). They work through the agent's PathMover, which each makes when the agent
// has none. Without an agent they give their neutral results and never wait.

bool ContributePathAgentScriptFunctions();
void RemovePathAgentScriptFunctions();

// The walking layer's row of path agents: the descriptions of PathMover and PathTo; at its start the
// path-to module's set-up step and the functions above, removed again at its stop.
void RegisterPathAgentTypes();
bool StartPathAgents();
void StopPathAgents();
