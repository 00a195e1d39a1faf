#include "dialog/DialogBranchInstance.h"

#include <algorithm>

#include "dialog/DialogElementLists.h"
#include "dialog/DialogGlobalProps.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogResource.h"
#include "dialog/DialogUI.h"
#include "script/functions/EngineServiceSlots.h"

namespace
{
// The one game whose exit items play without their tests: its data relied on that.
constexpr const char* kUntestedExitItemGame = "Tarn1";
// Defaults of a fallback item's input (when it says 0), per list.
constexpr int32_t kEnterFallbackInput = 1;
constexpr int32_t kChoiceFallbackInput = 2;
constexpr int32_t kExitFallbackInput = 3;

bool IsUntestedExitItemGame()
{
    const char* (*getGameName)() = GetScriptShellSlots().getGameName;
    const char* game = getGameName != nullptr ? getGameName() : nullptr;
    return game != nullptr && String(game).EqualsNoCase(String(kUntestedExitItemGame));
}
} // namespace

DialogBranchInstance::DialogBranchInstance(const Ptr<DialogBranch>& branch, const String& name,
                                           int32_t dialogInstanceID, int32_t priority)
    : DialogBaseInstance<DialogBranch>(branch, name, dialogInstanceID, priority)
{
}

DialogBranchInstance::~DialogBranchInstance()
{
    StopBackgroundChore();
    mChoices.Truncate(0);
    DeleteCurrentItem();
}

void DialogBranchInstance::DeleteCurrentItem()
{
    DialogItemInstance* item = mpCurItemInstance;
    mpCurItemInstance = nullptr;
    delete item;
}

DialogItem* DialogBranchInstance::FirstQualifying(DialogBranch::ItemList list, bool fallback,
                                                  int32_t defaultInput) const
{
    return DialogElementLists::FirstListedChildWhere<DialogItem>(
        mpElement->mpResource, mpElement->List(list), [&](DialogItem* item) {
            if (item->mbFallbackModeOn != fallback || !item->IsVisible())
                return false;
            return !fallback || FallbackTest(item->mFallbackInput != 0 ? item->mFallbackInput : defaultInput);
        });
}

DialogItem* DialogBranchInstance::NextEnterItem() const
{
    if (DialogManager::Get().HasBehaviorFlag(DialogManager::eDialogBehavior_BCEnterItem))
        return mpElement->GetEnterItem(0);
    return FirstQualifying(DialogBranch::eList_Enter, false, 0);
}

DialogItem* DialogBranchInstance::NextFallbackEnterItem() const
{
    return FirstQualifying(DialogBranch::eList_Enter, true, kEnterFallbackInput);
}

DialogItem* DialogBranchInstance::NextExitItem() const
{
    if (IsUntestedExitItemGame())
        return mpElement->GetExitItem(0);
    return FirstQualifying(DialogBranch::eList_Exit, false, 0);
}

DialogItem* DialogBranchInstance::NextFallbackExitItem() const
{
    return FirstQualifying(DialogBranch::eList_Exit, true, kExitFallbackInput);
}

bool DialogBranchInstance::FallbackTest(int32_t input) const
{
    switch (input)
    {
    case kEnterFallbackInput: return NextEnterItem() == nullptr;
    case kChoiceFallbackInput: return FirstQualifying(DialogBranch::eList_Items, false, 0) == nullptr;
    case kExitFallbackInput: return NextExitItem() == nullptr;
    default: return false;
    }
}

bool DialogBranchInstance::PlayListItem(ItemKind kind)
{
    // Chosen even when one has finished: asking an item whether it is visible can move its
    // current exchange on, and that happens on every entry.
    const bool enter = kind == eItem_Enter;
    DialogItem* item = enter ? NextEnterItem() : NextExitItem();
    if (item == nullptr)
        item = enter ? NextFallbackEnterItem() : NextFallbackExitItem();
    if (item == nullptr || (enter ? mbEnterItemsDone : mbExitItemsDone))
        return false;
    PlayItem(Ptr<DialogItem>(item));
    mCurItemKind = kind;
    return true;
}

void DialogBranchInstance::Enter()
{
    mExitAction = eExit_Running;
    StartBackgroundChore();
    if (!mbItemsReset)
    {
        for (DialogBranch::ItemList list :
             {DialogBranch::eList_Items, DialogBranch::eList_Enter, DialogBranch::eList_Exit})
            DialogElementLists::FirstListedChildWhere<DialogItem>(mpElement->mpResource, mpElement->List(list),
                                                                  [this](DialogItem* item) {
                                                                      if (item->mbResetCurExchangeOnBranchReEntry)
                                                                          ResetItem(Ptr<DialogItem>(item));
                                                                      return false;
                                                                  });
        mbItemsReset = true;
    }
    if (!mbBegun)
    {
        DialogUI::Get().FireBranchBeginCallbacks(mDialogInstanceID);
        RunScript(mpElement->mEnterScript);
        mbBegun = true;
    }
    if (!PlayListItem(eItem_Enter))
        OfferChoices();
}

void DialogBranchInstance::OfferChoices()
{
    mbEnterItemsDone = true;
    mChoices.Truncate(0);
    {
        // Every item's visibility is asked for here, each through its state; scripts run only after.
        const DialogRuntimePropsScope stateQueries;
        const auto offer = [this](bool fallback) {
            DialogElementLists::FirstListedChildWhere<DialogItem>(
                mpElement->mpResource, mpElement->mItems, [&](DialogItem* item) {
                    if (item->mbFallbackModeOn == fallback && item->IsVisible() &&
                        (!fallback ||
                         FallbackTest(item->mFallbackInput != 0 ? item->mFallbackInput : kChoiceFallbackInput)))
                        mChoices.Push(Ptr<DialogItem>(item));
                    return false;
                });
        };
        offer(false);
        if (mChoices.GetSize() == 0)
            offer(true);
    }
    if (mChoices.GetSize() == 0)
    {
        Exit();
        return;
    }
    if (DialogInstance* owner = DialogManager::Get().GetDialogInstance(mDialogInstanceID))
        owner->FireNewChoices();
}

void DialogBranchInstance::Exit()
{
    if (PlayListItem(eItem_Exit))
        return;
    if (!mbExitScriptRun)
    {
        RunScript(mpElement->mExitScript);
        mbExitScriptRun = true;
    }
    DialogUI::Get().FireBranchEndCallbacks(mDialogInstanceID);
    StopBackgroundChore();
    mFinalExitTrigger = mPendingExitTrigger;
    mExitAction = eExit_Exited;
}

void DialogBranchInstance::Update()
{
    if (mpCurItemInstance != nullptr)
    {
        mpCurItemInstance->Update();
        String link;
        if (!mpCurItemInstance->GetExitBranchLink(link))
            return;
        if (!mRequestedBranch.empty())
        {
            link = mRequestedBranch;
            mRequestedBranch = String();
        }
        mPendingExitTrigger = std::max(mpCurItemInstance->mExitTrigger, mpCurItemInstance->mpElement->mExitTrigger);
        mJumpBranchName = link;
        mExitAction = eExit_Running;
        DeleteCurrentItem();
        mChoices.Truncate(0);
        if (mCurItemKind == eItem_Enter)
            mbEnterItemsDone = true;
        else if (mCurItemKind == eItem_Exit)
            mbExitItemsDone = true;

        if (mPendingExitTrigger != 0)
            Exit();
        else if (!link.empty())
            mExitAction = eExit_Jump;
        else if (mbExitItemsDone && mExitAction != eExit_Exited)
            Exit();

        if (mExitAction == eExit_Running && mpCurItemInstance == nullptr)
        {
            DialogInstance* owner = DialogManager::Get().GetDialogInstance(mDialogInstanceID);
            if (owner != nullptr && owner->IsStopped())
            {
                mPendingExitTrigger = 2;
                Exit();
            }
            else
            {
                Enter();
            }
        }
        return;
    }
    if (!mRequestedBranch.empty())
    {
        mJumpBranchName = mRequestedBranch;
        mExitAction = eExit_Jump;
        mChoices.Truncate(0);
        mRequestedBranch = String();
    }
}

void DialogBranchInstance::PlayItem(const Ptr<DialogItem>& item)
{
    DeleteCurrentItem();
    mpCurItemInstance = new DialogItemInstance(item, String(), mDialogInstanceID, mPriority + 10);
    mpCurItemInstance->Execute();
}

void DialogBranchInstance::ResetItem(const Ptr<DialogItem>& item)
{
    DialogItemInstance temporary(item, String(), mDialogInstanceID, mPriority + 10);
    temporary.Reset();
}

String DialogBranchInstance::GetChoiceDisplayText(int32_t index)
{
    DialogItemInstance temporary(mChoices[index], String(), mDialogInstanceID, mPriority + 10);
    return temporary.GetDisplayText();
}

String DialogBranchInstance::GetChoiceFirstLine(int32_t index)
{
    DialogItemInstance temporary(mChoices[index], String(), mDialogInstanceID, mPriority + 10);
    return temporary.GetFirstLineText();
}

Handle<QXTexture> DialogBranchInstance::GetChoiceTexture(int32_t index)
{
    DialogItemInstance temporary(mChoices[index], String(), mDialogInstanceID, mPriority + 10);
    Handle<QXTexture> texture;
    temporary.GetTexture(texture);
    return texture;
}

String DialogBranchInstance::GetChoiceName(int32_t index) const
{
    return mChoices[index]->mName;
}

Symbol DialogBranchInstance::GetChoiceUserData(int32_t index) const
{
    return mChoices[index]->mUserData;
}

void DialogBranchInstance::SelectChoice(int32_t index)
{
    PlayItem(mChoices[index]);
    mCurItemKind = eItem_Choice;
}

void DialogBranchInstance::SetCurrentItemDone()
{
    if (mpCurItemInstance != nullptr)
        mpCurItemInstance->SetDone(true);
}

void DialogBranchInstance::PrepareJump()
{
    if (!mpElement->mPersistBGChore && mbBackgroundChoreStarted)
    {
        StopBackgroundChore();
        mbEntered = false;
    }
}

void DialogBranchInstance::Suspend()
{
    if (mbSuspended)
        return;
    mbSuspended = true;
    StopBackgroundChore();
    mbEntered = false;
}

void DialogBranchInstance::Resume()
{
    if (!mbSuspended)
        return;
    StartBackgroundChore();
    mbSuspended = false;
}
