// The stored form of a light probe's tetrahedral mesh: its two counts member-wise, then the cells,
// vertices and hull vectors as one run of raw bytes (72 bytes per cell, 24 per vertex). The size
// comes from counts read from outside, so it is worked out in 64 bits and checked against the
// bytes left before anything is allocated; a mesh whose indices do not fit its counts is refused.

#include "core/diag/Diagnostics.h"
#include "core/geometry/TetrahedralMeshData.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "scene/SceneSerialize.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

#include <cstddef>

namespace
{
int32_t RefuseMesh(TetrahedralMeshData& mesh, int32_t result, const char* why)
{
    mesh.Free();
    return RefuseDataWith(result, "TetrahedralMeshData", "%s", why);
}

int32_t SerializeTetrahedralMesh(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext,
                                 void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!pObj || !stream)
        return eMetaOp_Fail;
    TetrahedralMeshData& mesh = *static_cast<TetrahedralMeshData*>(pObj);
    if (stream->IsRead())
        mesh.Free();
    const int32_t members = MetaOperation_SerializeDefault(pObj, pObjDescription, pContext, pUserData);
    if (members != eMetaOp_Succeed)
        return stream->IsRead() ? RefuseMesh(mesh, members, "counts cut short") : members;
    const int64_t size = TetrahedralMeshData::BlockSizeFor(mesh.mTetrahedraCount, mesh.mVertexCount);
    if (!stream->IsRead())
    {
        if (size > 0)
            stream->SerializeBytes(mesh.mpBlock, static_cast<uint32_t>(size));
        return eMetaOp_Succeed;
    }
    if (size < 0)
        return RefuseMesh(mesh, eMetaOp_Fail, "negative or oversized counts");
    if (!stream->CountFits(size, 1))
        return RefuseMesh(mesh, eMetaOp_Fail, "cells and vertices past the bytes left");
    if (!mesh.Allocate())
        return RefuseMesh(mesh, eMetaOp_OutOfMemory, "no memory for the cells and vertices");
    if (size > 0)
        stream->SerializeBytes(mesh.mpBlock, static_cast<uint32_t>(size));
    if (!mesh.Validate())
        return RefuseMesh(mesh, eMetaOp_Fail, "indices outside the mesh");
    return eMetaOp_Succeed;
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
