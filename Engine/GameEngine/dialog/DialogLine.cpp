#include "dialog/DialogLine.h"

#include "dialog/DialogResource.h"

void DialogLine::CopyFrom(const DialogLine& other)
{
    CopyBase(other);
    mLangResProxy = other.mLangResProxy;
}

void DialogLine::CollectLangIDs(DArray<int>& ids, bool, bool)
{
    if (mLangResProxy.HasResource())
        ids.Push(mLangResProxy.mLangID);
}

void DialogLine::CountLangIDs(DialogLangIDCounts& counts, bool, bool)
{
    if (mLangResProxy.HasResource())
        ++counts[mLangResProxy.mLangID];
}

int32_t DialogLine::GetID() const
{
    return mpResource != nullptr ? mpResource->GetResID<DialogLine>(this) : 0;
}

void DialogLine::RemapLangID(int32_t oldID, int32_t newID)
{
    if (mLangResProxy.mLangID == oldID)
        mLangResProxy.mLangID = newID;
}
