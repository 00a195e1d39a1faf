#include "meta/MetaClassDescription.h"

MetaOperation MetaClassDescription::GetOperation(int32_t id) const
{
    for (const MetaOperationDescription* op = mMetaOperationsList; op; op = op->mpNext)
    {
        if (op->id == id)
            return op->mpOpFn;
    }
    return nullptr;
}

MetaOperationDescription* MetaClassDescription::AddOperation(MetaOperationDescription* pOp)
{
    if (!pOp)
        return nullptr;
    for (MetaOperationDescription* op = mMetaOperationsList; op; op = op->mpNext)
    {
        if (op->id == pOp->id)
            return op;
    }
    pOp->mpNext = mMetaOperationsList;
    mMetaOperationsList = pOp;
    return nullptr;
}
