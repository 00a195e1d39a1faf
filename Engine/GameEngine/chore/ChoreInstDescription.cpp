// The description of ChoreInst (name, size and object functions, no members), and the chore's
// operation that plays it as a resource of another chore.

#include "chore/ChoreInst.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"

namespace
{

void DescribeChoreInst(MetaClassDescription* d)
{
    BeginDescription<ChoreInst>(d, "ChoreInst");
}

} // namespace

META_DESCRIPTION_GETTER(ChoreInst, &DescribeChoreInst)

void RegisterChorePlaying()
{
    GetMetaClassDescription<ChoreInst>();
    // A chore that is a resource of another chore plays through this operation.
    static MetaOperationDescription sAttach;
    MetaClassDescription* chore = GetMetaClassDescription<Chore>();
    if (chore != nullptr && chore->GetOperation(eMetaOpId_AttachToController) == nullptr)
    {
        sAttach = {eMetaOpId_AttachToController, &Chore::MetaOperation_AttachToController, nullptr};
        chore->AddOperation(&sAttach);
    }
}
