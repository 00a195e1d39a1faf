#include "dlg/DlgCondition.h"

#include <new>

#include "dlg/DlgClone.h"
#include "dlg/DlgConditionInstance.h"

DlgConditionInstance* DlgConditionRule::CreateInstance()
{
    return new (std::nothrow) DlgConditionInstanceRule(this);
}

DlgConditionInstance* DlgConditionTime::CreateInstance()
{
    return new (std::nothrow) DlgConditionInstanceTime(this);
}

DlgConditionInstance* DlgConditionInput::CreateInstance()
{
    return new (std::nothrow) DlgConditionInstanceInput(this);
}

DlgConditionSet::DlgConditionSet(const DlgConditionSet& other)
{
    *this = other;
}

DlgConditionSet& DlgConditionSet::operator=(const DlgConditionSet& other)
{
    if (this == &other)
        return *this;
    Clear();
    for (int32_t i = 0; i < other.mConditions.GetSize(); ++i)
    {
        if (DlgCondition* copy = CloneDescribed<DlgCondition>(other.mConditions[i]))
            mConditions.Push(copy);
    }
    return *this;
}

void DlgConditionSet::Clear()
{
    for (int32_t i = 0; i < mConditions.GetSize(); ++i)
        delete mConditions[i];
    mConditions.Truncate(0);
}

DlgCondition* DlgConditionSet::FindCondition(const DlgObjID& id) const
{
    for (int32_t i = 0; i < mConditions.GetSize(); ++i)
    {
        if (mConditions[i]->mDlgObjID == id)
            return mConditions[i];
    }
    return nullptr;
}
