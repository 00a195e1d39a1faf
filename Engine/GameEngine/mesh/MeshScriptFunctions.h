#pragma once

// The mesh layer's script functions, contributed at its start and removed at its stop: the agent
// and movie functions of the agents category (mesh/MeshAgentScriptFunctions.h,
// mesh/MovieScriptFunctions.h) and the shader functions (mesh/ShaderScriptFunctions.h).

bool ContributeMeshScriptFunctions();
void RemoveMeshScriptFunctions();
