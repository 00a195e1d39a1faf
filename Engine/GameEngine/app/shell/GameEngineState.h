#pragma once

// The shell's process-wide state (main thread only): what one life of the engine sets up and what
// survives a restart in place.

#include "properties/PropertySet.h"
#include "resources/Handle.h"

#include <cstdint>
#include <string>

struct GameEngineState
{
    bool initialized = false;
    bool restartRequested = false;
    uint32_t resetCode = 0x10;
    // The text Initialize was given, for its first step to store as the command-line text.
    const char* givenCommandLine = nullptr;
    int32_t result = 0;

    // The four-byte block held from initialisation to shutdown.
    void* lifeBlock = nullptr;
    int64_t startTime = 0;
    Handle<PropertySet> globalPrefs;
    bool suspended = false;
    bool dialogSystemWasEnabled = false;
};

GameEngineState& GetGameEngineState();

// True while the restart flag is set / clear (step conditions).
bool IsShellRestarting();
bool IsShellNotRestarting();
