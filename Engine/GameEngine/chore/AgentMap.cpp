#include "chore/AgentMap.h"

#include "chore/StyleGuide.h"
#include "core/hashing/CRC.h"
#include "properties/PropertySet.h"

namespace
{
using AgentEntry = AgentMap::AgentMapEntry;
using AgentNameMatch = bool (*)(const String&, const String&);

bool AgentNamesMatchNoCase(const String& a, const String& b)
{
    return a.EqualsNoCase(b);
}

bool AgentNamesMatchExactly(const String& a, const String& b)
{
    return a == b;
}

// The name after the previous one in the set (the first with none); empty past the end.
String NextInAgentSet(const Set<String>& names, const String* pPrevious, AgentNameMatch match)
{
    auto it = names.begin();
    if (pPrevious != nullptr)
    {
        while (it != names.end() && !match(*it, *pPrevious))
            ++it;
        if (it == names.end())
            return String();
        ++it;
    }
    return it != names.end() ? *it : String();
}

// The first agent after the previous one (when given) whose set holds the name.
template <class Member>
String AgentHolding(const Map<String, AgentEntry>& agents, Member member, const String& name,
                    const String* pPreviousAgent, AgentNameMatch match)
{
    bool counting = pPreviousAgent == nullptr;
    for (const auto& [key, entry] : agents)
    {
        if (!counting)
        {
            counting = entry.mzName.EqualsNoCase(*pPreviousAgent);
            continue;
        }
        for (const String& held : entry.*member)
        {
            if (match(held, name))
                return entry.mzName;
        }
    }
    return String();
}

// The first name of the set that does (or does not) contain the mark.
const String* FirstNameWithMark(const Set<String>& names, const char* mark, bool withMark)
{
    for (const String& name : names)
    {
        if (name.Contains(String(mark)) == withMark)
            return &name;
    }
    return nullptr;
}

Handle<StyleGuide> GuideHandleFrom(const String* pName)
{
    if (pName == nullptr)
        return Handle<StyleGuide>();
    String resource = pName->BaseName();
    resource.append(".style");
    return Handle<StyleGuide>::HandleFromName(Symbol(resource));
}

Handle<PropertySet> StyleIdlesHandleFrom(const String* pName)
{
    return pName != nullptr ? Handle<PropertySet>::HandleFromName(Symbol(pName->FileName())) : Handle<PropertySet>();
}

void AppendToAgentCrc(uint32_t& crc, const String& text)
{
    crc = CRC32(crc, text.c_str(), static_cast<uint32_t>(text.length()));
}
} // namespace

const AgentEntry* AgentMap::FindEntry(const String& agent) const
{
    for (const auto& [key, entry] : maAgents)
    {
        if (entry.mzName.EqualsNoCase(agent))
            return &entry;
    }
    return nullptr;
}

AgentEntry* AgentMap::FindEntry(const String& agent)
{
    return const_cast<AgentEntry*>(static_cast<const AgentMap*>(this)->FindEntry(agent));
}

String AgentMap::ActorToAgent(const String& actor) const
{
    // Asked for every line a character speaks: testing the length here spares the call for the
    // entries whose actor has another length.
    const size_t length = actor.length();
    for (const auto& [key, entry] : maAgents)
    {
        if (entry.mzActor.length() == length && entry.mzActor.EqualsNoCase(actor))
            return entry.mzName;
    }
    return String();
}

String AgentMap::ActorSymbolToAgent(Symbol actor) const
{
    for (const auto& [key, entry] : maAgents)
    {
        if (Symbol(entry.mzActor) == actor)
            return entry.mzName;
    }
    return String();
}

String AgentMap::AgentToActor(const String& agent) const
{
    const AgentEntry* entry = FindEntry(agent);
    return entry != nullptr ? entry->mzActor : String();
}

String AgentMap::GetNextModel(const String& agent, const String* pPrevious) const
{
    const AgentEntry* entry = FindEntry(agent);
    return entry != nullptr ? NextInAgentSet(entry->mazModels, pPrevious, &AgentNamesMatchNoCase) : String();
}

String AgentMap::GetNextGuide(const String& agent, const String* pPrevious) const
{
    const AgentEntry* entry = FindEntry(agent);
    return entry != nullptr ? NextInAgentSet(entry->mazGuides, pPrevious, &AgentNamesMatchExactly) : String();
}

String AgentMap::GetNextStyleIdle(const String& agent, const String* pPrevious) const
{
    const AgentEntry* entry = FindEntry(agent);
    return entry != nullptr ? NextInAgentSet(entry->mazStyleIdles, pPrevious, &AgentNamesMatchExactly) : String();
}

String AgentMap::ModelToAgent(const String& model, const String* pPreviousAgent) const
{
    return AgentHolding(maAgents, &AgentEntry::mazModels, model, pPreviousAgent, &AgentNamesMatchNoCase);
}

String AgentMap::ModelToAgentExact(const String& model, const String* pPreviousAgent) const
{
    return AgentHolding(maAgents, &AgentEntry::mazModels, model, pPreviousAgent, &AgentNamesMatchExactly);
}

String AgentMap::GuideToAgent(const String& guide, const String* pPreviousAgent) const
{
    return AgentHolding(maAgents, &AgentEntry::mazGuides, guide, pPreviousAgent, &AgentNamesMatchExactly);
}

Handle<StyleGuide> AgentMap::GetStyleGuide(const String& agent) const
{
    const AgentEntry* entry = FindEntry(agent);
    return GuideHandleFrom(entry != nullptr ? FirstNameWithMark(entry->mazGuides, "-", false) : nullptr);
}

Handle<StyleGuide> AgentMap::GetBodyStyleGuide(const String& agent) const
{
    const AgentEntry* entry = FindEntry(agent);
    return GuideHandleFrom(entry != nullptr ? FirstNameWithMark(entry->mazGuides, "-", true) : nullptr);
}

Handle<PropertySet> AgentMap::GetStyleIdles(const String& agent) const
{
    const AgentEntry* entry = FindEntry(agent);
    return StyleIdlesHandleFrom(entry != nullptr ? FirstNameWithMark(entry->mazStyleIdles, "-BODY", false) : nullptr);
}

Handle<PropertySet> AgentMap::GetBodyStyleIdles(const String& agent) const
{
    const AgentEntry* entry = FindEntry(agent);
    return StyleIdlesHandleFrom(entry != nullptr ? FirstNameWithMark(entry->mazStyleIdles, "-BODY", true) : nullptr);
}

void AgentMap::GetAgentNames(Set<String>& out) const
{
    for (const auto& [key, entry] : maAgents)
        out.insert(key);
}

uint32_t AgentMap::ComputeCRC() const
{
    uint32_t crc = 0;
    for (const auto& [key, entry] : maAgents)
    {
        AppendToAgentCrc(crc, entry.mzName);
        AppendToAgentCrc(crc, entry.mzActor);
        for (const String& model : entry.mazModels)
            AppendToAgentCrc(crc, model);
    }
    return crc;
}

AgentEntry& AgentMap::EntryForEditing(const String& agent)
{
    if (AgentEntry* entry = FindEntry(agent))
        return *entry;
    AgentEntry& added = maAgents[agent];
    added.mzName = agent;
    return added;
}

template <class Edit>
void AgentMap::EditEntries(const String& agent, Edit edit)
{
    if (agent.empty())
    {
        for (auto& [key, entry] : maAgents)
            edit(entry);
    }
    else if (AgentEntry* entry = FindEntry(agent))
        edit(*entry);
}

void AgentMap::SetActor(const String& actor, const String& agent)
{
    EntryForEditing(agent).mzActor = actor;
}

void AgentMap::AddModel(const String& model, const String& agent)
{
    EntryForEditing(agent).mazModels.insert(model);
}

bool AgentMap::AddNameOnce(Set<String> AgentMapEntry::*member, const String& name, const String& agent)
{
    if (const AgentEntry* entry = FindEntry(agent))
    {
        for (const String& held : entry->*member)
        {
            if (held.EqualsNoCase(name))
                return false;
        }
    }
    (EntryForEditing(agent).*member).insert(name);
    return true;
}

bool AgentMap::AddGuide(const String& guide, const String& agent)
{
    return AddNameOnce(&AgentEntry::mazGuides, guide, agent);
}

bool AgentMap::AddStyleIdle(const String& styleIdle, const String& agent)
{
    return AddNameOnce(&AgentEntry::mazStyleIdles, styleIdle, agent);
}

void AgentMap::ClearActor(const String& agent)
{
    EditEntries(agent, [](AgentEntry& entry) { entry.mzActor.clear(); });
}

void AgentMap::ClearModels(const String& agent)
{
    EditEntries(agent, [](AgentEntry& entry) { entry.mazModels.clear(); });
}

void AgentMap::ClearGuides(const String& agent)
{
    EditEntries(agent, [](AgentEntry& entry) { entry.mazGuides.clear(); });
}

void AgentMap::ClearStyleIdles(const String& agent)
{
    EditEntries(agent, [](AgentEntry& entry) { entry.mazStyleIdles.clear(); });
}

void AgentMap::RemoveAgent(const String& agent)
{
    if (agent.empty())
    {
        maAgents.clear();
        return;
    }
    for (auto it = maAgents.begin(); it != maAgents.end(); ++it)
    {
        if (it->second.mzName.EqualsNoCase(agent))
        {
            maAgents.erase(it);
            return;
        }
    }
}

bool AgentMap::EraseEntry(const String& key)
{
    return maAgents.erase(key) > 0;
}

void AgentMap::InsertEntry(const String& key, const AgentMapEntry& entry)
{
    maAgents[key] = entry;
}
