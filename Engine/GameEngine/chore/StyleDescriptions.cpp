// The type descriptions of the style idle module: the per-agent Style, the style idle manager's
// fade record and maps, the style idle transitions resource ("trans") with its three operations, and its
// run-time instance; and their start-up registration.

#include <cstddef>

#include "animation/HandleMixer.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/Style.h"
#include "chore/StyleIdleContainers.h"
#include "chore/StyleIdleTransitionsRes.h"
#include "chore/StyleIdleTransitionsResInst.h"
#include "chore/StyleStartUp.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/HandleTypeSupport.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
// Operation 2: the resource sets up no control values of its own, so the chore resource gets no
// default "time" and "contribution" curves.
int32_t StyleTransitionsSetup(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

int32_t StyleTransitionsAttach(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj != nullptr && pUserData != nullptr)
        static_cast<StyleIdleTransitionsRes*>(pObj)->AttachToController(
            *static_cast<AttachToControllerInfo*>(pUserData));
    return eMetaOp_Succeed;
}

int32_t StyleTransitionsLength(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData != nullptr)
        *static_cast<float*>(pUserData) = StyleIdleTransitionsRes::GetLength();
    return eMetaOp_Succeed;
}

void DescribeStyle(MetaClassDescription* d)
{
    BeginDescription<Style>(d, "Style");
}

void DescribeFadeData(MetaClassDescription* d)
{
    BeginDescription<StyleIdleManager::FadeData>(d, "StyleIdleManager::FadeData");
}

void DescribeStyleIdleTransitionsRes(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[3];
    BeginDescription<StyleIdleTransitionsRes>(d, "StyleIdleTransitionsRes");
    d->mpExt = "trans";
    AddMemberRows(d, sMembers,
                  {
                      {"mOwningAgent", offsetof(StyleIdleTransitionsRes, mOwningAgent),
                       &GetMetaClassDescription<String>, MetaMemberDescription::eFlag_NotSerialised},
                      {"mGuideName", offsetof(StyleIdleTransitionsRes, mGuideName), &GetMetaClassDescription<String>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_GetLength, &StyleTransitionsLength, nullptr},
                         {eMetaOpId_SetupChoreResource, &StyleTransitionsSetup, nullptr},
                         {eMetaOpId_AttachToController, &StyleTransitionsAttach, nullptr},
                     });
}

// The instance is run-time only: its plain members are described, its pointers are not.
void DescribeStyleIdleTransitionsResInst(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    BeginDescription<StyleIdleTransitionsResInst>(d, "StyleIdleTransitionsResInst");
    AddMemberRows(
        d, sMembers,
        {
            {"mfIncomingContribution", offsetof(StyleIdleTransitionsResInst, mfIncomingContribution),
             &GetMetaClassDescription<float>},
            {"mfOutgoingContribution", offsetof(StyleIdleTransitionsResInst, mfOutgoingContribution),
             &GetMetaClassDescription<float>},
            {"mTransitioning", offsetof(StyleIdleTransitionsResInst, mTransitioning), &GetMetaClassDescription<bool>},
            {"mTransitionValue", offsetof(StyleIdleTransitionsResInst, mTransitionValue),
             &GetMetaClassDescription<String>},
        });
}

constexpr int32_t kStyleIdleTransitionsPosition = 168;
const MetaRegistrationRow kStyleGetters[] = {
    {kStyleIdleTransitionsPosition, &DescribeMetaType<StyleIdleTransitionsRes>},
};

void DescribeStyleHandleTypes()
{
    GetMetaClassDescription<Handle<StyleIdleTransitionsRes>>();
    RegisterCreateAnimMixerOp<StyleIdleTransitionsRes>();
}
constexpr int32_t kStyleHandlePosition = 1;
const MetaRegistrationRow kStyleGroups[] = {
    {kStyleHandlePosition, &DescribeStyleHandleTypes},
};
} // namespace

META_DESCRIPTION_GETTER(Style, &DescribeStyle)
META_DESCRIPTION_GETTER(StyleIdleManager::FadeData, &DescribeFadeData)
META_DESCRIPTION_GETTER(StyleIdleTransitionsRes, &DescribeStyleIdleTransitionsRes)
META_DESCRIPTION_GETTER(StyleIdleTransitionsResInst, &DescribeStyleIdleTransitionsResInst)

#pragma GCC diagnostic pop

void RegisterStyleTypes()
{
    RegisterStyleIdleContainers();
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kStyleGetters);
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kStyleGroups);
    GetMetaClassDescription<Style>();
    GetMetaClassDescription<StyleIdleManager::FadeData>();
    GetMetaClassDescription<StyleIdleTransitionsResInst>();
}
