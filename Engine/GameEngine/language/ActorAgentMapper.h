#pragma once

// ActorAgentMapper (resource extension "aam"): the older map from the actor names of dialogs and
// acting data to the names of the agents that play them, and the set of action actors. The
// project's agent map, when it holds entries, answers instead. Main thread only.

#include "containers/Set.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class ActorAgentMapper
{
public:
    ActorAgentMapper();

    // One key per actor (the Symbol of its name), whose value is the agent's name as a String.
    PropertySet mActorAgentMap;
    Set<String> mActionActors;

    // The agent name of the actor's own key; empty when there is none or it holds no String.
    String ActorToAgent(const String& actor);
    bool IsActor(const String& actor);
    // A member of the action actors equal to the name ignoring case.
    bool IsActionActor(const String& name) const;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ActorAgentMapper>)
{
    return "ActorAgentMapper";
}
template <>
MetaClassDescription* GetMetaClassDescription<ActorAgentMapper>();

// The mapper the preference "Actor to Agent Map" names; empty without preferences or a String key.
Handle<ActorAgentMapper> GetProjectActorAgentMapper();
// With a project agent map that holds entries, its answer; else the project mapper's; else empty,
// false and false with one console line naming the mapper resource. With an agent map no name is
// an action actor.
String ActorToAgentName(const String& actor);
bool IsKnownActor(const String& name);
bool IsActionActor(const String& name);
// The project mapper's map, or one process-wide empty set.
PropertySet* GetProjectActorAgentMap();
// Creates the key when missing and stores the String value.
void SetPropertyString(PropertySet& set, const String& key, const String& value);

// Start-up: the description of the mapper and its typed handle.
void RegisterActorAgentMapperTypes();
