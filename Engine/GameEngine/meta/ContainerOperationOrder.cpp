#include "meta/ContainerOperationOrder.h"

#include "meta/MetaClassDescription.h"

namespace
{
bool HasOperationId(const MetaClassDescription* d, int32_t id)
{
    for (const MetaOperationDescription* op = d->mMetaOperationsList; op; op = op->mpNext)
    {
        if (op->id == id)
            return true;
    }
    return false;
}
} // namespace

void AddOperationsBeforeOthers(MetaClassDescription* pDescription, MetaOperationDescription* pRecords, size_t count)
{
    if (!pDescription || !pRecords)
        return;
    // The list is newest first: the oldest record is the tail. Appending the last record first and
    // the first record last leaves records[0] as the oldest of all.
    for (size_t i = count; i-- > 0;)
    {
        MetaOperationDescription* record = pRecords + i;
        if (HasOperationId(pDescription, record->id))
            continue;
        record->mpNext = nullptr;
        MetaOperationDescription** tail = &pDescription->mMetaOperationsList;
        while (*tail)
            tail = &(*tail)->mpNext;
        *tail = record;
    }
}
