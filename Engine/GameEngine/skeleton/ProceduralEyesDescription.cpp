// The description of the eyes resource ("eyes"): only its animation part, and a serialise operation
// that reads and writes nothing, so a loaded eyes object is a new one. Attaching it records the
// chore agent's agent as the host and gives the head value its fixed weight before the values are
// bound like any animation's. Then operation 14 of int32, float and bool, which the eyes module
// registers.

#include "animation/AnimationAttach.h"
#include "animation/ChoreAttachRequest.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "scene/agent/Agent.h"
#include "skeleton/ProceduralEyes.h"

namespace
{
constexpr int32_t kEyesOperationId = 14;
constexpr int32_t kSetupChoreResourceAnswer = 1;

int32_t EyesSerialize(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

int32_t EyesGetLength(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<float*>(pUserData) = static_cast<const ProceduralEyes*>(pObj)->mLength;
    return eMetaOp_Succeed;
}

int32_t EyesSetupChoreResource(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return kSetupChoreResourceAnswer;
}

int32_t EyesAttachToController(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* eyes = static_cast<ProceduralEyes*>(pObj);
    if (eyes == nullptr || pUserData == nullptr)
        return eMetaOp_Succeed;
    eyes->mpHostAgent = static_cast<ChoreAttachRequest*>(pUserData)->GetAgent();
    eyes->mpThirdValue->mFixedWeight = eyes->mThirdValueWeight;
    return AnimationAttachToController(pObj, pType, pMember, pUserData);
}

void DescribeProceduralEyes(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[4];
    BeginDescription<ProceduralEyes>(d, "ProceduralEyes");
    d->mpExt = "eyes";
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_Animation", 0, &GetMetaClassDescription<Animation>, MetaMemberDescription::eFlag_BaseClass},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &EyesSerialize, nullptr},
                         {eMetaOpId_GetLength, &EyesGetLength, nullptr},
                         {eMetaOpId_SetupChoreResource, &EyesSetupChoreResource, nullptr},
                         {eMetaOpId_AttachToController, &EyesAttachToController, nullptr},
                     });
}

int32_t EyesModuleOperation(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

constexpr int32_t kEyesGetterPosition = 147;
constexpr int32_t kEyesRegistrarPosition = 4;
const MetaRegistrationRow kEyesGetters[] = {
    {kEyesGetterPosition, &DescribeMetaType<ProceduralEyes>},
};
const MetaRegistrationRow kEyesRegistrars[] = {
    {kEyesRegistrarPosition, &ProceduralEyes::RegisterMetaOperations},
};
} // namespace

META_DESCRIPTION_GETTER(ProceduralEyes, &DescribeProceduralEyes)

MetaClassDescription* ProceduralEyes::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<ProceduralEyes>();
}

void ProceduralEyes::RegisterMetaOperations()
{
    static const MetaOperationRow kRows[] = {
        {&::GetMetaClassDescription<int32_t>, &EyesModuleOperation},
        {&::GetMetaClassDescription<float>, &EyesModuleOperation},
        {&::GetMetaClassDescription<bool>, &EyesModuleOperation},
    };
    static MetaOperationDescription sRecords[std::size(kRows)];
    RegisterOperationRows(kEyesOperationId, sRecords, kRows);
}

void ContributeEyesMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::OperationRegistrars, kEyesRegistrars);
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kEyesGetters);
}
