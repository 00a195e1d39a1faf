#include "dialog/DialogInstance.h"

#include "chore/ActingPaletteClass.h"
#include "core/diag/Diagnostics.h"
#include "core/object/FunctionBase.h"
#include "dialog/DialogBranch.h"
#include "dialog/DialogBranchInstance.h"
#include "dialog/DialogDialogInstance.h"
#include "dialog/DialogItem.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogResource.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"

namespace
{
constexpr const char* kDialogInstanceCategory = "Dialog System";
}

DialogInstance::DialogInstance(const Handle<DialogResource>& resource, FunctionBase* newChoicesCallback)
    : mhResource(resource), mpNewChoicesCallback(newChoicesCallback)
{
}

DialogInstance::~DialogInstance()
{
    ActingPaletteClass::StopAllStatusForDialog(mInstanceID.mID);
    ReleaseAllBackgroundChores();
    EndDialogs();
    DialogItemInstance* solo = mpSoloItemInstance;
    mpSoloItemInstance = nullptr;
    delete solo;
    delete mpNewChoicesCallback;
}

DialogResource* DialogInstance::GetResource() const
{
    return mhResource.GetObject();
}

void DialogInstance::EnterDialog(const String& dialogName, const String& branchName)
{
    if (mpSoloItemInstance != nullptr)
        return;
    DialogResource* resource = GetResource();
    if (resource == nullptr)
    {
        Stop();
        return;
    }
    if (resource->FindDialog(dialogName) == nullptr)
    {
        // A continuation into a dialog that does not exist would leave the instance running with
        // nothing new to play (or the dialog it was asked to leave); it ends instead, so that
        // waiting scripts resume.
        ReportMissingDialog(dialogName);
        Stop();
        return;
    }
    mCurDialogName = dialogName;
    auto entered = mDialogInstances.find(dialogName);
    DialogDialogInstance* dialog =
        entered != mDialogInstances.end() ? entered->second : CreateDialogInstance(dialogName, branchName);
    if (dialog != nullptr)
        dialog->Start();
}

void DialogInstance::StartSoloItem(const String& itemName)
{
    if (!mDialogInstances.empty())
        return;
    DialogResource* resource = GetResource();
    DialogItem* item = resource != nullptr ? resource->FindSoloItem(itemName, true) : nullptr;
    if (item == nullptr)
    {
        Stop();
        return;
    }
    // Known before the item plays: whether the dialog UI hears of this instance's end does not
    // wait for the item's own start.
    mbItemSpoken = item->mbSpoken;
    mpSoloItemInstance =
        new DialogItemInstance(Ptr<DialogItem>(item), String(), mInstanceID.mID, DialogItemInstance::kSoloItemPriority);
    mpSoloItemInstance->Execute();
}

void DialogInstance::Update()
{
    if (DialogDialogInstance* dialog = GetCurrentDialogInstance())
    {
        dialog->Update();
        if (dialog->IsFinished())
        {
            EndDialogs();
            Stop();
        }
    }
    if (mpSoloItemInstance != nullptr)
    {
        mpSoloItemInstance->Update();
        String link;
        if (mpSoloItemInstance->GetExitBranchLink(link))
        {
            DialogItemInstance* solo = mpSoloItemInstance;
            mpSoloItemInstance = nullptr;
            delete solo;
            Stop();
        }
    }
}

void DialogInstance::Stop()
{
    int32_t id = mInstanceID.mID;
    mEndCallbacks.Call(&id, GetMetaClassDescription<int32_t>());
    mbStopped = true;
    mCurDialogName = String();
}

void DialogInstance::FireNewChoices()
{
    if (mpNewChoicesCallback != nullptr)
    {
        int32_t id = mInstanceID.mID;
        mpNewChoicesCallback->Call(&id);
    }
}

void DialogInstance::SetActiveBranch(const String& dialogName, const String& branchName)
{
    DialogResource* resource = GetResource();
    if (resource == nullptr || resource->FindDialog(dialogName) == nullptr)
    {
        EngineLog(LogLevel::Ordinary, kDialogInstanceCategory, "SetActiveBranch could not find dialog \"%s\"\n",
                  dialogName.c_str());
        return;
    }
    DialogDialogInstance* dialog = FindDialogInstance(dialogName);
    if (dialog == nullptr)
        dialog = CreateDialogInstance(dialogName, String());
    if (dialog == nullptr)
        return;
    dialog->SetBranch(branchName);
    if (dialog->GetCurrentBranchInstance() == nullptr)
        EngineLog(LogLevel::Ordinary, kDialogInstanceCategory,
                  "SetActiveBranch could not find branch \"%s\" in dialog \"%s\"\n", branchName.c_str(),
                  dialogName.c_str());
}

DialogDialogInstance* DialogInstance::GetCurrentDialogInstance() const
{
    auto current = mDialogInstances.find(mCurDialogName);
    return current != mDialogInstances.end() ? current->second : nullptr;
}

DialogDialogInstance* DialogInstance::FindDialogInstance(const String& dialogName) const
{
    for (const auto& [name, dialog] : mDialogInstances)
        if (dialog != nullptr && dialog->GetDialog() != nullptr && dialog->GetDialog()->mName.EqualsNoCase(dialogName))
            return dialog;
    return nullptr;
}

DialogDialogInstance* DialogInstance::CreateDialogInstance(const String& dialogName, const String& branchName)
{
    DialogResource* resource = GetResource();
    DialogDialog* found = resource != nullptr ? resource->FindDialog(dialogName) : nullptr;
    if (found == nullptr)
    {
        ReportMissingDialog(dialogName);
        return nullptr;
    }
    DialogDialogInstance* dialog = new DialogDialogInstance(Ptr<DialogDialog>(found), String(), mInstanceID.mID,
                                                            DialogDialogInstance::kDialogPriority, branchName);
    DialogDialogInstance*& slot = mDialogInstances[dialogName];
    delete slot;
    slot = dialog;
    return dialog;
}

void DialogInstance::EndDialogs()
{
    // Taken out first: a dialog's destructor releases chores through this instance.
    Map<String, DialogDialogInstance*> dialogs;
    dialogs.swap(mDialogInstances);
    for (auto& [name, dialog] : dialogs)
        delete dialog;
}

DialogItemInstance* DialogInstance::GetCurrentItemInstance() const
{
    if (mpSoloItemInstance != nullptr)
        return mpSoloItemInstance;
    DialogBranchInstance* branch = CurrentBranch();
    return branch != nullptr ? branch->GetCurrentItemInstance() : nullptr;
}

void DialogInstance::SetCurrentItemDone()
{
    if (DialogItemInstance* item = GetCurrentItemInstance())
        item->SetDone(true);
}

DialogBranchInstance* DialogInstance::CurrentBranch() const
{
    DialogDialogInstance* dialog = GetCurrentDialogInstance();
    return dialog != nullptr ? dialog->GetCurrentBranchInstance() : nullptr;
}

int32_t DialogInstance::GetNumChoices() const
{
    DialogBranchInstance* branch = CurrentBranch();
    return branch != nullptr ? branch->GetNumChoices() : 0;
}

String DialogInstance::GetChoiceDisplayText(int32_t index) const
{
    DialogBranchInstance* branch = CurrentBranch();
    return branch != nullptr ? branch->GetChoiceDisplayText(index) : String();
}

String DialogInstance::GetChoiceFirstLine(int32_t index) const
{
    DialogBranchInstance* branch = CurrentBranch();
    return branch != nullptr ? branch->GetChoiceFirstLine(index) : String();
}

String DialogInstance::GetChoiceName(int32_t index) const
{
    DialogBranchInstance* branch = CurrentBranch();
    return branch != nullptr ? branch->GetChoiceName(index) : String();
}

Handle<QXTexture> DialogInstance::GetChoiceTexture(int32_t index) const
{
    DialogBranchInstance* branch = CurrentBranch();
    return branch != nullptr ? branch->GetChoiceTexture(index) : Handle<QXTexture>();
}

Symbol DialogInstance::GetChoiceUserData(int32_t index) const
{
    DialogBranchInstance* branch = CurrentBranch();
    return branch != nullptr ? branch->GetChoiceUserData(index) : Symbol();
}

void DialogInstance::SelectChoice(int32_t index)
{
    if (DialogBranchInstance* branch = CurrentBranch())
        branch->SelectChoice(index);
}

void DialogInstance::ReportMissingDialog(const String& dialogName)
{
    EngineLog(LogLevel::Ordinary, kDialogInstanceCategory, "Error, unable to find dialog \"%s\"\n", dialogName.c_str());
}
