#pragma once

// The script layer's part of the master type registration: its description getters, each at its
// place in the engine's order, contributed and then described (the script host's start-up row).

void ContributeScriptMetaTypes();
void RegisterScriptTypes();
