#pragma once

// How a script names a scene: every script function of the scene layer that takes a scene argument
// reads it here, so they all accept the same forms; scene results are pushed here too.

struct lua_State;
class Scene;

// A scene argument: the script object of an agent (its scene), or a scene name, name Symbol or the
// script object of a scene's record, the scene loaded on demand. Another resource's script object is
// no scene; a table that is no script object is reported. Null when there is no such scene.
Scene* GetSceneFromLua(lua_State* L, int index);

// A scene result: the script object of the scene's resource record, or nil without a scene (or a
// record).
void PushSceneToLua(lua_State* L, Scene* pScene);
