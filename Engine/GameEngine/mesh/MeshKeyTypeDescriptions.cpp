// Descriptions of the mesh module's one-word key types: each one int32 member and operation 4,
// which answers success (the tools ask it of types they may show as a single value).

#include <cstddef>

#include "mesh/MeshKeyTypes.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"

namespace
{
int32_t AnswerSuccess(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

void DescribeCameraFacingTypes(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    BeginDescription<CameraFacingTypes>(d, "CameraFacingTypes");
    AddMemberRows(
        d, sMembers,
        {{"mCameraFacingType", offsetof(CameraFacingTypes, mCameraFacingType), &GetMetaClassDescription<int32_t>}});
    AddOperationRows(d, sOperations, {{eMetaOpId_NoName4, &AnswerSuccess, nullptr}});
}

void DescribeZTestFunction(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    BeginDescription<ZTestFunction>(d, "ZTestFunction");
    AddMemberRows(d, sMembers,
                  {{"mZTestType", offsetof(ZTestFunction, mZTestType), &GetMetaClassDescription<int32_t>}});
    AddOperationRows(d, sOperations, {{eMetaOpId_NoName4, &AnswerSuccess, nullptr}});
}

// Their places in the engine's order of description getters.
const MetaRegistrationRow kMeshKeyTypeGetters[] = {
    {17, &DescribeMetaType<CameraFacingTypes>},
    {184, &DescribeMetaType<ZTestFunction>},
};
} // namespace

META_DESCRIPTION_GETTER(CameraFacingTypes, &DescribeCameraFacingTypes)
META_DESCRIPTION_GETTER(ZTestFunction, &DescribeZTestFunction)

void RegisterMeshKeyTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kMeshKeyTypeGetters);
    RegisterMetaTypes();
}
