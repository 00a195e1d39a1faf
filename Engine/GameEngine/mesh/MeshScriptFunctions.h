#pragma once

// The mesh layer's script functions, contributed at its start and removed at its stop: the agent
// and movie functions of the agents category (mesh/MeshAgentScriptFunctions.h,
// mesh/MovieScriptFunctions.h), the shader functions (mesh/ShaderScriptFunctions.h), and the meshes
// and the textures and photos categories (mesh/MeshResourceScriptFunctions.h,
// mesh/TextureScriptFunctions.h).

bool ContributeMeshScriptFunctions();
void RemoveMeshScriptFunctions();
