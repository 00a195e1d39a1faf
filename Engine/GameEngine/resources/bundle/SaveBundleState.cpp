#include "resources/bundle/SaveBundleState.h"

#include "core/diag/Diagnostics.h"
#include "resources/HandleObjectInfo.h"

namespace
{
// Points `slot` at `bundle`, moving the one lock the slot holds.
void ReplaceLockedHandle(HandleBase& slot, const HandleBase& bundle)
{
    if (HandleObjectInfo* record = bundle.GetHandleObjectInfo())
        record->ModifyLockCount(1);
    if (HandleObjectInfo* old = slot.GetHandleObjectInfo())
        old->ModifyLockCount(-1);
    slot = bundle;
}
} // namespace

SaveBundleState& SaveBundleState::Get()
{
    // Never destroyed: its handles must not be released after the handle table has gone at exit.
    static SaveBundleState* sState = new SaveBundleState();
    return *sState;
}

void SaveBundleState::BeginSave()
{
    ++mBeginSaves;
    if (++mSaveNesting == 1 && mHooks.firstBegin != nullptr)
        mHooks.firstBegin();
}

void SaveBundleState::EndSave()
{
    ++mEndSaves;
    if (--mSaveNesting < 0)
        EngineLog(LogLevel::Report, "SaveLoadManager", "a save ended that never began (nesting %d)", mSaveNesting);
    if (mSaveNesting == 0 && mHooks.lastEnd != nullptr)
        mHooks.lastEnd();
}

ResourceBundle* SaveBundleState::GetCurrentBundle()
{
    if (mCurrent.IsEmpty())
        return nullptr;
    return static_cast<ResourceBundle*>(mCurrent.GetObject());
}

void SaveBundleState::SetCurrentBundle(const HandleBase& bundle)
{
    ReplaceLockedHandle(mCurrent, bundle);
}

void SaveBundleState::SetPendingBundle(const HandleBase& bundle)
{
    ReplaceLockedHandle(mPending, bundle);
}

void SaveBundleState::PromotePendingBundle()
{
    if (mPending.IsEmpty() || mPending.GetObject() == nullptr)
        return;
    if (HandleObjectInfo* old = mCurrent.GetHandleObjectInfo())
        old->ModifyLockCount(-1);
    mCurrent = mPending;
    mPending.Clear();
}

void SaveBundleState::Reset()
{
    SetCurrentBundle(HandleBase());
    SetPendingBundle(HandleBase());
    mSaveNesting = 0;
    mBeginSaves = 0;
    mEndSaves = 0;
}
