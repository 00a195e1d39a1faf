#pragma once

// DialogDialogInstance: one dialog entered by a DialogInstance. It keeps a stack of branch
// instances, bottom first: a jump pushes the target above the branch it leaves, and when the top
// branch exits it is popped and the branch below is entered again where it left off. The dialog is
// finished when its last branch pops, when an item exits with trigger 2, or when it has no start
// branch; DialogInstance then ends.
//
// Priorities: the dialog's chore plays at -998; a branch pushed onto the stack gets 20 times the
// stack's size after the push above that (-978, -958, ...), so a branch jumped to plays its chore
// over the branch it left.
//
// Main thread only.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "dialog/DialogBaseInstance.h"
#include "dialog/DialogBranch.h"

class DialogBranchInstance;

class DialogDialogInstance : public DialogBaseInstance<DialogDialog>
{
public:
    static constexpr int32_t kDialogPriority = -998;
    static constexpr int32_t kBranchPriorityStep = 20;
    // A jump onto a stack this deep is refused (reported), and the branch pops as for a missing
    // target, so that branches jumping to each other cannot grow the stack without end.
    static constexpr int32_t kMaxBranchDepth = 64;

    // Pushes the start branch: "start" (any case) for an empty name, else the named one; a missing
    // branch is reported and leaves the stack empty. Nothing is entered yet.
    DialogDialogInstance(const Ptr<DialogDialog>& dialog, const String& name, int32_t dialogInstanceID,
                         int32_t priority, const String& startBranchName);
    // Releases the dialog's chore and deletes every branch instance.
    ~DialogDialogInstance() override;
    DialogDialogInstance(const DialogDialogInstance&) = delete;
    DialogDialogInstance& operator=(const DialogDialogInstance&) = delete;

    // Enters the top branch (the dialog's chore first); without one the dialog finishes.
    void Start();
    // Empties the stack and pushes the named branch without entering it; a missing branch leaves
    // the stack empty.
    void SetBranch(const String& branchName);
    // Updates the top branch, then pops it, jumps or finishes as it asks.
    void Update();
    // Deletes the top branch and re-enters the one below; finishes when none is left.
    void PopBranch();
    void ClearBranches();
    DialogBranchInstance* GetCurrentBranchInstance() const;
    DialogDialog* GetDialog() const { return mpElement; }
    void SetCurrentItemDone();
    void Suspend() override;
    void Resume() override;

    int32_t GetBranchDepth() const { return mBranchStack.GetSize(); }
    DialogBranchInstance* GetBranchInstance(int32_t index) const { return mBranchStack[index]; }
    bool IsFinished() const { return mbFinished; }

    DCArray<Ptr<DialogBranchInstance>> mBranchStack;
    bool mbFinished = false;

private:
    void PushBranch(DialogBranch* branch);
    void Finish();
    void Jump(const String& branchName);
};

inline void PtrModifyRefCount(DialogDialogInstance*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogDialogInstance>)
{
    return "DialogDialogInstance";
}
