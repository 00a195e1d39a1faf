#pragma once

// The agent side of the sound buses: exposing each bus's values as property keys of an agent (the
// script's SoundSystemCreateBuses), and putting them back to their scene defaults when a scene
// opens or a game loads. Sound sits below scenes, so these live here and call it directly.

#include "core/object/Ptr.h"

class Agent;
class SoundSystem;

// Every bus gets its "Audio Bus: <name> <value>" keys in the agent's runtime properties (a value
// already there is applied to the bus instead), and a change of those keys in the agent's own
// properties drives the bus from then on. Nothing in event mode or while sound is disabled.
void CreateBuses(SoundSystem* system, const Ptr<Agent>& agent);

// With an "audio_buses" agent: the voice bus's volume, and every bus's reverb level and filter
// amounts, back to 1 (records and keys); the other volumes stay as they are.
void ApplySceneAudioBuses(SoundSystem* system);
