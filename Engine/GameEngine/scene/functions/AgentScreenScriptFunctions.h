#pragma once

// The agents category's functions between agents and the screen, contributed by the scene layer
// with its own functions in three parts: picking agents under a screen point or the cursor
// (AgentPickScriptFunctions.cpp), projecting and placing agents through a camera
// (AgentScreenScriptFunctions.cpp) and questions about an agent's selection box
// (AgentSelectionScriptFunctions.cpp).

class Agent;
class Camera;
class Selectable;
struct ScriptFunctionCategory;

// The selectable the agent's node holds under the empty name, or null.
Selectable* GetAgentSelectable(Agent* pAgent);
// The current camera of the agent's scene, or null.
Camera* GetAgentSceneCamera(Agent* pAgent);

// The three parts, each in the order of the interface's list.
extern const ScriptFunctionCategory kAgentPickScriptFunctions;
extern const ScriptFunctionCategory kAgentScreenScriptFunctions;
extern const ScriptFunctionCategory kAgentSelectionScriptFunctions;

void ContributeAgentScreenScriptFunctions();
void RemoveAgentScreenScriptFunctions();
