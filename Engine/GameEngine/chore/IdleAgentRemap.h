#pragma once

// The agent names a chore idle plays under on an agent: the chore's agents "default", "Default" and
// "DEFAULT" become the agent (an empty map without an agent); the walk-aware form takes the agent's
// walk animator's own idle agent map instead when it has one.

#include "containers/Map.h"
#include "core/text/String.h"

class Agent;

Map<String, String> DefaultIdleAgentRemap(const Agent* pAgent);
Map<String, String> WalkAwareIdleAgentRemap(Agent* pAgent);
