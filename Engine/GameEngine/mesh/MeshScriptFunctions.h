#pragma once

// The mesh layer's script functions, contributed at its start and removed at its stop: the agent
// functions of the agents category (mesh/MeshAgentScriptFunctions.h) and the shader functions
// (mesh/ShaderScriptFunctions.h).

bool ContributeMeshScriptFunctions();
void RemoveMeshScriptFunctions();
