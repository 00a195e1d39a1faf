#include "mesh/MeshScriptArguments.h"

#include "mesh/RenderObject_Mesh.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

const Symbol kRenderLightingGroupsKey("Render Lighting Groups");

RenderObject_Mesh* GetAgentMeshObject(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<RenderObject_Mesh>(Symbol()) : nullptr;
}

Symbol MeshInstanceSymbol(const MeshInstance& instance)
{
    return instance.mhD3DMesh.GetObjectName();
}
