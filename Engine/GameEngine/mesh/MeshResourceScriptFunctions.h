#pragma once

// The meshes category of script functions: a mesh resource's vertex count and its materials' blend
// modes, and the engine-wide mesh level-of-detail scale; the texture and alpha setters kept from
// other platforms do nothing. Contributed with the mesh layer's script functions.

bool ContributeMeshResourceScriptFunctions();
void RemoveMeshResourceScriptFunctions();
