#include "scene/agent/AgentRegistry.h"

#include <climits>

#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"

AgentRegistry& AgentRegistry::Get()
{
    static AgentRegistry sRegistry;
    return sRegistry;
}

int32_t AgentRegistry::PriorityOf(const Agent* pAgent)
{
    return pAgent->mpScene ? pAgent->mpScene->mAgentPriority : 0;
}

bool AgentRegistry::IsIndexable(const Agent* pAgent)
{
    return !pAgent->mpScene || !pAgent->mpScene->KeepsAgentsOutOfIndex();
}

Agent* AgentRegistry::FindEntry(const Symbol& name) const
{
    auto found = mByName.find(name.GetCRC());
    return found != mByName.end() ? found->second.mpEntry : nullptr;
}

void AgentRegistry::JoinName(Agent* pAgent)
{
    ++mEntryChanges;
    AgentNameEntry& entry = mByName[pAgent->mNameSymbol.GetCRC()];
    // Agents of one name stay in creation order: a renamed agent may be older than the others.
    Agent* after = entry.mAgents.GetTail();
    while (after && after->mCreationIndex > pAgent->mCreationIndex)
        after = LinkedList<Agent, eAgentList_SameName>::Prev(after);
    entry.mAgents.InsertBefore(pAgent,
                               after ? LinkedList<Agent, eAgentList_SameName>::Next(after) : entry.mAgents.GetHead());
    const int32_t current = entry.mpEntry ? PriorityOf(entry.mpEntry) : INT_MIN;
    if (IsIndexable(pAgent) && current < PriorityOf(pAgent))
        entry.mpEntry = pAgent;
}

void AgentRegistry::LeaveName(Agent* pAgent)
{
    ++mEntryChanges;
    auto found = mByName.find(pAgent->mNameSymbol.GetCRC());
    if (found == mByName.end())
        return;
    AgentNameEntry& entry = found->second;
    entry.mAgents.Remove(pAgent);
    if (entry.mpEntry == pAgent)
    {
        entry.mpEntry = nullptr;
        for (Agent* other = entry.mAgents.GetHead(); other; other = LinkedList<Agent, eAgentList_SameName>::Next(other))
        {
            if (IsIndexable(other) && (!entry.mpEntry || PriorityOf(other) >= PriorityOf(entry.mpEntry)))
                entry.mpEntry = other;
        }
    }
    if (entry.mAgents.IsEmpty())
        mByName.erase(found);
}

void AgentRegistry::SortByPriority()
{
    ++mEntryChanges;
    for (Agent* agent = mAllAgents.GetHead(); agent; agent = LinkedList<Agent, eAgentList_All>::Next(agent))
    {
        if (!IsIndexable(agent))
            continue;
        AgentNameEntry& entry = mByName[agent->mNameSymbol.GetCRC()];
        if (!entry.mpEntry || PriorityOf(entry.mpEntry) < PriorityOf(agent))
            entry.mpEntry = agent;
    }
}

void ReleaseAgentPropertySet(Agent* pAgent)
{
    HandleBase held = pAgent->mhAgentProps;
    pAgent->mhAgentProps.Clear();
    HandleObjectInfo* record = held.GetHandleObjectInfo();
    PropertySet* set = static_cast<PropertySet*>(held.GetObject());
    if (set)
    {
        set->mhRedirect.Clear();
        set->Clear(0);
    }
    if (!record)
        return;
    // Purgeable again; the record goes from the cache when the table alone still refers to it.
    record->SetNonPurgable(false);
    if (ObjCacheMgr* cache = ObjCacheMgr::Get())
        cache->ReleaseHandle(held);
}
