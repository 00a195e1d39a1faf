#pragma once

// A playback controller reaches its script object through the playback layer's hook
// (playback/ControllerScriptReleaseHook.h): the script host fills it when it starts and empties it
// when it stops.

void InstallPlaybackScriptHooks();
void RemovePlaybackScriptHooks();
