#pragma once

// The network layer's place in the start-up table, over the script host's. Its services (the HTTP
// client, the credential store, the voting client) start and stop at the engine's own steps of a
// life; its rows contribute the HTTP, network resource, voting, event-log and SyncFs script
// functions, started with the script layer's rest, and the session log's upload pass before each
// boot or restart script.

#include "network/HttpScriptFunctions.h"
#include "network/NetworkAPIScriptFunctions.h"
#include "network/NetworkResourceScriptFunctions.h"
#include "network/VarnNetScriptFunctions.h"
#include "network/cloud/CloudSyncTypes.h"
#include "network/eventlog/EventLogScriptFunctions.h"
#include "network/eventlog/SessionEventLog.h"
#include "network/syncfs/SyncFsScriptFunctions.h"
#include "script/ScriptStartUp.h"

inline constexpr EngineStartUpRank kNetworkStartUpRank = 70;

inline constexpr std::array kNetworkOwnStartUpRows{
    EngineStartUpRow{"http script functions", nullptr, &ContributeHttpScriptFunctions, &RemoveHttpScriptFunctions},
    EngineStartUpRow{"network resource script functions", nullptr, &ContributeNetworkResourceScriptFunctions,
                     &RemoveNetworkResourceScriptFunctions},
    EngineStartUpRow{"voting script functions", nullptr, &ContributeVarnNetScriptFunctions,
                     &RemoveVarnNetScriptFunctions},
    EngineStartUpRow{"cloud sync records", &RegisterCloudSyncTypes, nullptr, nullptr},
    EngineStartUpRow{"event log script functions", nullptr, &ContributeEventLogScriptFunctions,
                     &RemoveEventLogScriptFunctions},
    EngineStartUpRow{"session log uploads before scripts", nullptr, &InstallSessionUploadHook,
                     &RemoveSessionUploadHook},
    EngineStartUpRow{"SyncFs script functions", nullptr, &ContributeSyncFsScriptFunctions,
                     &RemoveSyncFsScriptFunctions},
    EngineStartUpRow{"network API script functions", nullptr, &ContributeNetworkAPIScriptFunctions,
                     &RemoveNetworkAPIScriptFunctions},
};
inline constexpr auto kNetworkStartUpRows =
    JoinStartUpRows<kNetworkStartUpRank, kNetworkOwnStartUpRows, kScriptStartUpRows>();

inline bool StartUpToNetwork()
{
    return StartEngineUpTo(kNetworkStartUpRows);
}
