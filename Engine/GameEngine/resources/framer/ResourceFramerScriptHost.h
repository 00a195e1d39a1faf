#pragma once

// The framer's way into the script host, which sits above the resource layer: the script layer
// fills these slots when it starts and clears them when it stops. While they are empty the framer
// still mounts folders but runs no description script (and says so on the console).

#include "core/object/Ptr.h"
#include "core/text/String.h"

#include <cstddef>

class ResourceConcreteLocation;

struct ResourceFramerScriptHost
{
    bool (*isActive)() = nullptr;
    // Starts a host that runs no start-up scripts of its own; the framer stops it again.
    void (*boot)() = nullptr;
    void (*shutdown)() = nullptr;
    // Runs a text as one protected chunk; its results are dropped and its errors logged.
    void (*runChunk)(const char* text, size_t length, const char* chunkName) = nullptr;
    // Runs the built-in assembler script as runChunk would run its text; when empty, runChunk runs
    // the text.
    void (*runAssembler)() = nullptr;
    // Sets _currentDirectory, _currentFile and _registerCollections (true) by raw assignment.
    void (*setDescriptionGlobals)(const String& directory, const String& fileName) = nullptr;
    // Runs the file of that name in the location as one protected chunk.
    void (*runLocationFile)(const Ptr<ResourceConcreteLocation>& location, const String& fileName) = nullptr;
    // Calls a global function by name with no arguments (nothing when there is none).
    void (*callGlobal)(const char* name) = nullptr;
    // Writes the assembler's reports of this mount (_resourceAssemblyReports) to the console.
    void (*logAssemblyReports)() = nullptr;
};

ResourceFramerScriptHost& GetResourceFramerScriptHost();
