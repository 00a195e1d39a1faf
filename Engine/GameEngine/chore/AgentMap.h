#pragma once

// AgentMap (resource extension "amap"): the project's table of agents by name, read by the acting
// system. Each entry names the agent's actor and the models, style guides and style idles it uses.
//
// Lookups walk the entries in key order and answer empty when nothing matches; agent and actor
// names compare ignoring ASCII case. Editing operations take an empty agent name as "every entry".
// Main thread only.

#include "containers/Map.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"

class PropertySet;
class StyleGuide;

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

    bool HasEntries() const { return !maAgents.empty(); }
    const AgentMapEntry* FindEntry(const String& agent) const;
    AgentMapEntry* FindEntry(const String& agent);
    String ActorToAgent(const String& actor) const;
    String ActorSymbolToAgent(Symbol actor) const;
    String AgentToActor(const String& agent) const;
    // The first model with no previous one; else the one after the previous (ignoring case).
    String GetNextModel(const String& agent, const String* pPrevious) const;
    // As GetNextModel, with the previous name matched byte for byte.
    String GetNextGuide(const String& agent, const String* pPrevious) const;
    String GetNextStyleIdle(const String& agent, const String* pPrevious) const;
    // The first agent (after the previous one, when given) whose models hold the model.
    String ModelToAgent(const String& model, const String* pPreviousAgent) const;
    String ModelToAgentExact(const String& model, const String* pPreviousAgent) const;
    String GuideToAgent(const String& guide, const String* pPreviousAgent) const;
    // From the first guide without '-' (body guides have one), as "<base name>.style".
    Handle<StyleGuide> GetStyleGuide(const String& agent) const;
    Handle<StyleGuide> GetBodyStyleGuide(const String& agent) const;
    // From the first style idle without "-BODY" (body sets have it), by its file name.
    Handle<PropertySet> GetStyleIdles(const String& agent) const;
    Handle<PropertySet> GetBodyStyleIdles(const String& agent) const;
    void GetAgentNames(Set<String>& out) const;
    // CRC-32 over each entry's name, actor and models, in key order.
    uint32_t ComputeCRC() const;

    void SetActor(const String& actor, const String& agent);
    void AddModel(const String& model, const String& agent);
    // False when the agent has the name already (ignoring case).
    bool AddGuide(const String& guide, const String& agent);
    bool AddStyleIdle(const String& styleIdle, const String& agent);
    void ClearActor(const String& agent);
    void ClearModels(const String& agent);
    void ClearGuides(const String& agent);
    void ClearStyleIdles(const String& agent);
    void RemoveAgent(const String& agent);
    bool EraseEntry(const String& key);
    void InsertEntry(const String& key, const AgentMapEntry& entry);

    Map<String, AgentMapEntry> maAgents;

private:
    AgentMapEntry& EntryForEditing(const String& agent);
    bool AddNameOnce(Set<String> AgentMapEntry::*member, const String& name, const String& agent);
    template <class Edit>
    void EditEntries(const String& agent, Edit edit);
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
