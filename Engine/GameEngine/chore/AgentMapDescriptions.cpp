// Descriptions of AgentMap and its entries.

#include <cstddef>

#include "chore/AgentMap.h"
#include "chore/AgentMapContainers.h"
#include "chore/ChoreRecordTypes.h"
#include "meta/MetaDescriptionTables.h"

namespace
{
void DescribeAgentMapEntry(MetaClassDescription* d)
{
    using Entry = AgentMap::AgentMapEntry;
    static MetaMemberDescription sMembers[5];
    BeginDescription<Entry>(d, "AgentMap::AgentMapEntry");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mzName", offsetof(Entry, mzName), &GetMetaClassDescription<String>},
                      {"mzActor", offsetof(Entry, mzActor), &GetMetaClassDescription<String>},
                      {"mazModels", offsetof(Entry, mazModels), &GetMetaClassDescription<Set<String>>},
                      {"mazGuides", offsetof(Entry, mazGuides), &GetMetaClassDescription<Set<String>>},
                      {"mazStyleIdles", offsetof(Entry, mazStyleIdles), &GetMetaClassDescription<Set<String>>},
                  });
#pragma GCC diagnostic pop
}

void DescribeAgentMap(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<AgentMap>(d, "AgentMap");
    d->mpExt = "amap";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"maAgents", offsetof(AgentMap, maAgents), &GetMetaClassDescription<Map<String, AgentMap::AgentMapEntry>>},
        });
#pragma GCC diagnostic pop
}
} // namespace

META_DESCRIPTION_GETTER(AgentMap::AgentMapEntry, &DescribeAgentMapEntry)
META_DESCRIPTION_GETTER(AgentMap, &DescribeAgentMap)

void RegisterChoreRecordTypes()
{
    RegisterAgentMapContainers();
    GetMetaClassDescription<AgentMap::AgentMapEntry>();
    GetMetaClassDescription<AgentMap>();
}
