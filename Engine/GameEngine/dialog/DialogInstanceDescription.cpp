// The description of the dialog-instance id record: one int32 member, "mID".

#include <cstddef>

#include "dialog/DialogInstance.h"
#include "meta/MetaDescriptionTables.h"

namespace
{
void DescribeDialogInstanceID(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<DialogInstance::InstanceID>(d, "DialogInstance::InstanceID");
    AddMemberRows(d, sMembers,
                  {
                      {"mID", offsetof(DialogInstance::InstanceID, mID), &GetMetaClassDescription<int32_t>},
                  });
}
} // namespace

META_DESCRIPTION_GETTER(DialogInstance::InstanceID, &DescribeDialogInstanceID)
