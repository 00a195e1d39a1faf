#pragma once

// What the application layer adds to the started engine outside the shell's own steps: the script
// categories it contributes (the shell contributes them with the steps that make what they call:
// input at its cursor start-up, the platform services with the platform object). The whole-engine
// checks start the engine this way so that they see every category.

#include "app/AppStartUpRows.h"
#include "app/input/InputMapper.h"
#include "app/input/InputScriptFunctions.h"
#include "app/platform/ConsoleServiceScriptFunctions.h"
#include "app/platform/PlatformScriptFunctions.h"

inline bool StartUpToApp()
{
    if (!StartEngineUpTo(kAppStartUpRows))
        return false;
    RegisterInputMapperTypes();
    return AddInputScriptFunctions() && AddPlatformScriptFunctions() && AddConsoleServiceScriptFunctions();
}
