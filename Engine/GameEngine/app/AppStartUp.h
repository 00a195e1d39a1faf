#pragma once

// What the application layer adds to the started engine outside the shell's own steps: the script
// categories it contributes (the shell contributes them with the steps that make what they call:
// input at its cursor start-up, the platform services with the platform object). The whole-engine
// checks start the engine this way so that they see every category. They are rows of their own, after
// the whole engine's table, so that ShutDownEngine takes them back and a later start-up gives them again.

#include "app/AppStartUpRows.h"
#include "app/input/InputMapper.h"
#include "app/input/InputScriptFunctions.h"
#include "app/platform/ConsoleServiceScriptFunctions.h"
#include "app/platform/PlatformScriptFunctions.h"
#include "app/platform/SocialScriptFunctions.h"

inline constexpr std::array kAppScriptCategoryStartUpRows{
    EngineStartUpRow{"input mapper and input script functions", &RegisterInputMapperTypes, &AddInputScriptFunctions,
                     &RemoveInputScriptFunctions},
    EngineStartUpRow{"platform script functions", nullptr, &AddPlatformScriptFunctions, &RemovePlatformScriptFunctions},
    EngineStartUpRow{"console service script functions", nullptr, &AddConsoleServiceScriptFunctions,
                     &RemoveConsoleServiceScriptFunctions},
    EngineStartUpRow{"social login script functions", nullptr, &AddSocialScriptFunctions, &RemoveSocialScriptFunctions},
};

inline bool StartUpToApp()
{
    return StartEngineUpTo(kAppStartUpRows) && StartEngineUpTo(kAppScriptCategoryStartUpRows);
}
