#pragma once

// The script layer's rows of the start-up table, over the property layer's: the script host, whose
// types it registers and whose state is booted by the engine; its stop shuts the state down and
// lets go of what outlives a restart. The resource framer runs its assembler and set descriptions
// through the host.

#include "properties/PropertiesStartUp.h"
#include "script/host/FramerScriptHost.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptTypeRegistration.h"

inline constexpr EngineStartUpRank kScriptStartUpRank = 60;

inline constexpr std::array kScriptOwnStartUpRows{
    EngineStartUpRow{"script host", &RegisterScriptTypes, &InstallFramerScriptHost, &StopScriptHostAndFramer},
};
inline constexpr auto kScriptStartUpRows =
    JoinStartUpRows<kScriptStartUpRank, kScriptOwnStartUpRows, kPropertiesStartUpRows>();

inline bool StartUpToScript()
{
    return StartEngineUpTo(kScriptStartUpRows);
}
