#pragma once

// The project's agent map (the preference "Agent Map") and the name of its older actor mapper (the
// preference "Actor to Agent Map"). The first handle made loads the map and keeps it resident
// (flagged and locked) for the rest of the engine's life; without the preference the handle is
// empty (noted on the console once per engine life) and actor names go to the older mapper.

#include "chore/AgentMap.h"
#include "core/text/String.h"
#include "resources/Handle.h"

// The preference key naming the project's ActorAgentMapper resource.
extern const char* const kActorToAgentMapKey;
// The preference key naming the project's agent map.
extern const char* const kAgentMapKey;

Handle<AgentMap> GetProjectAgentMap();
// Engine shutdown: the next engine life loads and flags the map again.
void ResetProjectAgentMap();
// The first entry whose actor equals the name ignoring case gives its agent name; empty when none
// (AgentMap::ActorToAgent).
String AgentMapActorToAgent(const AgentMap& map, const String& actor);
