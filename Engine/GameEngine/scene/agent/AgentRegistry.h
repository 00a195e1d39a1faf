#pragma once

// The process-wide agent registries: every agent in creation order, the agents awaiting set-up,
// and the name index with, per name, the agents of that name in creation order and the one entry
// that FindAgent answers. Keeping each name's agents apart makes choosing a replacement cost the
// agents of that name, not all agents.

#include <cstdint>
#include <unordered_map>

#include "core/object/Callbacks.h"
#include "core/object/ListNode.h"
#include "scene/agent/Agent.h"

class PropertySet;

struct AgentNameEntry
{
    Agent* mpEntry = nullptr;
    LinkedList<Agent, eAgentList_SameName> mAgents;
};

struct AgentRegistry
{
    static AgentRegistry& Get();

    Agent* FindEntry(const Symbol& name) const;
    // Enters the agent in its name's list (in creation order) and makes it the entry when its scene
    // allows and outranks the current entry.
    void JoinName(Agent* pAgent);
    // Takes the agent out of its name's list; when it was the entry, the highest-ranking other
    // agent of the name takes over (the later one on equal rank).
    void LeaveName(Agent* pAgent);
    // Walks every agent in creation order: a name without an entry gets it, and an entry of a
    // strictly lower rank is replaced.
    void SortByPriority();

    // The rank of an agent's scene, and whether its scene lets it into the index.
    static int32_t PriorityOf(const Agent* pAgent);
    static bool IsIndexable(const Agent* pAgent);

    LinkedList<Agent, eAgentList_All> mAllAgents;
    LinkedList<Agent, eAgentList_New> mNewAgents;
    // By name CRC; only looked up, never walked, so it keeps no order.
    std::unordered_map<uint64_t, AgentNameEntry> mByName;
    Callbacks mAgentDestroyedCallbacks;
    uint64_t mCreationCount = 0;
    // Raised whenever an answer of FindEntry may change (a name joined or left, entries re-ranked),
    // so that a remembered answer is known to be current while the count stands.
    uint64_t mEntryChanges = 0;
    bool mbUpdatingAgents = false;
};

// Drops the agent's property set: its lock and handle, its redirect and its keys; the in-memory
// record goes from the object cache once nothing else uses it.
void ReleaseAgentPropertySet(Agent* pAgent);
