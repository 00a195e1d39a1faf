// Start-up of the legacy dialog resource: its containers, the element and resource descriptions,
// the stream operations of the element id lists, and Handle<DialogResource>.

#include "animation/HandleMixer.h"
#include "dialog/DialogElementContainers.h"
#include "dialog/DialogResource.h"
#include "dialog/DialogStartUp.h"
#include "meta/DArrayDescriber.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/HandleTypeSupport.h"
#include "streams/DArraySerialize.h"

#define CONTAINER_LIST "dialog/DialogContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterDialogElementContainers
#include "streams/ContainerListDefinitions.inl"

namespace
{
void DescribeDialogHandleTypes()
{
    GetMetaClassDescription<Handle<DialogResource>>();
    RegisterCreateAnimMixerOp<DialogResource>();
}
constexpr int32_t kDialogHandlePosition = 1;
const MetaRegistrationRow kDialogGroups[] = {
    {kDialogHandlePosition, &DescribeDialogHandleTypes},
};
} // namespace

void RegisterDialogResourceTypes()
{
    RegisterDialogElementContainers();
    RegisterContainerSerialize<DArray<int>>();
    RegisterContainerSerialize<DArray<DialogExchange::ExchangeElem>>();
    GetMetaClassDescription<DialogBase>();
    GetMetaClassDescription<DialogDialog>();
    GetMetaClassDescription<DialogBranch>();
    GetMetaClassDescription<DialogItem>();
    GetMetaClassDescription<DialogExchange::ExchangeElem>();
    GetMetaClassDescription<DialogExchange>();
    GetMetaClassDescription<DialogLine>();
    GetMetaClassDescription<DialogText>();
    GetMetaClassDescription<DialogResource>();
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kDialogGroups);
    RegisterMetaTypes();
}
