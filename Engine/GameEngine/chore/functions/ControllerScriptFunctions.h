#pragma once

// The playback controller script functions (category 17, globals): play, pause, stop, kill and wait
// on a controller, fade it, set its time, length, scale, priority, volumes, name, scene and kind
// flags, and find controllers by name or relation. Contributed to the script host while the chore
// layer runs (a controller's chore is one of the things they answer).
bool ContributeControllerScriptFunctions();
void RemoveControllerScriptFunctions();
