// The descriptions of the dialog instance's records: the id record (one int32 member, "mID") and
// one background chore (its priority stack and its controller, in that order). Neither is stored;
// copying a chore record copies the stack and takes another reference to the controller.

#include <cstddef>

#include "dialog/DialogInstance.h"
#include "meta/DArrayDescriber.h"
#include "meta/MetaDescriptionTables.h"
#include "playback/PlaybackController.h"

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

void DescribeDialogBGChoreState(MetaClassDescription* d)
{
    using T = DialogInstance::BGChoreState;
    static MetaMemberDescription sMembers[2];
    BeginDescription<T>(d, "DialogInstance::BGChoreState");
    AddMemberRows(d, sMembers,
                  {
                      {"mPriorityStack", offsetof(T, mPriorityStack), &GetMetaClassDescription<DArray<int>>},
                      {"mChorePBC", offsetof(T, mChorePBC), &GetMetaClassDescription<Ptr<PtrBase>>},
                  });
}
} // namespace

META_DESCRIPTION_GETTER(DialogInstance::InstanceID, &DescribeDialogInstanceID)
META_DESCRIPTION_GETTER(DialogInstance::BGChoreState, &DescribeDialogBGChoreState)
