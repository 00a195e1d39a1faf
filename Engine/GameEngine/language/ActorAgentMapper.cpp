#include "language/ActorAgentMapper.h"

#include "chore/ProjectAgentMap.h"
#include "core/diag/Diagnostics.h"
#include "properties/GlobalPrefs.h"

namespace
{
// The property-set flag of a set changed since it was read.
constexpr uint32_t kActorMapModifiedFlag = 0x40;

// The agent map when it holds entries (the mapper is then not asked).
AgentMap* AgentMapWithEntries(Handle<AgentMap>& held)
{
    held = GetProjectAgentMap();
    AgentMap* map = held.GetObject();
    return map != nullptr && !map->maAgents.empty() ? map : nullptr;
}

Symbol ProjectMapperName()
{
    Handle<PropertySet> prefsHandle = GetGlobalPrefs();
    PropertySet* prefs = prefsHandle.GetObject();
    const String* name = prefs != nullptr ? prefs->GetKeyValue<String>(Symbol(kActorToAgentMapKey)) : nullptr;
    return name != nullptr ? Symbol(*name) : Symbol();
}

void ReportNoActorMapper()
{
    EngineLog(LogLevel::Ordinary, nullptr, "ActorAgentMapper: no actor map %s\n", ProjectMapperName().AsString());
}
} // namespace

ActorAgentMapper::ActorAgentMapper()
{
    mActorAgentMap.mPropertyFlags.Set(kActorMapModifiedFlag);
}

String ActorAgentMapper::ActorToAgent(const String& actor)
{
    PropertySet::KeyInfo* key = mActorAgentMap.FindLocalKeyInfo(Symbol(actor));
    if (key == nullptr || key->mValue.GetType() != GetMetaClassDescription<String>())
        return String();
    return *static_cast<const String*>(key->mValue.GetValuePtr());
}

bool ActorAgentMapper::IsActor(const String& actor)
{
    return mActorAgentMap.FindLocalKeyInfo(Symbol(actor)) != nullptr;
}

bool ActorAgentMapper::IsActionActor(const String& name) const
{
    for (const String& actor : mActionActors)
    {
        if (actor.EqualsNoCase(name))
            return true;
    }
    return false;
}

Handle<ActorAgentMapper> GetProjectActorAgentMapper()
{
    const Symbol name = ProjectMapperName();
    return name.IsEmpty() ? Handle<ActorAgentMapper>() : Handle<ActorAgentMapper>::HandleFromName(name);
}

String ActorToAgentName(const String& actor)
{
    Handle<AgentMap> agents;
    if (const AgentMap* map = AgentMapWithEntries(agents))
        return AgentMapActorToAgent(*map, actor);
    Handle<ActorAgentMapper> mapper = GetProjectActorAgentMapper();
    if (ActorAgentMapper* object = mapper.GetObject())
        return object->ActorToAgent(actor);
    ReportNoActorMapper();
    return String();
}

bool IsKnownActor(const String& name)
{
    Handle<AgentMap> agents;
    if (const AgentMap* map = AgentMapWithEntries(agents))
        return !AgentMapActorToAgent(*map, name).empty();
    Handle<ActorAgentMapper> mapper = GetProjectActorAgentMapper();
    if (ActorAgentMapper* object = mapper.GetObject())
        return object->IsActor(name);
    ReportNoActorMapper();
    return false;
}

bool IsActionActor(const String& name)
{
    Handle<AgentMap> agents;
    if (AgentMapWithEntries(agents) != nullptr)
        return false;
    Handle<ActorAgentMapper> mapper = GetProjectActorAgentMapper();
    if (const ActorAgentMapper* object = mapper.GetObject())
        return object->IsActionActor(name);
    ReportNoActorMapper();
    return false;
}

PropertySet* GetProjectActorAgentMap()
{
    Handle<ActorAgentMapper> mapper = GetProjectActorAgentMapper();
    if (ActorAgentMapper* object = mapper.GetObject())
        return &object->mActorAgentMap;
    static PropertySet sEmpty;
    return &sEmpty;
}

void SetPropertyString(PropertySet& set, const String& key, const String& value)
{
    set.SetKeyValue(Symbol(key), value);
}
