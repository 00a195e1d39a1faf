// Descriptions of the legacy dialog run-time instances: the three instantiations of the common base
// (made, copied and destroyed through their descriptions) and the item instance (made only by its
// owners, so not through its description).
//
//   DialogBaseInstance<T>  mName, mDialogInstanceID, mbEntered, mbSuspended, mPriority,
//                          mbBackgroundChoreStarted
//   DialogItemInstance     the base, mbDone, mbExited, mbAdvanceLineRequested, mbExecuted,
//                          mbExchangeStarted, mExitBranchLink, mExitTrigger

#include <cstddef>

#include "dialog/DialogBranch.h"
#include "dialog/DialogItemInstance.h"
#include "meta/MetaDescriptionTables.h"

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
template <class T>
void DescribeDialogBaseInstance(MetaClassDescription* d)
{
    using Instance = DialogBaseInstance<T>;
    static MetaMemberDescription sMembers[6];
    BeginDescription<Instance>(d, MetaTypeNameOf(MetaTypeTag<Instance>()));
    AddMemberRows(
        d, sMembers,
        {
            {"mName", offsetof(Instance, mName), &GetMetaClassDescription<String>},
            {"mDialogInstanceID", offsetof(Instance, mDialogInstanceID), &GetMetaClassDescription<int32_t>},
            {"mbEntered", offsetof(Instance, mbEntered), &GetMetaClassDescription<bool>},
            {"mbSuspended", offsetof(Instance, mbSuspended), &GetMetaClassDescription<bool>},
            {"mPriority", offsetof(Instance, mPriority), &GetMetaClassDescription<int32_t>},
            {"mbBackgroundChoreStarted", offsetof(Instance, mbBackgroundChoreStarted), &GetMetaClassDescription<bool>},
        });
}

void DescribeDialogItemInstance(MetaClassDescription* d)
{
    using Base = DialogBaseInstance<DialogItem>;
    static MetaMemberDescription sMembers[8];
    BeginDescription<DialogItemInstance>(d, "DialogItemInstance");
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_DialogBaseInstance<DialogItem>", BaseOffset<DialogItemInstance, Base>(),
             &GetMetaClassDescription<Base>, MetaMemberDescription::eFlag_BaseClass},
            {"mbDone", offsetof(DialogItemInstance, mbDone), &GetMetaClassDescription<bool>},
            {"mbExited", offsetof(DialogItemInstance, mbExited), &GetMetaClassDescription<bool>},
            {"mbAdvanceLineRequested", offsetof(DialogItemInstance, mbAdvanceLineRequested),
             &GetMetaClassDescription<bool>},
            {"mbExecuted", offsetof(DialogItemInstance, mbExecuted), &GetMetaClassDescription<bool>},
            {"mbExchangeStarted", offsetof(DialogItemInstance, mbExchangeStarted), &GetMetaClassDescription<bool>},
            {"mExitBranchLink", offsetof(DialogItemInstance, mExitBranchLink), &GetMetaClassDescription<String>},
            {"mExitTrigger", offsetof(DialogItemInstance, mExitTrigger), &GetMetaClassDescription<int32_t>},
        });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(DialogBaseInstance<DialogDialog>, &DescribeDialogBaseInstance<DialogDialog>)
META_DESCRIPTION_GETTER(DialogBaseInstance<DialogBranch>, &DescribeDialogBaseInstance<DialogBranch>)
META_DESCRIPTION_GETTER(DialogBaseInstance<DialogItem>, &DescribeDialogBaseInstance<DialogItem>)
META_DESCRIPTION_GETTER(DialogItemInstance, &DescribeDialogItemInstance)
