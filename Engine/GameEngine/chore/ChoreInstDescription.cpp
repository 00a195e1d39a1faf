// The description of ChoreInst (name, size and object functions, no members), and the controller's
// questions about its running chore.

#include "chore/ChoreInst.h"
#include "meta/MetaDescriptionTables.h"

namespace
{

void DescribeChoreInst(MetaClassDescription* d)
{
    BeginDescription<ChoreInst>(d, "ChoreInst");
}

} // namespace

META_DESCRIPTION_GETTER(ChoreInst, &DescribeChoreInst)

bool HasChoreInst(const PlaybackController& controller)
{
    return controller.GetObjData<ChoreInst>(Symbol()) != nullptr;
}

bool RemoveChoreInst(PlaybackController& controller)
{
    return controller.RemoveObjData<ChoreInst>(Symbol());
}
