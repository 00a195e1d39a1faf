#pragma once

// Where lip sync and line playback find an agent's style idle settings: the agent's style idle
// property set from the project agent map, and within it the property set of one style idle (the
// idle's mumble mouth, transition time and transition map). Main thread only.

#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "resources/Handle.h"

class Agent;
class PropertySet;

// The agent's style idle set of the project agent map (its first style idle without "-BODY"), or
// empty without a map, an entry or such a name.
Handle<PropertySet> LookUpAgentStyleIdleProps(const Agent& agent);

// The property set the style idle set keeps under the idle's name (through parents); null when the
// set is not loaded or holds none.
PropertySet* StyleIdleEntryIn(const Handle<PropertySet>& styleIdleProps, const String& idleName);

// The entry of the agent's current "Style Idle" in the style idle set its LipSync2 holds; null
// without any of them.
PropertySet* LipSync2StyleIdleEntry(const Ptr<Agent>& agent);
