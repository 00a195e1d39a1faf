#pragma once

// The script host reaches agents and scenes through its slots (script/ScriptHostHooks.h): agent
// script objects, names and type, and whether a scene is stalled. The scene layer fills them when
// it starts and empties them when it stops.
bool InstallSceneScriptHooks();
void RemoveSceneScriptHooks();
