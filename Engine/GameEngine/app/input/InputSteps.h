#pragma once

// The shell's input steps: raw input, the game pad, the platform mapping and the cursors at start-up;
// the input pass of every frame; the mappers at shutdown, then the cursors and the mapping. The
// cursor start-up also gives the input pass its sources (devices, first cursor, picking), the cursors
// the rollover look-up of the text layer, the scene functions their cursor position and the script
// host its input slots.

bool RegisterRawInputStep();
bool InitGamepadsStep();
bool BuildPlatformInputMappingStep();
bool StartCursorsStep();
bool ProcessInputEventsStep();
bool ShutdownInputMappersStep();
// The cursors, the game pad and the platform mapping go (the platform releases its resources between).
void ShutdownCursorsAndDevices();
void DestroyPlatformInputMapping();
