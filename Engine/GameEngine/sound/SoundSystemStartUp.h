#pragma once

// Start-up of the sound system's types and of its place in the layers below: the bus descriptions and
// their containers (and the other sound records' descriptions), then the patch-set slots the
// resource layer calls.

void RegisterSoundSystemTypes();
bool InstallSoundSystemHooks();
void RemoveSoundSystemHooks();
