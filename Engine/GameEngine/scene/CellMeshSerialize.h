#pragma once

// The stored form of a single-block cell mesh (a tetrahedral mesh, a triangle set): its counts
// member-wise, then the cells, vertices and hull vectors as one run of raw bytes. The size comes
// from counts read from outside, so it is worked out in 64 bits and checked against the bytes left
// before anything is allocated; a mesh whose indices do not fit its counts is refused.

#include <cstdint>

#include "core/diag/Diagnostics.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

template <class Mesh>
int32_t RefuseCellMesh(Mesh& mesh, int32_t result, const char* category, const char* why)
{
    mesh.Free();
    return RefuseDataWith(result, category, "%s", why);
}

// Operation 74 of a cell mesh; `cellCount` names the mesh's count of cells.
template <class Mesh, int32_t Mesh::*cellCount>
int32_t SerializeCellMesh(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext,
                          void* pUserData, const char* category)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!pObj || !stream)
        return eMetaOp_Fail;
    Mesh& mesh = *static_cast<Mesh*>(pObj);
    if (stream->IsRead())
        mesh.Free();
    const int32_t members = MetaOperation_SerializeDefault(pObj, pObjDescription, pContext, pUserData);
    if (members != eMetaOp_Succeed)
        return stream->IsRead() ? RefuseCellMesh(mesh, members, category, "counts cut short") : members;
    const int64_t size = Mesh::BlockSizeFor(mesh.*cellCount, mesh.mVertexCount);
    if (!stream->IsRead())
    {
        if (size > 0)
            stream->SerializeBytes(mesh.mpBlock, static_cast<uint32_t>(size));
        return eMetaOp_Succeed;
    }
    if (size < 0)
        return RefuseCellMesh(mesh, eMetaOp_Fail, category, "negative or oversized counts");
    if (!stream->CountFits(size, 1))
        return RefuseCellMesh(mesh, eMetaOp_Fail, category, "cells and vertices past the bytes left");
    if (!mesh.Allocate())
        return RefuseCellMesh(mesh, eMetaOp_OutOfMemory, category, "no memory for the cells and vertices");
    if (size > 0)
        stream->SerializeBytes(mesh.mpBlock, static_cast<uint32_t>(size));
    if (!mesh.Validate())
        return RefuseCellMesh(mesh, eMetaOp_Fail, category, "indices outside the mesh");
    return eMetaOp_Succeed;
}
