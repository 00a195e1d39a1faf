// Descriptions of the light probe data and its legacy records, in stored order:
//
//   type                         members                                          operations
//   LightProbeData "probe"       mName, mVersion, mTetrahedralMeshData            serialise, name
//   LightProbeData::Tetrahedra   mPointIndex, mNeighbourIndex, mMatrix            none
//   LightProbeData::ProbeSH      mRed, mGreen, mBlue                              none
//
// with the arrays of the two records and Handle<LightProbeData>.

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "resources/HandleTypeSupport.h"
#include "scene/SceneSerialize.h"
#include "scene/light/LightProbeContainers.h"
#include "scene/light/LightProbeData.h"
#include "scene/light/LightProbeDataSerialize.h"

namespace
{
int32_t LightProbeDataSetName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    static_cast<LightProbeData*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeLightProbeData(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sOperations[2];
    BeginDescription<LightProbeData>(d, "LightProbeData");
    d->mpExt = "probe";
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(LightProbeData, mName), &GetMetaClassDescription<String>},
                      {"mVersion", offsetof(LightProbeData, mVersion), &GetMetaClassDescription<int32_t>},
                      {"mTetrahedralMeshData", offsetof(LightProbeData, mTetrahedralMeshData),
                       &GetMetaClassDescription<TetrahedralMeshData>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &LightProbeDataSerialize, nullptr},
                         {eMetaOpId_SetObjectName, &LightProbeDataSetName, nullptr},
                     });
}

void DescribeLightProbeTetrahedra(MetaClassDescription* d)
{
    using Tetrahedra = LightProbeData::Tetrahedra;
    static MetaMemberDescription sMembers[3];
    BeginDescription<Tetrahedra>(d, "LightProbeData::Tetrahedra");
    AddMemberRows(
        d, sMembers,
        {
            {"mPointIndex", offsetof(Tetrahedra, mPointIndex), &GetMetaClassDescription<SArray<int, 4>>},
            {"mNeighbourIndex", offsetof(Tetrahedra, mNeighbourIndex), &GetMetaClassDescription<SArray<int, 4>>},
            {"mMatrix", offsetof(Tetrahedra, mMatrix), &GetMetaClassDescription<Matrix4>},
        });
}

void DescribeLightProbeSH(MetaClassDescription* d)
{
    using ProbeSH = LightProbeData::ProbeSH;
    static MetaMemberDescription sMembers[3];
    BeginDescription<ProbeSH>(d, "LightProbeData::ProbeSH");
    AddMemberRows(d, sMembers,
                  {
                      {"mRed", offsetof(ProbeSH, mRed), &GetMetaClassDescription<SArray<float, 9>>},
                      {"mGreen", offsetof(ProbeSH, mGreen), &GetMetaClassDescription<SArray<float, 9>>},
                      {"mBlue", offsetof(ProbeSH, mBlue), &GetMetaClassDescription<SArray<float, 9>>},
                  });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(LightProbeData, &DescribeLightProbeData)
META_DESCRIPTION_GETTER(LightProbeData::Tetrahedra, &DescribeLightProbeTetrahedra)
META_DESCRIPTION_GETTER(LightProbeData::ProbeSH, &DescribeLightProbeSH)

#define CONTAINER_LIST "scene/light/LightProbeContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterLightProbeContainers
#include "streams/ContainerListDefinitions.inl"

void RegisterLightProbeTypes()
{
    GetMetaClassDescription<LightProbeData>();
    GetMetaClassDescription<Handle<LightProbeData>>();
    RegisterLightProbeContainers();
}
