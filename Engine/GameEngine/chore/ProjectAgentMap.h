#pragma once

// The project's agent map (the preference "Agent Map") and the name of its older actor mapper (the
// preference "Actor to Agent Map"). Until the acting data are built the project has no agent map:
// the handle is empty and actor names go to the older mapper.

#include "chore/AgentMap.h"
#include "core/text/String.h"
#include "resources/Handle.h"

// The preference key naming the project's ActorAgentMapper resource.
extern const char* const kActorToAgentMapKey;

Handle<AgentMap> GetProjectAgentMap();
// The first entry whose actor equals the name ignoring case gives its agent name; empty when none.
String AgentMapActorToAgent(const AgentMap& map, const String& actor);
