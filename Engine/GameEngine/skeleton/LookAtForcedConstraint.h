#pragma once

// Forcing a look-at's constraint window from scripts: the agent's part of the chore that the
// agent's animation manager plays under a controller name mixes look-at values under a value name;
// each of their look-ats takes the forced constraint index. Main thread only.

#include <cstdint>

class Agent;
class Symbol;

// How many look-ats took the index; 0 when any step finds nothing (no agent, no such controller or
// chore, no part for the agent, no mixer of that name).
int32_t ForceLookAtConstraint(Agent* pAgent, const Symbol& controllerName, const Symbol& valueName, int32_t index);
