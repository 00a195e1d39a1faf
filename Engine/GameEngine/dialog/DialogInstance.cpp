#include "dialog/DialogInstance.h"

#include "core/diag/Diagnostics.h"
#include "core/object/FunctionBase.h"
#include "dialog/DialogBranch.h"
#include "dialog/DialogItem.h"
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
    ReleaseAllBackgroundChores();
    delete mpNewChoicesCallback;
}

DialogResource* DialogInstance::GetResource() const
{
    return mhResource.GetObject();
}

void DialogInstance::EnterDialog(const String& dialogName, const String& branchName)
{
    (void)branchName;
    if (mpSoloItem != nullptr)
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
        // nothing to play; it ends instead, so that waiting scripts resume.
        EngineLog(LogLevel::Ordinary, kDialogInstanceCategory, "Error, unable to find dialog \"%s\"\n",
                  dialogName.c_str());
        Stop();
        return;
    }
    mCurDialogName = dialogName;
}

void DialogInstance::StartSoloItem(const String& itemName)
{
    if (!mCurDialogName.empty())
        return;
    DialogResource* resource = GetResource();
    DialogItem* item = resource != nullptr ? resource->FindSoloItem(itemName, true) : nullptr;
    if (item == nullptr)
    {
        Stop();
        return;
    }
    mpSoloItem = item;
    mbItemSpoken = item->mbSpoken;
}

void DialogInstance::Update() {}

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
