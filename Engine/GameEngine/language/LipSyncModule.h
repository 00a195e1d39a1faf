#pragma once

// The lip-sync agent module: its set-up step gives every agent that has the module its lip-sync
// component. Installed while the languages are started.

void StartLipSyncModule();
void StopLipSyncModule();
