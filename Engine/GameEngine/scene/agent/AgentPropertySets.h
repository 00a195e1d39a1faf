#pragma once

// The property sets around an agent: the in-memory sets of the object cache that hold its agent
// and runtime properties, the parents of its scene properties, and the release of its runtime set
// when the agent goes.

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "scene/RuntimePropertySets.h"
#include "scene/Scene.h"

// Marks an agent info's scene properties.
inline constexpr uint32_t kAgentScenePropsFlag = 0x1;
// On a class set: its parents, not itself, become the parents of an agent's scene properties.
inline constexpr uint32_t kClassSetForwardsParents = 0x2;

// "\"<agent>:<scene>\" Runtime Properties" and "\"<agent>:<scene>\" Agent Properties".
Symbol RuntimePropertySetName(const String& agentName, const String& sceneName);
Symbol AgentPropertySetName(const String& agentName, const String& sceneName);

// Both names at once, from one checksum of the start they share.
struct AgentSetNames
{
    Symbol mAgentProps;
    Symbol mRuntimeProps;
};
AgentSetNames AgentSetNamesOf(const String& agentName, const String& sceneName);

// The agent property set: an empty in-memory set (flags 0x80 and 0x28280) whose record is
// non-purgeable; an existing set of that name is reused and cleared.
Handle<PropertySet> CreateAgentPropertySet(const String& agentName, const String& sceneName);
// The same, under a name AgentPropertySetName (or AgentSetNamesOf) made.
Handle<PropertySet> CreateAgentPropertySet(const Symbol& setName);

// Clears the scene properties' parents and adds the class set (or, for a set flagged
// kClassSetForwardsParents, its own direct parents).
void SetAgentClassParents(PropertySet& sceneProps, const Handle<PropertySet>& hClassProps);

// The bool value of the key in the set or, depth first in parent order, its parents; false (and
// `*pValue` untouched) when no set along the way has the key as a bool.
bool FindBoolKeyDepthFirst(PropertySet* pSet, const Symbol& key, bool* pValue);

// What happens to an info's runtime set when its agent is destroyed: a transient agent's is
// emptied; a set holding nothing but the start visibility is released to the cache's eviction;
// any other set keeps its keys and only loses its parents.
void ReleaseAgentRuntimeProps(Scene::AgentInfo& info, bool bSceneExcludedFromSaves);
