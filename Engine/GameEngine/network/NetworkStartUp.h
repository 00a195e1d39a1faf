#pragma once

// The network layer's place in the start-up table, over the script host's. Its services (the HTTP
// client, the credential store, the voting client) start and stop at the engine's own steps of a
// life, so the layer adds no rows of its own: a program that uses it starts the layers below.

#include "script/ScriptStartUp.h"

inline constexpr EngineStartUpRank kNetworkStartUpRank = 70;

inline bool StartUpToNetwork()
{
    return StartEngineUpTo(kScriptStartUpRows);
}
