// The stored form of a light probe's tetrahedral mesh: its two counts member-wise, then the cells,
// vertices and hull vectors as one run of raw bytes (72 bytes per cell, 24 per vertex), read and
// written as every cell mesh is (scene/CellMeshSerialize.h).

#include "core/geometry/TetrahedralMeshData.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "scene/CellMeshSerialize.h"
#include "scene/SceneSerialize.h"

#include <cstddef>

namespace
{
int32_t SerializeTetrahedralMesh(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext,
                                 void* pUserData)
{
    return SerializeCellMesh<TetrahedralMeshData, &TetrahedralMeshData::mTetrahedraCount>(
        pObj, pObjDescription, pContext, pUserData, "TetrahedralMeshData");
}

void DescribeTetrahedralMesh(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[1];
    BeginDescription<TetrahedralMeshData>(d, "TetrahedralMeshData");
    AddMemberRows(
        d, sMembers,
        {
            {"mTetrahedraCount", offsetof(TetrahedralMeshData, mTetrahedraCount), &GetMetaClassDescription<int32_t>},
            {"mVertexCount", offsetof(TetrahedralMeshData, mVertexCount), &GetMetaClassDescription<int32_t>},
        });
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &SerializeTetrahedralMesh, nullptr}});
}
} // namespace

META_DESCRIPTION_GETTER(TetrahedralMeshData, &DescribeTetrahedralMesh)
