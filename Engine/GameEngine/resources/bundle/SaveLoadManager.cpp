#include "resources/bundle/SaveLoadManager.h"

#include "resources/HandleObjectInfo.h"

SaveLoadManager& SaveLoadManager::Get()
{
    // Never destroyed: its handles must not be released after the handle table has gone at exit.
    static SaveLoadManager* sManager = new SaveLoadManager();
    return *sManager;
}

void SaveLoadManager::BeginSave()
{
    ++mSaveNesting;
    ++mBeginSaves;
}

void SaveLoadManager::EndSave()
{
    ++mEndSaves;
    if (mSaveNesting > 0)
        --mSaveNesting;
}

ResourceBundle* SaveLoadManager::GetCurrentBundle()
{
    if (mCurrent.IsEmpty())
        return nullptr;
    return static_cast<ResourceBundle*>(mCurrent.GetObject());
}

void SaveLoadManager::SetCurrentBundle(const HandleBase& bundle)
{
    if (HandleObjectInfo* old = mCurrent.GetHandleObjectInfo())
        old->ModifyLockCount(-1);
    mCurrent = bundle;
    if (HandleObjectInfo* record = mCurrent.GetHandleObjectInfo())
        record->ModifyLockCount(1);
}

void SaveLoadManager::SetPendingBundle(const HandleBase& bundle)
{
    mPending = bundle;
}

void SaveLoadManager::PromotePendingBundle()
{
    if (mPending.IsEmpty() || mPending.GetObject() == nullptr)
        return;
    SetCurrentBundle(mPending);
    mPending.Clear();
}

void SaveLoadManager::Reset()
{
    SetCurrentBundle(HandleBase());
    mPending.Clear();
    mSaveNesting = 0;
    mBeginSaves = 0;
    mEndSaves = 0;
}
