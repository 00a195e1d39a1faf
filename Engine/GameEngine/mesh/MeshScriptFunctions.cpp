#include "mesh/MeshScriptFunctions.h"

#include "mesh/MeshAgentScriptFunctions.h"
#include "mesh/MovieScriptFunctions.h"
#include "mesh/ShaderScriptFunctions.h"

bool ContributeMeshScriptFunctions()
{
    const bool bAgents = ContributeMeshAgentScriptFunctions();
    const bool bMovies = ContributeMovieScriptFunctions();
    const bool bShaders = ContributeShaderScriptFunctions();
    return bAgents && bMovies && bShaders;
}

void RemoveMeshScriptFunctions()
{
    RemoveShaderScriptFunctions();
    RemoveMovieScriptFunctions();
    RemoveMeshAgentScriptFunctions();
}
