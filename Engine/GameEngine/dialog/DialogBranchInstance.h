#pragma once

// DialogBranchInstance: one branch of a legacy dialog being played. On entry it plays one enter
// item, then offers the branch's visible choices through its DialogInstance's new-choices delegate
// and waits for SelectChoice; each chosen item plays, and the choices come back until an item exits
// the branch (its exit trigger) or links to another branch. On exit it plays one exit item, runs
// the exit script and tells the dialog UI the branch ended. The DialogDialogInstance above it reads
// mExitAction and mFinalExitTrigger to pop it or jump. Fallback items stand in when the normal
// enter items, choices or exit items are all unavailable.
//
// Main thread only.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "dialog/DialogBaseInstance.h"
#include "dialog/DialogBranch.h"
#include "dialog/DialogItem.h"
#include "render/QXTexture.h"

class DialogItemInstance;

class DialogBranchInstance : public DialogBaseInstance<DialogBranch>
{
public:
    // What the dialog instance does with the branch after its update.
    enum ExitAction : int32_t
    {
        eExit_Running = 0,
        eExit_Exited = 1,
        eExit_Jump = 2,
    };
    // Which list the playing item came from.
    enum ItemKind : int32_t
    {
        eItem_Enter = 0,
        eItem_Choice = 1,
        eItem_Exit = 2,
    };

    DialogBranchInstance(const Ptr<DialogBranch>& branch, const String& name, int32_t dialogInstanceID,
                         int32_t priority);
    // Releases the background chore, forgets the choices and deletes the playing item.
    ~DialogBranchInstance() override;
    DialogBranchInstance(const DialogBranchInstance&) = delete;
    DialogBranchInstance& operator=(const DialogBranchInstance&) = delete;

    // First entry and every re-entry: resets marked items once, tells the UI the branch began
    // once, plays one enter item, else offers the choices (exits when there are none).
    void Enter();
    // Plays one exit item, else ends the branch: exit script once, branch-end callbacks, chore
    // released, mExitAction 1.
    void Exit();
    // Advances the playing item and decides what follows it; a requested jump is taken while
    // waiting for a choice.
    void Update();
    // Replaces the playing item with a new instance of the item and executes it.
    void PlayItem(const Ptr<DialogItem>& item);
    // Resets the item's runtime state through a temporary instance.
    void ResetItem(const Ptr<DialogItem>& item);

    // Choices offered now (index checked by the caller).
    int32_t GetNumChoices() const { return mChoices.GetSize(); }
    String GetChoiceDisplayText(int32_t index);
    String GetChoiceFirstLine(int32_t index);
    Handle<QXTexture> GetChoiceTexture(int32_t index);
    String GetChoiceName(int32_t index) const;
    Symbol GetChoiceUserData(int32_t index) const;
    void SelectChoice(int32_t index);

    void SetCurrentItemDone();
    // Before a jump away: a chore that does not persist across jumps stops.
    void PrepareJump();
    void Suspend() override;
    void Resume() override;

    DialogItemInstance* GetCurrentItemInstance() const { return mpCurItemInstance; }
    // Branch requested by a script; taken when the playing item ends or while choices wait.
    void RequestBranch(const String& branchName) { mRequestedBranch = branchName; }

    // The item choice rules (null when none qualifies).
    DialogItem* NextEnterItem() const;
    DialogItem* NextFallbackEnterItem() const;
    DialogItem* NextExitItem() const;
    DialogItem* NextFallbackExitItem() const;
    // Whether a fallback item with this input may stand in: 1 no enter item, 2 no normal choice,
    // 3 no exit item; any other input never.
    bool FallbackTest(int32_t input) const;

    bool mbItemsReset = false;
    bool mbBegun = false;
    bool mbExitScriptRun = false;
    bool mbEnterItemsDone = false;
    bool mbExitItemsDone = false;
    int32_t mExitAction = eExit_Running;
    // Exit trigger of the last finished item: 0 none, 1 exit branch, 2 exit dialog.
    int32_t mPendingExitTrigger = 0;
    int32_t mFinalExitTrigger = 0;
    String mJumpBranchName;
    int32_t mCurItemKind = eItem_Enter;
    DialogItemInstance* mpCurItemInstance = nullptr;
    DCArray<Ptr<DialogItem>> mChoices;
    String mRequestedBranch;

private:
    // Plays the enter or exit item (a fallback when none qualifies) unless one of that list has
    // finished already; false when nothing plays.
    bool PlayListItem(ItemKind kind);
    void OfferChoices();
    void DeleteCurrentItem();
    // The first item of the list that is visible and has fallback mode as asked; with fallback
    // mode on, also passes FallbackTest with its input (the given default for 0).
    DialogItem* FirstQualifying(DialogBranch::ItemList list, bool fallback, int32_t defaultInput) const;
};

inline void PtrModifyRefCount(DialogBranchInstance*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogBranchInstance>)
{
    return "DialogBranchInstance";
}
