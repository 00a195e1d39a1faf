#pragma once

// AgentMap (resource extension "amap"): the project's table of agents by name, read by the acting
// system. Each entry names the agent's actor and the models, style guides and style idles it uses.

#include "containers/Map.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

class AgentMap
{
public:
    struct AgentMapEntry
    {
        String mzName;
        String mzActor;
        Set<String> mazModels;
        Set<String> mazGuides;
        Set<String> mazStyleIdles;
    };

    Map<String, AgentMapEntry> maAgents;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<AgentMap>)
{
    return "AgentMap";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<AgentMap::AgentMapEntry>)
{
    return "AgentMap::AgentMapEntry";
}
template <>
MetaClassDescription* GetMetaClassDescription<AgentMap>();
template <>
MetaClassDescription* GetMetaClassDescription<AgentMap::AgentMapEntry>();
