#pragma once

// The script host reaches agents and scenes through its slots (script/ScriptHostHooks.h): agent
// script objects, names and type, and whether a scene is stalled; the playback controllers reach
// the scene's time factor through theirs (playback/SceneTimeFactorHook.h). The scene layer fills
// them when it starts and empties them when it stops.
bool InstallSceneScriptHooks();
void RemoveSceneScriptHooks();

struct lua_State;
class Agent;

// Pushes the agent's script object; false (nothing pushed) without an agent or when none can be made.
bool PushAgentScriptObject(lua_State* L, Agent* agent);
