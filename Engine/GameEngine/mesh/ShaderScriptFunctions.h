#pragma once

// The light-group and shader script functions (category 24): an agent's light groups in its scene
// properties, the lighting group of its mesh instances, the per-texture transform and visibility
// keys, texture swaps and overrides on its mesh render object, its constant alpha, and the list of
// cached effect programs. Most of them only write agent properties that the mesh render object and
// the lighting read; eleven keep their place in the interface without effect. None raises a script
// error: without an agent, a mesh render object or a texture they do nothing.

bool ContributeShaderScriptFunctions();
void RemoveShaderScriptFunctions();
