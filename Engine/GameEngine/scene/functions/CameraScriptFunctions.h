#pragma once

// The cameras category of script functions: which camera a scene looks through (activate, push,
// pop on the scene's first camera layer), a camera's field of view, conversions between world and
// logical screen positions, and the navigation camera's keys. The scene layer contributes it with
// its own functions.

struct lua_State;
class Agent;
class Camera;

// The camera the agent's node holds under the empty name, or null.
Camera* GetAgentCamera(Agent* pAgent);

void ContributeCameraScriptFunctions();
void RemoveCameraScriptFunctions();
