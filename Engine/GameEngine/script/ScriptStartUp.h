#pragma once

// The script layer's rows of the start-up table, after the resource layer's (the property layer
// joins below once it has rows of its own): the script host, whose state is booted by the engine and
// shut down with the engine.

#include "resources/ResourcesStartUp.h"
#include "script/ScriptManager.h"

inline constexpr std::array kScriptStartUpRows = JoinStartUpRows(
    kResourcesStartUpRows,
    std::array{
        EngineStartUpRow{"script host", nullptr, nullptr, &ShutdownScripting},
    });

inline bool StartUpToScript()
{
    return StartEngineUpTo(kScriptStartUpRows);
}
