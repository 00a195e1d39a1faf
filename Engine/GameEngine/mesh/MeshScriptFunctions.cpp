#include "mesh/MeshScriptFunctions.h"

#include "mesh/MeshAgentScriptFunctions.h"
#include "mesh/ShaderScriptFunctions.h"

bool ContributeMeshScriptFunctions()
{
    const bool bAgents = ContributeMeshAgentScriptFunctions();
    const bool bShaders = ContributeShaderScriptFunctions();
    return bAgents && bShaders;
}

void RemoveMeshScriptFunctions()
{
    RemoveShaderScriptFunctions();
    RemoveMeshAgentScriptFunctions();
}
