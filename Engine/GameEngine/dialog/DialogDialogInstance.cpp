#include "dialog/DialogDialogInstance.h"

#include "core/diag/Diagnostics.h"
#include "dialog/DialogBranchInstance.h"

namespace
{
constexpr const char* kDialogDialogInstanceCategory = "Dialog System";
} // namespace

DialogDialogInstance::DialogDialogInstance(const Ptr<DialogDialog>& dialog, const String& name,
                                           int32_t dialogInstanceID, int32_t priority, const String& startBranchName)
    : DialogBaseInstance<DialogDialog>(dialog, name, dialogInstanceID, priority)
{
    DialogBranch* start =
        startBranchName.empty() ? mpElement->GetStartBranch() : mpElement->FindBranch(startBranchName);
    if (start == nullptr)
    {
        EngineLog(LogLevel::Ordinary, kDialogDialogInstanceCategory,
                  "Error in DialogDialogInstance, unable to locate start branch %s\n", startBranchName.c_str());
        return;
    }
    PushBranch(start);
}

DialogDialogInstance::~DialogDialogInstance()
{
    StopBackgroundChore();
    ClearBranches();
}

void DialogDialogInstance::PushBranch(DialogBranch* branch)
{
    const int32_t priority = kBranchPriorityStep * (mBranchStack.GetSize() + 1) + mPriority;
    mBranchStack.Push(Ptr<DialogBranchInstance>(
        new DialogBranchInstance(Ptr<DialogBranch>(branch), String(), mDialogInstanceID, priority)));
}

void DialogDialogInstance::Finish()
{
    StopBackgroundChore();
    ClearBranches();
    mbFinished = true;
}

void DialogDialogInstance::Start()
{
    DialogBranchInstance* current = GetCurrentBranchInstance();
    if (current == nullptr)
    {
        Finish();
        return;
    }
    StartBackgroundChore();
    current->Enter();
}

void DialogDialogInstance::SetBranch(const String& branchName)
{
    ClearBranches();
    if (DialogBranch* branch = mpElement->FindBranch(branchName))
        PushBranch(branch);
}

void DialogDialogInstance::ClearBranches()
{
    // Taken out before deletion: a branch's destructor reaches back through its dialog instance.
    DCArray<Ptr<DialogBranchInstance>> branches = mBranchStack;
    mBranchStack.Truncate(0);
    for (int32_t i = 0; i < branches.GetSize(); ++i)
        delete branches[i].Get();
}

DialogBranchInstance* DialogDialogInstance::GetCurrentBranchInstance() const
{
    const int32_t size = mBranchStack.GetSize();
    return size > 0 ? mBranchStack[size - 1].Get() : nullptr;
}

void DialogDialogInstance::PopBranch()
{
    if (DialogBranchInstance* top = GetCurrentBranchInstance())
    {
        mBranchStack.RemoveLast();
        delete top;
    }
    // The branch below resumes where it left off (its flags are kept).
    Start();
}

void DialogDialogInstance::Jump(const String& branchName)
{
    DialogBranch* target = mpElement->FindBranch(branchName);
    if (target != nullptr && mBranchStack.GetSize() >= kMaxBranchDepth)
    {
        EngineLog(LogLevel::Ordinary, kDialogDialogInstanceCategory, "Branch stack full (%d), not jumping to %s\n",
                  kMaxBranchDepth, branchName.c_str());
        target = nullptr;
    }
    else if (target == nullptr)
    {
        EngineLog(LogLevel::Ordinary, kDialogDialogInstanceCategory, "%s\n", branchName.c_str());
    }
    if (target == nullptr)
    {
        PopBranch();
        return;
    }
    GetCurrentBranchInstance()->PrepareJump();
    PushBranch(target);
    Start();
}

void DialogDialogInstance::Update()
{
    DialogBranchInstance* current = GetCurrentBranchInstance();
    if (current == nullptr)
        return;
    current->Update();
    current = GetCurrentBranchInstance();
    if (current == nullptr)
        return;
    if (current->mFinalExitTrigger != 0)
    {
        if (current->mFinalExitTrigger == 1)
            PopBranch();
        else if (current->mFinalExitTrigger == 2)
            Finish();
        return;
    }
    if (current->mExitAction == DialogBranchInstance::eExit_Exited)
        PopBranch();
    else if (current->mExitAction == DialogBranchInstance::eExit_Jump)
        Jump(current->mJumpBranchName);
}

void DialogDialogInstance::SetCurrentItemDone()
{
    if (DialogBranchInstance* current = GetCurrentBranchInstance())
        current->SetCurrentItemDone();
}

void DialogDialogInstance::Suspend()
{
    if (mbSuspended)
        return;
    mbSuspended = true;
    StopBackgroundChore();
    mbEntered = false;
    for (int32_t i = 0; i < mBranchStack.GetSize(); ++i)
        mBranchStack[i]->Suspend();
}

void DialogDialogInstance::Resume()
{
    if (!mbSuspended)
        return;
    StartBackgroundChore();
    for (int32_t i = 0; i < mBranchStack.GetSize(); ++i)
        mBranchStack[i]->Resume();
    mbSuspended = false;
}
