// The type description of the mesh render object: its described members, and object functions
// that never make one (the mesh module does) but can destroy one, with or without giving its block
// back to the pool.

#include <cstddef>

#include "mesh/RenderObject_Mesh.h"
#include "mesh/RenderObject_MeshOperations.h"
#include "meta/ContainerDescriber.h"
#include "meta/MetaDescriptionTables.h"

namespace MeshDescriptionDetail
{
void* NewNothing()
{
    return nullptr;
}

void DeleteMesh(void* pObject)
{
    delete static_cast<RenderObject_Mesh*>(pObject);
}

// The memory is someone else's: the object goes, the block stays.
void DestroyMesh(void* pObject)
{
    static_cast<RenderObject_Mesh*>(pObject)->~RenderObject_Mesh();
}

constexpr MetaObjectFunctions kFunctions{&NewNothing, &DeleteMesh, nullptr, nullptr, &DestroyMesh, nullptr};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeRenderObjectMesh(MetaClassDescription* d)
{
    using T = RenderObject_Mesh;
    static MetaMemberDescription sMembers[46];
    static MetaOperationDescription sOperations[2];
    BeginDescription(d, "RenderObject_Mesh", 0, static_cast<int32_t>(sizeof(T)), &kFunctions);
    AddMemberRows(
        d, sMembers,
        {
            {"mMeshInstanceList", offsetof(T, mMeshInstanceList), &GetMetaClassDescription<DCArray<MeshInstance>>},
            {"mTextureInstances", offsetof(T, mTextureInstances),
             &GetMetaClassDescription<DCArray<MeshTextureInstance>>},
            {"mLightGroupInstances", offsetof(T, mLightGroupInstances),
             &GetMetaClassDescription<DCArray<LightGroupInstance>>},
            {"mLODScale", offsetof(T, mLODScale), &GetMetaClassDescription<float>},
            {"mbDraw", offsetof(T, mbDraw), &GetMetaClassDescription<bool>},
            {"mbCameraFacing", offsetof(T, mbCameraFacing), &GetMetaClassDescription<bool>},
            {"mCamFacingType", offsetof(T, mCamFacingType), &GetMetaClassDescription<CameraFacingTypes>},
            {"mbZTest", offsetof(T, mbZTest), &GetMetaClassDescription<bool>},
            {"mbZWrite", offsetof(T, mbZWrite), &GetMetaClassDescription<bool>},
            {"mbZWriteAlpha", offsetof(T, mbZWriteAlpha), &GetMetaClassDescription<bool>},
            {"mbZ3DAlpha", offsetof(T, mbZ3DAlpha), &GetMetaClassDescription<bool>},
            {"mZFunc", offsetof(T, mZFunc), &GetMetaClassDescription<ZTestFunction>},
            {"mbColorWrite", offsetof(T, mbColorWrite), &GetMetaClassDescription<bool>},
            {"mbCulling", offsetof(T, mbCulling), &GetMetaClassDescription<bool>},
            {"mbForceAsAlpha", offsetof(T, mbForceAsAlpha), &GetMetaClassDescription<bool>},
            {"mbHasGlow", offsetof(T, mbHasGlow), &GetMetaClassDescription<bool>},
            {"mbHasAlpha", offsetof(T, mbHasAlpha), &GetMetaClassDescription<bool>},
            {"mObjectScale", offsetof(T, mObjectScale), &GetMetaClassDescription<float>},
            {"mAxisScale", offsetof(T, mAxisScale), &GetMetaClassDescription<Vector3>},
            {"mConstantEmission", offsetof(T, mConstantEmission), &GetMetaClassDescription<Color>},
            {"mLightGroups", offsetof(T, mLightGroups), &GetMetaClassDescription<Map<Symbol, Symbol>>},
            {"mbCastShadows", offsetof(T, mbCastShadows), &GetMetaClassDescription<bool>},
            {"mbReceiveShadowsNew", offsetof(T, mbReceiveShadowsNew), &GetMetaClassDescription<bool>},
            {"mbRecieveShadowsDecal", offsetof(T, mbRecieveShadowsDecal), &GetMetaClassDescription<bool>},
            {"mbRecieveShadowsDoublesided", offsetof(T, mbRecieveShadowsDoublesided), &GetMetaClassDescription<bool>},
            {"mRecShadowsIntensity", offsetof(T, mRecShadowsIntensity), &GetMetaClassDescription<float>},
            {"mbFXColorActive", offsetof(T, mbFXColorActive), &GetMetaClassDescription<bool>},
            {"mbRenderToonOutline", offsetof(T, mbRenderToonOutline), &GetMetaClassDescription<bool>},
            {"mbOverrideToonOutlineColor", offsetof(T, mbOverrideToonOutlineColor), &GetMetaClassDescription<bool>},
            {"mToonOutlineColor", offsetof(T, mToonOutlineColor), &GetMetaClassDescription<Color>},
            {"mNPRLineFalloff", offsetof(T, mNPRLineFalloff), &GetMetaClassDescription<float>},
            {"mNPRLineBias", offsetof(T, mNPRLineBias), &GetMetaClassDescription<float>},
            {"mNPRLineFalloffBiasOverride", offsetof(T, mNPRLineFalloffBiasOverride), &GetMetaClassDescription<float>},
            {"mNPRLineAlphaFalloff", offsetof(T, mNPRLineAlphaFalloff), &GetMetaClassDescription<float>},
            {"mNPRLineAlphaBias", offsetof(T, mNPRLineAlphaBias), &GetMetaClassDescription<float>},
            {"mNPRLineAlphaFalloffBiasOverride", offsetof(T, mNPRLineAlphaFalloffBiasOverride),
             &GetMetaClassDescription<float>},
            {"mAlphaStreamValue", offsetof(T, mAlphaStreamValue), &GetMetaClassDescription<float>},
            {"mAlphaMultiply", offsetof(T, mAlphaMultiply), &GetMetaClassDescription<float>},
            {"mbConstantAlpha", offsetof(T, mbConstantAlpha), &GetMetaClassDescription<bool>},
            {"mbPreparedToDraw", offsetof(T, mbPreparedToDraw), &GetMetaClassDescription<bool>},
            {"mDebugRender", offsetof(T, mDebugRender), &GetMetaClassDescription<Flags>},
            {"mbDebugRenderBoneBounds", offsetof(T, mbDebugRenderBoneBounds), &GetMetaClassDescription<bool>},
            {"mbShowNormals", offsetof(T, mbShowNormals), &GetMetaClassDescription<bool>},
            {"mbShowTangents", offsetof(T, mbShowTangents), &GetMetaClassDescription<bool>},
            {"mbShowBitangents", offsetof(T, mbShowBitangents), &GetMetaClassDescription<bool>},
            {"mbShowBounds", offsetof(T, mbShowBounds), &GetMetaClassDescription<bool>},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_PreloadReferences, &RenderObject_MeshPreloadReferences, nullptr},
                         {eMetaOpId_CollectReferencedHandles, &RenderObject_MeshCollectReferences, nullptr},
                     });
}
#pragma GCC diagnostic pop
} // namespace MeshDescriptionDetail

META_DESCRIPTION_GETTER(RenderObject_Mesh, &MeshDescriptionDetail::DescribeRenderObjectMesh)

MetaClassDescription* RenderObject_Mesh::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<RenderObject_Mesh>();
}
