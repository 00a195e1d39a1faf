#pragma once

// The scene layer's answers to the sound system's listener and volume steps (sound/SoundSceneQueries.h):
// filled when the scene layer starts, emptied when it stops.

bool InstallSceneSoundQueries();
void RemoveSceneSoundQueries();
