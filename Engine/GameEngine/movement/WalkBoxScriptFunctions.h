#pragma once

// The walk-box script functions (category 29): switching triangles off and on (by index, all, or
// those meeting an agent's selection box), testing a position, moving a vertex, snapping a position
// onto the walk boxes and the point under the cursor through a scene's camera. The walk boxes argument is a
// resource name (".wbox" added when it has none), a Symbol or a resource's script object, loaded
// now when it is not in memory; without walk boxes the functions do nothing (the test answers
// false). Indexes are numbers truncated toward zero; indexes outside the arrays change nothing.

bool ContributeWalkBoxScriptFunctions();
void RemoveWalkBoxScriptFunctions();
