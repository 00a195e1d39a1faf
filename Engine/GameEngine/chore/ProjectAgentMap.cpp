#include "chore/ProjectAgentMap.h"

const char* const kActorToAgentMapKey = "Actor to Agent Map";

Handle<AgentMap> GetProjectAgentMap()
{
    return Handle<AgentMap>();
}

String AgentMapActorToAgent(const AgentMap& map, const String& actor)
{
    for (const auto& [name, entry] : map.maAgents)
    {
        if (entry.mzActor.EqualsNoCase(actor))
            return entry.mzName;
    }
    return String();
}
