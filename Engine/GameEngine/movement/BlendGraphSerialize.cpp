#include "movement/BlendGraphSerialize.h"

#include <cstddef>
#include <memory>

#include "core/geometry/TetrahedralMeshData.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "movement/BlendGraph.h"
#include "movement/BlendGraphGeometry.h"
#include "scene/CellMeshSerialize.h"
#include "scene/SceneSerialize.h"

namespace
{
int32_t SerializeTriangleSet(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext,
                             void* pUserData)
{
    return SerializeCellMesh<DelaunayTriangleSet, &DelaunayTriangleSet::mTriCount>(pObj, pObjDescription, pContext,
                                                                                   pUserData, "DelaunayTriangleSet");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeTriangleSet(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[1];
    BeginDescription<DelaunayTriangleSet>(d, "DelaunayTriangleSet");
    AddMemberRows(d, sMembers,
                  {
                      {"mTriCount", offsetof(DelaunayTriangleSet, mTriCount), &GetMetaClassDescription<int32_t>},
                      {"mVertexCount", offsetof(DelaunayTriangleSet, mVertexCount), &GetMetaClassDescription<int32_t>},
                  });
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &SerializeTriangleSet, nullptr}});
}
#pragma GCC diagnostic pop

// The geometry object of a dimension and its type, or null for a dimension without one.
void* GeometryObject(BlendGraphGeometry& geometry, MetaClassDescription*& type)
{
    switch (geometry.mDimensions)
    {
    case 1: type = GetMetaClassDescription<KeyframedValue<int32_t>>(); return &geometry.mKeys;
    case 2: type = GetMetaClassDescription<DelaunayTriangleSet>(); return &geometry.mTriangles;
    case 3: type = GetMetaClassDescription<TetrahedralMeshData>(); return &geometry.mTetrahedra;
    default: type = nullptr; return nullptr;
    }
}

int32_t SerializeGeometry(BlendGraphGeometry& geometry, void* pUserData)
{
    MetaClassDescription* type = nullptr;
    void* object = GeometryObject(geometry, type);
    if (object == nullptr)
        return eMetaOp_Succeed;
    return PerformMetaOperation(object, type, nullptr, eMetaOpId_Serialize, &MetaOperation_SerializeDefault, pUserData);
}

void PadDampeningConstants(BlendGraph& graph)
{
    while (graph.mDampeningConstants.GetSize() < graph.mNumDimensions && graph.mDampeningConstants.GetSize() < 3)
        graph.mDampeningConstants.Push(graph.mDampeningConstants.GetSize() == 0 ? kBlendFirstAxisDampening
                                                                                : kBlendOtherAxisDampening);
}
} // namespace

META_DESCRIPTION_GETTER(DelaunayTriangleSet, &DescribeTriangleSet)

int32_t SerializeBlendGraph(void* pObj, MetaClassDescription* pObjDescription, MetaMemberDescription* pContext,
                            void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (pObj == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    BlendGraph& graph = *static_cast<BlendGraph*>(pObj);
    const bool reading = stream->IsRead();
    if (!reading)
        graph.mVersion = kBlendGraphStoredVersion;
    const int32_t members = MetaOperation_SerializeDefault(pObj, pObjDescription, pContext, pUserData);
    if (members != eMetaOp_Succeed)
        return members;
    if (graph.mVersion < kBlendGraphStoredVersion)
        graph.mNumGeometryDimensions = graph.mNumDimensions;

    // Only a geometry of the dimension the graph names is written.
    bool hasGeometry = !reading && graph.mpGeometry && graph.mpGeometry->mDimensions == graph.mNumGeometryDimensions;
    const int32_t flag = PerformMetaOperation(&hasGeometry, GetMetaClassDescription<bool>(), nullptr,
                                              eMetaOpId_Serialize, &MetaOperation_SerializeDefault, pUserData);
    if (flag != eMetaOp_Succeed)
        return flag;
    int32_t result = eMetaOp_Succeed;
    if (!reading && hasGeometry)
    {
        result = SerializeGeometry(const_cast<BlendGraphGeometry&>(*graph.mpGeometry), pUserData);
    }
    else if (reading)
    {
        graph.mpGeometry.reset();
        if (hasGeometry && graph.mVersion != 0 && graph.mNumGeometryDimensions >= 1 &&
            graph.mNumGeometryDimensions <= 3)
        {
            auto geometry = std::make_shared<BlendGraphGeometry>(graph.mNumGeometryDimensions);
            if (geometry == nullptr)
                return eMetaOp_OutOfMemory;
            result = SerializeGeometry(*geometry, pUserData);
            if (result == eMetaOp_Succeed)
                graph.mpGeometry = geometry;
        }
    }
    PadDampeningConstants(graph);
    return result;
}
