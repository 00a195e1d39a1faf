#pragma once

// The filters of a chore played as a clip of another chore (a resource flagged as a clip, its key
// "Chore Resource Property- Clip Resource Filter"): which agents take part, and for each which of
// its resources play. Agent names compare case-insensitively.

#include "containers/Map.h"
#include "containers/Set.h"
#include "containers/StringCompareCaseInsensitive.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

// One agent's resource filter: without exclusive mode only the listed resources pass, with it every
// resource but the listed ones. A new filter is exclusive and lists nothing: it passes everything.
class ClipResourceFilter
{
public:
    bool Includes(Symbol resourceName) const { return (mResources.count(resourceName) != 0) != mbExclusiveMode; }

    Set<Symbol> mResources;
    bool mbExclusiveMode = true;
};

class PerAgentClipResourceFilter
{
public:
    // Whether the agent takes part; `ppFilter` (when given) receives its own entry, or null when it
    // takes part without one (or not at all).
    bool IncludesAgent(const String& agentName, ClipResourceFilter** ppFilter);
    bool IncludesResource(const String& agentName, Symbol resourceName);

    // Rebuilds the included agents from a map of agent names to resource Symbols (either key order). The agent
    // "Chore Clip Filter All" (any case) turns exclusive mode on wherever it falls in the map;
    // every other agent gets an entry, which passes everything when its set holds the Symbol of
    // "Chore Clip Filter All" and otherwise exactly its set.
    void SetFrom(const Map<String, Set<Symbol>>& agents);
    void SetFrom(const Map<String, Set<Symbol>, StringCompareCaseInsensitive>& agents);

    Map<String, ClipResourceFilter, StringCompareCaseInsensitive> mIncludedAgents;
    Set<String, StringCompareCaseInsensitive> mExcludedAgents;
    // A new filter is exclusive and excludes nobody: every agent takes part.
    bool mbExclusiveMode = true;

private:
    void AddAgentEntry(const String& agentName, const Set<Symbol>& resources);
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ClipResourceFilter>)
{
    return "ClipResourceFilter";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<PerAgentClipResourceFilter>)
{
    return "PerAgentClipResourceFilter";
}
template <>
MetaClassDescription* GetMetaClassDescription<ClipResourceFilter>();
template <>
MetaClassDescription* GetMetaClassDescription<PerAgentClipResourceFilter>();
