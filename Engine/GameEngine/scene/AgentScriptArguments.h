#pragma once

// How a script names an agent or a scene: every script function of the scene layer that takes an
// agent or scene argument reads it here, so they all accept the same forms.

struct lua_State;
class Agent;
class Scene;

// An agent argument: its name as text (or number) or Symbol, or an agent's script object. Null
// for anything else and for a name no agent answers to.
Agent* GetAgentFromLua(lua_State* L, int index);

// A scene argument: the script object of an agent (its scene), or a scene name, name Symbol or the
// script object of a scene's record, the scene loaded on demand. Another resource's script object is
// no scene; a table that is no script object is reported.
Scene* GetSceneFromLua(lua_State* L, int index);
