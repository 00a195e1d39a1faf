#pragma once

// The dialog sound event an agent speaks a chore's language line with: what a chore agent instance
// makes its sync value from when a line plays as a chore resource. Only agents with the voice
// speaker module have one; a resource asking for 3D playback takes the agent's 3D dialog event when
// it names one.

#include "core/text/Symbol.h"

class PropertySet;

// The chosen event's id, or the empty Symbol: for an agent without the voice speaker module (its
// property set lacks "module_voicespeaker.prop" among its ancestors), or without dialog events.
// `resourceProperties` are the chore resource's (null: no 3D request).
Symbol ChooseSpeakingSoundEvent(PropertySet* resourceProperties, PropertySet* agentProperties);
