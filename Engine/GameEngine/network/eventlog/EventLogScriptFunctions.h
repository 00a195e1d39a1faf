#pragma once

// The event-log category of script functions: named stores over event storages, their tags, events
// sent from scripts, queries, trims and flushes of stored events, and the session log and its
// uploads. The network layer's start-up row contributes them and removes them at its stop.

bool ContributeEventLogScriptFunctions();
void RemoveEventLogScriptFunctions();
