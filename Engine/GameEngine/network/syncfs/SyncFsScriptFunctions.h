#pragma once

// The SyncFs category of script functions (category 61): refreshes of a synchronised file system
// with a completion and a progress function, its size, cancelling transfers and erasing its data.
// The network layer's start-up row contributes the category and removes it at its stop.

bool ContributeSyncFsScriptFunctions();
void RemoveSyncFsScriptFunctions();
