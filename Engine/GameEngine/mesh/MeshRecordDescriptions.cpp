// Descriptions of the mesh render object's instance records. Only a mesh instance describes members
// (its mesh, scene properties, bounds, levels of detail, vertex animation and two flags); the other
// records can be created, copied and destroyed through the meta system and their arrays walked,
// but they hold nothing that serialises.

#include <cstddef>

#include "mesh/MeshContainers.h"
#include "mesh/MeshRecordTypes.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/PropertySet.h"
#include "resources/HandleLockDescriber.h"

namespace
{
void DescribeMeshInstance(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[8];
    BeginDescription<MeshInstance>(d, "RenderObject_Mesh::MeshInstance");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mhD3DMesh", offsetof(MeshInstance, mhD3DMesh), &GetMetaClassDescription<Handle<D3DMesh>>},
                      {"mhSceneProperties", offsetof(MeshInstance, mhSceneProperties),
                       &GetMetaClassDescription<HandleLock<PropertySet>>},
                      {"mBoundingSphere", offsetof(MeshInstance, mBoundingSphere), &GetMetaClassDescription<Sphere>},
                      {"mBoundingBox", offsetof(MeshInstance, mBoundingBox), &GetMetaClassDescription<BoundingBox>},
                      {"mLODs", offsetof(MeshInstance, mLODs), &GetMetaClassDescription<DCArray<MeshLODInstance>>},
                      {"mVertexAnimationInstances", offsetof(MeshInstance, mVertexAnimationInstances),
                       &GetMetaClassDescription<DCArray<MeshVertexAnimationInstance>>},
                      {"mbDeformable", offsetof(MeshInstance, mbDeformable), &GetMetaClassDescription<bool>},
                      {"mbVisible", offsetof(MeshInstance, mbVisible), &GetMetaClassDescription<bool>},
                  });
#pragma GCC diagnostic pop
}

template <class T>
void DescribeFunctionsOnly(MetaClassDescription* d)
{
    BeginDescription<T>(d, MetaTypeNameOf(MetaTypeTag<T>{}));
}
} // namespace

META_DESCRIPTION_GETTER(MeshInstance, &DescribeMeshInstance)
META_DESCRIPTION_GETTER(MeshLODInstance, &DescribeFunctionsOnly<MeshLODInstance>)
META_DESCRIPTION_GETTER(MeshTriangleSetInstance, &DescribeFunctionsOnly<MeshTriangleSetInstance>)
META_DESCRIPTION_GETTER(MeshTextureInstance, &DescribeFunctionsOnly<MeshTextureInstance>)
META_DESCRIPTION_GETTER(MeshBonePaletteInstance, &DescribeFunctionsOnly<MeshBonePaletteInstance>)
META_DESCRIPTION_GETTER(MeshVertexStateInstance, &DescribeFunctionsOnly<MeshVertexStateInstance>)
META_DESCRIPTION_GETTER(MeshVertexAnimationInstance, &DescribeFunctionsOnly<MeshVertexAnimationInstance>)
META_DESCRIPTION_GETTER(MeshLegacyTextureAnimatedValues, &DescribeFunctionsOnly<MeshLegacyTextureAnimatedValues>)
META_DESCRIPTION_GETTER(QXLightEnvGroupInstance, &DescribeFunctionsOnly<QXLightEnvGroupInstance>)
META_DESCRIPTION_GETTER(QXMaterialInstance, &DescribeFunctionsOnly<QXMaterialInstance>)
META_DESCRIPTION_GETTER(QXMaterialTransformInstance, &DescribeFunctionsOnly<QXMaterialTransformInstance>)

void RegisterMeshRecordTypes()
{
    GetMetaClassDescription<MeshTriangleSetInstance>();
    GetMetaClassDescription<MeshLODInstance>();
    GetMetaClassDescription<MeshTextureInstance>();
    GetMetaClassDescription<MeshBonePaletteInstance>();
    GetMetaClassDescription<MeshVertexStateInstance>();
    GetMetaClassDescription<MeshVertexAnimationInstance>();
    GetMetaClassDescription<MeshLegacyTextureAnimatedValues>();
    GetMetaClassDescription<QXLightEnvGroupInstance>();
    GetMetaClassDescription<QXMaterialTransformInstance>();
    GetMetaClassDescription<QXMaterialInstance>();
    GetMetaClassDescription<MeshInstance>();
    RegisterMeshContainers();
}
