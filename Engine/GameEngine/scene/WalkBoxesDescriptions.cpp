// Descriptions of the walk boxes and their records, in stored order:
//
//   type              members (block unless the type has no block)                     operations
//   WalkBoxes "wbox"  mName, mTris, mVerts, mNormals, mQuads (0x20)                     serialise, name
//   WalkBoxes::Tri    mFootstepMaterial, mFlags, mNormal, mQuadBuddy, mMaxRadius,       none
//                     mVerts, mEdgeInfo, mVertOffsets, mVertScales
//   WalkBoxes::Edge   mV1, mV2, mEdgeDest, mEdgeDestEdge, mEdgeDir, mMaxRadius          none
//                     (its leading flags word is not described, so never stored)
//   WalkBoxes::Vert   mFlags, mPos                                                      none
//   WalkBoxes::Quad   mVerts                                                            none
//
// Serialising a walk box, read or written, runs the member pass and then turns the quads into
// triangles and rebuilds the derived data (scene/WalkBoxes.h).

#include <cstddef>

#include "core/diag/Diagnostics.h"
#include "meta/MetaDescriptionTables.h"
#include "scene/SceneContainers.h"
#include "scene/WalkBoxes.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
int32_t WalkBoxesSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription* pContext, void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    auto* boxes = static_cast<WalkBoxes*>(pObj);
    const int32_t result =
        MetaOperation_SerializeDefault(pObj, GetMetaClassDescription<WalkBoxes>(), pContext, pUserData);
    if (result != eMetaOp_Succeed)
        return result;
    if (!boxes->IndicesAreValid())
    {
        EngineLog(LogLevel::Ordinary, nullptr, "WalkBoxes %s: a triangle or quad names a vertex that does not exist\n",
                  boxes->mName.c_str());
        return eMetaOp_Fail;
    }
    return boxes->ConvertQuads() ? eMetaOp_Succeed : eMetaOp_OutOfMemory;
}

int32_t WalkBoxesSetName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    static_cast<WalkBoxes*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeWalkBoxes(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[5];
    static MetaOperationDescription sOperations[2];
    BeginDescription<WalkBoxes>(d, "WalkBoxes");
    d->mpExt = "wbox";
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(WalkBoxes, mName), &GetMetaClassDescription<String>},
                      {"mTris", offsetof(WalkBoxes, mTris), &GetMetaClassDescription<DCArray<WalkBoxes::Tri>>},
                      {"mVerts", offsetof(WalkBoxes, mVerts), &GetMetaClassDescription<DCArray<WalkBoxes::Vert>>},
                      {"mNormals", offsetof(WalkBoxes, mNormals), &GetMetaClassDescription<DCArray<Vector3>>},
                      {"mQuads", offsetof(WalkBoxes, mQuads), &GetMetaClassDescription<DCArray<WalkBoxes::Quad>>, 0x20},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &WalkBoxesSerialize, nullptr},
                         {eMetaOpId_SetObjectName, &WalkBoxesSetName, nullptr},
                     });
}

void DescribeWalkBoxTri(MetaClassDescription* d)
{
    using Tri = WalkBoxes::Tri;
    static MetaMemberDescription sMembers[9];
    BeginDescription<Tri>(d, "WalkBoxes::Tri");
    AddMemberRows(d, sMembers,
                  {
                      {"mFootstepMaterial", offsetof(Tri, mFootstepMaterial),
                       &GetMetaClassDescription<SoundFootsteps::EnumMaterial>},
                      {"mFlags", offsetof(Tri, mFlags), &GetMetaClassDescription<Flags>},
                      {"mNormal", offsetof(Tri, mNormal), &GetMetaClassDescription<int32_t>},
                      {"mQuadBuddy", offsetof(Tri, mQuadBuddy), &GetMetaClassDescription<int32_t>},
                      {"mMaxRadius", offsetof(Tri, mMaxRadius), &GetMetaClassDescription<float>},
                      {"mVerts", offsetof(Tri, mVerts), &GetMetaClassDescription<SArray<int, 3>>},
                      {"mEdgeInfo", offsetof(Tri, mEdgeInfo), &GetMetaClassDescription<SArray<WalkBoxes::Edge, 3>>},
                      {"mVertOffsets", offsetof(Tri, mVertOffsets), &GetMetaClassDescription<SArray<int, 3>>},
                      {"mVertScales", offsetof(Tri, mVertScales), &GetMetaClassDescription<SArray<float, 3>>},
                  });
}

void DescribeWalkBoxEdge(MetaClassDescription* d)
{
    using Edge = WalkBoxes::Edge;
    static MetaMemberDescription sMembers[6];
    BeginDescription<Edge>(d, "WalkBoxes::Edge");
    AddMemberRows(d, sMembers,
                  {
                      {"mV1", offsetof(Edge, mV1), &GetMetaClassDescription<int32_t>},
                      {"mV2", offsetof(Edge, mV2), &GetMetaClassDescription<int32_t>},
                      {"mEdgeDest", offsetof(Edge, mEdgeDest), &GetMetaClassDescription<int32_t>},
                      {"mEdgeDestEdge", offsetof(Edge, mEdgeDestEdge), &GetMetaClassDescription<int32_t>},
                      {"mEdgeDir", offsetof(Edge, mEdgeDir), &GetMetaClassDescription<int32_t>},
                      {"mMaxRadius", offsetof(Edge, mMaxRadius), &GetMetaClassDescription<float>},
                  });
}

void DescribeWalkBoxVert(MetaClassDescription* d)
{
    using Vert = WalkBoxes::Vert;
    static MetaMemberDescription sMembers[2];
    BeginDescription<Vert>(d, "WalkBoxes::Vert");
    AddMemberRows(d, sMembers,
                  {
                      {"mFlags", offsetof(Vert, mFlags), &GetMetaClassDescription<Flags>},
                      {"mPos", offsetof(Vert, mPos), &GetMetaClassDescription<Vector3>},
                  });
}

void DescribeWalkBoxQuad(MetaClassDescription* d)
{
    using Quad = WalkBoxes::Quad;
    static MetaMemberDescription sMembers[1];
    BeginDescription<Quad>(d, "WalkBoxes::Quad");
    AddMemberRows(d, sMembers, {{"mVerts", offsetof(Quad, mVerts), &GetMetaClassDescription<SArray<int, 4>>}});
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(WalkBoxes, &DescribeWalkBoxes)
META_DESCRIPTION_GETTER(WalkBoxes::Tri, &DescribeWalkBoxTri)
META_DESCRIPTION_GETTER(WalkBoxes::Edge, &DescribeWalkBoxEdge)
META_DESCRIPTION_GETTER(WalkBoxes::Vert, &DescribeWalkBoxVert)
META_DESCRIPTION_GETTER(WalkBoxes::Quad, &DescribeWalkBoxQuad)
