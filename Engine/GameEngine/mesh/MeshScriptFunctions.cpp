#include "mesh/MeshScriptFunctions.h"

#include "mesh/MeshAgentScriptFunctions.h"
#include "mesh/MeshResourceScriptFunctions.h"
#include "mesh/MovieScriptFunctions.h"
#include "mesh/ShaderScriptFunctions.h"
#include "mesh/TextureScriptFunctions.h"

bool ContributeMeshScriptFunctions()
{
    const bool bAgents = ContributeMeshAgentScriptFunctions();
    const bool bMovies = ContributeMovieScriptFunctions();
    const bool bShaders = ContributeShaderScriptFunctions();
    const bool bMeshes = ContributeMeshResourceScriptFunctions();
    const bool bTextures = ContributeTextureScriptFunctions();
    return bAgents && bMovies && bShaders && bMeshes && bTextures;
}

void RemoveMeshScriptFunctions()
{
    RemoveTextureScriptFunctions();
    RemoveMeshResourceScriptFunctions();
    RemoveShaderScriptFunctions();
    RemoveMovieScriptFunctions();
    RemoveMeshAgentScriptFunctions();
}
