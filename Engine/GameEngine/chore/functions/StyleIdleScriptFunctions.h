#pragma once

// The actor and agent map and style idle script functions (category 2, globals): actor, agent and
// model names through the project's agent map, the agents it knows, the style idle switches, and the
// idle of a mood group of a style guide. Contributed to the script host while the chore layer runs.
bool ContributeStyleIdleScriptFunctions();
void RemoveStyleIdleScriptFunctions();
