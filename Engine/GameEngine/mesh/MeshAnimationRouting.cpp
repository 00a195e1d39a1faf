#include "mesh/MeshAnimationRouting.h"

#include "animation/AnimationRoutingHooks.h"
#include "animation/AnimationValueInterfaceBase.h"
#include "mesh/MeshScriptArguments.h"
#include "mesh/RenderObject_Mesh.h"

namespace
{
bool AddMeshValue(RenderObject_Mesh* pMesh, PlaybackController* pController, AnimationValueInterfaceBase* pValue)
{
    // The mesh empties the reference it is given; the animation keeps its own.
    Ptr<AnimationValueInterfaceBase> value(pValue);
    return pMesh->AddAnimationValues(pController, value);
}

void OfferVertexValue(RenderObject_Mesh* pMesh, PlaybackController* pController)
{
    AnimationMixerBase* mixer = nullptr;
    pMesh->AddVertexAnimationValues(pController, &mixer);
}

void UpdateMesh(RenderObject_Mesh* pMesh)
{
    pMesh->Update();
}

void RemoveMeshController(RenderObject_Mesh* pMesh, PlaybackController* pController)
{
    pMesh->SetAnimatedValuesContext(pController);
}

void RefreshMesh(RenderObject_Mesh* pMesh)
{
    pMesh->WriteAnimatedTextureValues();
}
} // namespace

bool InstallMeshAnimationRouting()
{
    AnimationRoutingMeshHooks& hooks = GetAnimationRoutingHooks().mesh;
    hooks.find = &GetAgentMeshObject;
    hooks.addValue = &AddMeshValue;
    hooks.offerVertexValue = &OfferVertexValue;
    hooks.update = &UpdateMesh;
    hooks.removeController = &RemoveMeshController;
    hooks.refresh = &RefreshMesh;
    return true;
}

void RemoveMeshAnimationRouting()
{
    GetAnimationRoutingHooks().mesh = AnimationRoutingMeshHooks();
}
