#include "dialog/DialogText.h"

#include "dialog/DialogResource.h"

void DialogText::CopyFrom(const DialogText& other)
{
    CopyBase(other);
    mName = other.mName;
    mLangResProxy = other.mLangResProxy;
}

void DialogText::CollectLangIDs(DArray<int>& ids, bool skipOwn, bool)
{
    if (!skipOwn && mLangResProxy.HasResource())
        ids.Push(mLangResProxy.mLangID);
}

void DialogText::CountLangIDs(DialogLangIDCounts& counts, bool skipOwn, bool)
{
    if (!skipOwn && mLangResProxy.HasResource())
        ++counts[mLangResProxy.mLangID];
}

int32_t DialogText::GetID() const
{
    return mpResource != nullptr ? mpResource->GetResID<DialogText>(this) : 0;
}
