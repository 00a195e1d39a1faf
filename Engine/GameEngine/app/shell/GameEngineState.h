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
    // The text Initialize was given, and the one stored by its first step (read by the command-line
    // handling; the engine main clears it before running).
    const char* givenCommandLine = nullptr;
    const char* commandLine = nullptr;
    int32_t result = 0;

    // The four-byte block held from initialisation to shutdown.
    void* lifeBlock = nullptr;
    int64_t startTime = 0;
    Handle<PropertySet> globalPrefs;
    bool suspended = false;
    bool socialStubMade = false;
    bool dialogSystemWasEnabled = false;
};

GameEngineState& GetGameEngineState();

// True while the restart flag is set / clear (step conditions).
bool IsShellRestarting();
bool IsShellNotRestarting();
