#pragma once

// The game's logic state: one property set that rules, dialog conditions and scripts read and
// write. Normally the in-memory set "runtime_game_logic.prop" with at most one parent, the game's
// default logic file (named by the preference "Default Game Logic Properties"), so that every key
// reads its default until the game writes its own value; after SetAgent, an agent's property set.
//
// Main thread only.

#include "core/text/String.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class Agent;

namespace GameLogic
{
// Creates the in-memory set and gives it the default logic file as its parent.
bool Initialize();
void Shutdown();
// Keeps the set when the file is the set itself or already among its parents; otherwise clears it
// and, when both load, makes the file its parent.
void Set(const Handle<PropertySet>& hDefaults);
// The agent's property set becomes the logic set (a null agent changes nothing).
void SetAgent(Agent* pAgent);
// Removes every parent, then every key with its key callbacks, of the current set.
void Clear();
// No change callback exists: kept for the script function that names one.
void SetChangedCallback(const String& functionName);
} // namespace GameLogic

Handle<PropertySet> GetGameLogicProps();
// The preference "Default Game Logic Properties", created empty in the global preferences when
// missing.
String GetDefaultGameLogicName();
