#pragma once

// The scenes category's questions from scripts: which scenes are open, a scene's own agent,
// references, hidden flag, agents and selectable agents, its cameras and the script functions
// called when its camera changes. Contributed by the scene layer with its other functions.

void ContributeSceneQueryScriptFunctions();
void RemoveSceneQueryScriptFunctions();
