#pragma once

// The scenes category's edits of agent records from scripts: adding and deleting records, their
// start position, rotation and attachment, capturing and restoring agents, the records' scene
// property sets, references to other scenes and the render priority. Contributed by the scene
// layer with its other functions.

void ContributeSceneRecordScriptFunctions();
void RemoveSceneRecordScriptFunctions();
