#pragma once

// The lip-sync agent module: its set-up step gives every agent that has the module its lip-sync
// components, first and second generation. Installed while the languages are started.

void StartLipSyncModule();
void StopLipSyncModule();

// Describes the second-generation lip sync's types, index ranges and their containers
// (language/LipSync2Containers.cpp).
void RegisterLipSync2Types();
