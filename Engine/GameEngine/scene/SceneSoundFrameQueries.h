#pragma once

// The scene layer's answers to the sound system's questions about scenes and agents
// (sound/SoundSceneHooks.h): filled when the scene layer starts, emptied when it stops.

bool InstallSceneSoundQueries();
void RemoveSceneSoundQueries();
