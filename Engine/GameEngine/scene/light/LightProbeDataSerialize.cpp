#include "scene/light/LightProbeDataSerialize.h"

#include "core/diag/Diagnostics.h"
#include "meta/MetaClassDescription.h"
#include "scene/light/LightProbeContainers.h"
#include "scene/light/LightProbeData.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"
#include "streams/SerializedVersionInfo.h"

namespace
{
constexpr const char* kCategory = "LightProbeData";

// The members of older layouts, read into a scratch record while the member pass runs.
struct LegacyProbeMembers
{
    DCArray<LightProbeData::Tetrahedra> mTetrahedra;
    DCArray<Vector3> mVertices;
    DCArray<Vector3> mHullRays;
    DCArray<LightProbeData::ProbeSH> mProbeSH;
    int32_t mTetrahedraCount = 0;
    int32_t mProbeCount = 0;
    bool mbFailed = false;
};

bool IsMember(const SerializedVersionMemberDesc& member, const char* name)
{
    return member.mName.Compare(String(name)) == 0;
}

template <class T>
bool ReadLegacy(MetaStream* pStream, LegacyProbeMembers& legacy, T& target)
{
    MetaClassDescription* type = GetMetaClassDescription<T>();
    // Consumed either way: a member that fails to read fails the probe data.
    if (!type || GetSerializeOperation(type)(&target, type, nullptr, pStream) != eMetaOp_Succeed)
        legacy.mbFailed = true;
    return true;
}

bool LegacyMemberHandler(MetaStream* pStream, const SerializedVersionMemberDesc* pMember, void* pUserData)
{
    auto* legacy = static_cast<LegacyProbeMembers*>(pUserData);
    if (!pStream || !pMember || !legacy || !pStream->IsRead())
        return false;
    if (IsMember(*pMember, "mTetrahedra"))
        return ReadLegacy(pStream, *legacy, legacy->mTetrahedra);
    if (IsMember(*pMember, "mVertices"))
        return ReadLegacy(pStream, *legacy, legacy->mVertices);
    if (IsMember(*pMember, "mHullRays"))
        return ReadLegacy(pStream, *legacy, legacy->mHullRays);
    if (IsMember(*pMember, "mProbeSH"))
        return ReadLegacy(pStream, *legacy, legacy->mProbeSH);
    if (IsMember(*pMember, "mTetrahedraCount"))
        return ReadLegacy(pStream, *legacy, legacy->mTetrahedraCount);
    if (IsMember(*pMember, "mProbeCount"))
        return ReadLegacy(pStream, *legacy, legacy->mProbeCount);
    return false;
}

int32_t Refuse(LightProbeData& probes, int32_t result, const char* why)
{
    probes.mTetrahedralMeshData.Free();
    probes.FreeProbes();
    return RefuseDataWith(result, kCategory, "%s: %s", probes.mName.c_str(), why);
}

// Version 2: the probe records follow the members raw.
int32_t ReadProbeBlock(MetaStream& stream, LightProbeData& probes)
{
    const int64_t size = LightProbeData::ProbeBlockSizeFor(probes.mTetrahedralMeshData.mVertexCount);
    if (size < 0 || !stream.CountFits(size, 1))
        return Refuse(probes, eMetaOp_Fail, "probe records past the bytes left");
    if (!probes.AllocateProbes())
        return Refuse(probes, eMetaOp_OutOfMemory, "no memory for the probe records");
    if (size > 0)
        stream.SerializeBytes(probes.mpProbes, static_cast<uint32_t>(size));
    return eMetaOp_Succeed;
}

// Version 1: the counts were members of their own; the mesh block, then the probe block, follow raw.
int32_t ReadVersion1(MetaStream& stream, LightProbeData& probes, const LegacyProbeMembers& legacy)
{
    TetrahedralMeshData& mesh = probes.mTetrahedralMeshData;
    mesh.Free();
    const int64_t meshSize = TetrahedralMeshData::BlockSizeFor(legacy.mTetrahedraCount, legacy.mProbeCount);
    const int64_t probeSize = LightProbeData::ProbeBlockSizeFor(legacy.mProbeCount);
    if (meshSize < 0 || probeSize < 0 || !stream.CountFits(meshSize + probeSize, 1))
        return Refuse(probes, eMetaOp_Fail, "cells and probes past the bytes left");
    mesh.mTetrahedraCount = legacy.mTetrahedraCount;
    mesh.mVertexCount = legacy.mProbeCount;
    if (!probes.AllocateProbes() || !mesh.Allocate())
        return Refuse(probes, eMetaOp_OutOfMemory, "no memory for the cells and probes");
    if (meshSize > 0)
        stream.SerializeBytes(mesh.mpBlock, static_cast<uint32_t>(meshSize));
    if (probeSize > 0)
        stream.SerializeBytes(probes.mpProbes, static_cast<uint32_t>(probeSize));
    if (!mesh.Validate())
        return Refuse(probes, eMetaOp_Fail, "indices outside the mesh");
    return eMetaOp_Succeed;
}

// Version 0: everything comes from the arrays.
int32_t ReadVersion0(LightProbeData& probes, const LegacyProbeMembers& legacy)
{
    TetrahedralMeshData& mesh = probes.mTetrahedralMeshData;
    mesh.Free();
    const int32_t probeCount = legacy.mProbeSH.GetSize();
    if (legacy.mVertices.GetSize() < probeCount || legacy.mHullRays.GetSize() < probeCount)
        return Refuse(probes, eMetaOp_Fail, "fewer vertices or hull rays than probes");
    mesh.mTetrahedraCount = legacy.mTetrahedra.GetSize();
    mesh.mVertexCount = probeCount;
    if (!probes.AllocateProbes() || !mesh.Allocate())
        return Refuse(probes, eMetaOp_OutOfMemory, "no memory for the cells and probes");
    for (int32_t i = 0; i < mesh.mTetrahedraCount; ++i)
        mesh.mpTetrahedra[i] = LightProbeData::ConvertLegacyTetrahedron(legacy.mTetrahedra[i]);
    for (int32_t j = 0; j < probeCount; ++j)
    {
        probes.mpProbes[j] = LightProbeData::PackLegacyProbe(legacy.mProbeSH[j]);
        mesh.mpVertices[j] = legacy.mVertices[j];
        mesh.mpHullVectors[j] = legacy.mHullRays[j];
    }
    if (!mesh.Validate())
        return Refuse(probes, eMetaOp_Fail, "indices outside the mesh");
    return eMetaOp_Succeed;
}
} // namespace

int32_t LightProbeDataSerialize(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext,
                                void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!pObj || !stream)
        return eMetaOp_Fail;
    LightProbeData& probes = *static_cast<LightProbeData*>(pObj);
    MetaClassDescription* type = GetMetaClassDescription<LightProbeData>();
    if (!stream->IsRead())
        probes.mVersion = LightProbeData::kCurrentVersion;
    else
        probes.FreeProbes();

    LegacyProbeMembers legacy;
    stream->PushMemberHandler(&LegacyMemberHandler, &legacy);
    const int32_t members = MetaOperation_SerializeDefault(pObj, type, pContext, pUserData);
    stream->PopMemberHandler();
    (void)pObjDescription;

    if (!stream->IsRead())
    {
        if (members != eMetaOp_Succeed)
            return members;
        // A reader takes one record per vertex: a block of another size would misplace what follows.
        const int64_t size = LightProbeData::ProbeBlockSizeFor(probes.mTetrahedralMeshData.mVertexCount);
        if (size != probes.mProbeBlockSize)
            return RefuseDataWith(eMetaOp_Fail, kCategory, "%s: probe records do not match the vertices",
                                  probes.mName.c_str());
        if (size > 0)
            stream->SerializeBytes(probes.mpProbes, static_cast<uint32_t>(size));
        return members;
    }
    if (legacy.mbFailed)
        return Refuse(probes, eMetaOp_Fail, "an older member does not read");
    if (members != eMetaOp_Succeed)
        return Refuse(probes, members, "members cut short");
    if (probes.mVersion >= LightProbeData::kCurrentVersion)
        return ReadProbeBlock(*stream, probes);
    const int32_t converted =
        probes.mVersion == 1 ? ReadVersion1(*stream, probes, legacy) : ReadVersion0(probes, legacy);
    if (converted != eMetaOp_Succeed)
        return converted;
    stream->SetStreamFlag(eMetaStreamFlag_Converted);
    return eMetaOp_Succeed;
}
