#include "chore/ClipResourceFilter.h"

#include "chore/ChoreKeys.h"

bool PerAgentClipResourceFilter::IncludesAgent(const String& agentName, ClipResourceFilter** ppFilter)
{
    if (ppFilter != nullptr)
        *ppFilter = nullptr;
    auto entry = mIncludedAgents.find(agentName);
    if (entry != mIncludedAgents.end())
    {
        if (ppFilter != nullptr)
            *ppFilter = &entry->second;
        return true;
    }
    return mbExclusiveMode && mExcludedAgents.count(agentName) == 0;
}

bool PerAgentClipResourceFilter::IncludesResource(const String& agentName, Symbol resourceName)
{
    ClipResourceFilter* filter = nullptr;
    if (!IncludesAgent(agentName, &filter))
        return false;
    return filter == nullptr || filter->Includes(resourceName);
}

void PerAgentClipResourceFilter::AddAgentEntry(const String& agentName, const Set<Symbol>& resources)
{
    if (agentName.EqualsNoCase(ChoreKeys::kClipFilterAll))
    {
        // Exclusive mode is asked for by this entry alone, wherever it falls in the map's order.
        mbExclusiveMode = true;
        return;
    }
    ClipResourceFilter& filter = mIncludedAgents[agentName];
    filter.mResources.clear();
    filter.mbExclusiveMode = resources.count(ChoreKeys::kClipFilterAllSymbol) != 0;
    if (!filter.mbExclusiveMode)
        filter.mResources = resources;
}

void PerAgentClipResourceFilter::SetFrom(const Map<String, Set<Symbol>>& agents)
{
    mIncludedAgents.clear();
    mbExclusiveMode = false;
    for (const auto& entry : agents)
        AddAgentEntry(entry.first, entry.second);
}

void PerAgentClipResourceFilter::SetFrom(const Map<String, Set<Symbol>, StringCompareCaseInsensitive>& agents)
{
    mIncludedAgents.clear();
    mbExclusiveMode = false;
    for (const auto& entry : agents)
        AddAgentEntry(entry.first, entry.second);
}
