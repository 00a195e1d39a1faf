#include "dialog/DialogManager.h"

#include <vector>

#include "core/diag/Diagnostics.h"
#include "core/object/FunctionBase.h"
#include "dialog/DialogBranch.h"
#include "dialog/DialogGlobalProps.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogItem.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogResource.h"
#include "dialog/DialogUI.h"
#include "dialog/TimedText.h"
#include "dlg/DlgSystem.h"
#include "properties/PropertySet.h"
#include "script/host/ScriptManager.h"

namespace
{
constexpr const char* kDialogManagerCategory = "Dialog System";
constexpr int32_t kLastDialogInstanceID = 2147483647;

int32_t NextDialogInstanceIDAfter(int32_t id)
{
    return id == kLastDialogInstanceID ? 1 : id + 1;
}
} // namespace

DialogManager& DialogManager::Get()
{
    static DialogManager sManager;
    return sManager;
}

DialogManager::DialogManager() = default;

DialogManager::~DialogManager()
{
    Clear();
}

int32_t DialogManager::RunDialog(const Handle<DialogResource>& resource, const String& name, const String& branchName)
{
    DialogResource* dialogs = resource.GetObject();
    if (dialogs == nullptr)
        return -1;
    const bool isDialog = dialogs->FindDialog(name) != nullptr;
    const bool isSoloItem = dialogs->FindSoloItem(name, false) != nullptr;
    if (isDialog == isSoloItem)
    {
        EngineLog(LogLevel::Ordinary, kDialogManagerCategory, "%s\n%s\n", resource.GetObjectName().AsString(),
                  name.c_str());
        return -1;
    }
    const int32_t id = NextInstanceID();
    DialogInstance* instance = new DialogInstance(resource, new FunctionImpl<int32_t>(&FireNewChoiceCallbacks));
    instance->SetInstanceID(id);
    if (isDialog)
    {
        if (GetDialogInstance(mActiveMainID) != nullptr)
            StopDialog(mActiveMainID);
        DropPendingMain();
        mPendingMainID = id;
        mPendingMain = Pending{instance, name, branchName};
        mbPendingIsContinue = false;
    }
    else
    {
        mPendingSoloItems[id] = Pending{instance, name, String()};
    }
    return id;
}

int32_t DialogManager::RunDialog(const String& resourceName, const String& name, const String& branchName)
{
    return RunDialog(Handle<DialogResource>::HandleFromName(Symbol(resourceName.c_str())), name, branchName);
}

bool DialogManager::ContinueDialog(int32_t id, const String& dialogName, const String& branchName)
{
    auto running = mRunningInstances.find(id);
    if (running == mRunningInstances.end())
        return false;
    DialogInstance* instance = running->second;
    if (id == mActiveMainID && !instance->GetCurrentDialogName().empty() &&
        instance->GetCurrentDialogName().EqualsNoCase(dialogName))
        return true;
    DropPendingMain();
    mPendingMainID = id;
    mPendingMain = Pending{instance, dialogName, branchName};
    mbPendingIsContinue = true;
    return true;
}

void DialogManager::DiscardPending(DialogInstance* instance)
{
    instance->Stop();
    delete instance;
}

void DialogManager::DropPendingMain()
{
    if (mPendingMainID == -1)
        return;
    if (!mbPendingIsContinue)
        DiscardPending(mPendingMain.mpInstance);
    mPendingMainID = -1;
    mPendingMain = Pending();
    mbPendingIsContinue = false;
}

bool DialogManager::StopDialog(int32_t id)
{
    auto running = mRunningInstances.find(id);
    if (running != mRunningInstances.end())
    {
        running->second->Stop();
        return true;
    }
    if (id != -1 && id == mPendingMainID)
    {
        DropPendingMain();
        return true;
    }
    auto pending = mPendingSoloItems.find(id);
    if (pending == mPendingSoloItems.end())
        return false;
    DialogInstance* instance = pending->second.mpInstance;
    mPendingSoloItems.erase(pending);
    DiscardPending(instance);
    return true;
}

void DialogManager::StopAll()
{
    for (auto& [id, instance] : mRunningInstances)
        instance->Stop();
    DropPendingMain();
    Map<int, Pending> pending;
    pending.swap(mPendingSoloItems);
    for (auto& [id, record] : pending)
        DiscardPending(record.mpInstance);
}

void DialogManager::Clear()
{
    Map<int, DialogInstance*> running;
    running.swap(mRunningInstances);
    for (auto& [id, instance] : running)
        delete instance;
    if (mPendingMainID != -1 && !mbPendingIsContinue)
        delete mPendingMain.mpInstance;
    mPendingMainID = -1;
    mPendingMain = Pending();
    mbPendingIsContinue = false;
    Map<int, Pending> pending;
    pending.swap(mPendingSoloItems);
    for (auto& [id, record] : pending)
        delete record.mpInstance;
    mChoreAgentRemap.clear();
    mActiveMainID = -1;
}

DialogInstance* DialogManager::GetDialogInstance(int32_t id) const
{
    auto running = mRunningInstances.find(id);
    if (running != mRunningInstances.end())
        return running->second;
    if (mPendingMainID != -1 && mPendingMainID == id)
        return mPendingMain.mpInstance;
    auto pending = mPendingSoloItems.find(id);
    return pending != mPendingSoloItems.end() ? pending->second.mpInstance : nullptr;
}

int32_t DialogManager::GetInstanceID(const DialogInstance* instance) const
{
    for (const auto& [id, running] : mRunningInstances)
        if (running == instance)
            return id;
    if (mPendingMainID != -1 && mPendingMain.mpInstance == instance)
        return mPendingMainID;
    for (const auto& [id, record] : mPendingSoloItems)
        if (record.mpInstance == instance)
            return id;
    return -1;
}

bool DialogManager::IsRunning() const
{
    return !mRunningInstances.empty() || mPendingMainID != -1 || !mPendingSoloItems.empty();
}

DialogInstance* DialogManager::GetActiveMainInstance() const
{
    if (mActiveMainID <= 0)
        return nullptr;
    auto running = mRunningInstances.find(mActiveMainID);
    return running != mRunningInstances.end() ? running->second : nullptr;
}

int32_t DialogManager::GetActiveMainID() const
{
    if (mActiveMainID > 0)
        return mActiveMainID;
    int32_t soloID = -1;
    int32_t count = 0;
    for (const auto& [id, instance] : mRunningInstances)
        if (instance->HasSoloItem() && ++count == 1)
            soloID = id;
    return count == 1 ? soloID : -1;
}

void DialogManager::CollectSoloItemIDs(DArray<int>& ids) const
{
    ids = DArray<int>();
    for (const auto& [id, instance] : mRunningInstances)
        if (instance->HasSoloItem())
            ids.Push(id);
}

int32_t DialogManager::CountRunningSoloItems() const
{
    int32_t count = 0;
    for (const auto& [id, instance] : mRunningInstances)
        count += instance->HasSoloItem() ? 1 : 0;
    return count;
}

bool DialogManager::IsSoloItemPending(int32_t id) const
{
    return mPendingSoloItems.find(id) != mPendingSoloItems.end();
}

DialogItem* DialogManager::GetSoloItem(int32_t id) const
{
    auto pending = mPendingSoloItems.find(id);
    if (pending == mPendingSoloItems.end())
        return nullptr;
    DialogResource* resource = pending->second.mpInstance->GetResource();
    return resource != nullptr ? resource->FindSoloItem(pending->second.mElementName, true) : nullptr;
}

void DialogManager::AdvanceCurrentLine(int32_t id)
{
    auto running = mRunningInstances.find(id);
    DialogItemInstance* item = running != mRunningInstances.end() ? running->second->GetCurrentItemInstance() : nullptr;
    if (item != nullptr)
        item->RequestAdvanceLine();
}

void DialogManager::AdvanceAllCurrentLines()
{
    for (auto& [id, instance] : mRunningInstances)
        if (DialogItemInstance* item = instance->GetCurrentItemInstance())
            item->RequestAdvanceLine();
}

void DialogManager::SetCurrentItemDone(int32_t id)
{
    DialogManager& manager = Get();
    auto running = manager.mRunningInstances.find(id);
    if (running != manager.mRunningInstances.end())
        running->second->SetCurrentItemDone();
}

bool DialogManager::InstallTimedTextHandler()
{
    TimedText::SetItemDoneHandler(&DialogManager::SetCurrentItemDone);
    return true;
}

void DialogManager::RemoveTimedTextHandler()
{
    TimedText::SetItemDoneHandler(nullptr);
}

void DialogManager::CallExchangeRepeatedCallback(int32_t exchangeID) const
{
    if (mExchangeRepeatedCallback.empty())
        return;
    const String call = String::Format("%s(%d)", mExchangeRepeatedCallback.c_str(), exchangeID);
    (void)ScriptManager::ExecuteForResults(call.c_str());
}

Handle<PropertySet> DialogManager::GetRuntimeProps()
{
    return GetDialogRuntimeProps();
}

void DialogManager::ClearRuntimeState()
{
    ClearDialogRuntimeState();
}

void DialogManager::PinRuntimeProps()
{
    PinDialogRuntimeProps();
}

void DialogManager::Shutdown()
{
    PinRuntimeProps();
    Clear();
    ClearRuntimeState();
}

int32_t DialogManager::NextInstanceID()
{
    int32_t id = miNextInstanceID;
    while (mRunningInstances.find(id) != mRunningInstances.end())
        id = NextDialogInstanceIDAfter(id);
    miNextInstanceID = NextDialogInstanceIDAfter(id);
    return id;
}

void DialogManager::Update()
{
    if (IsDlgSystemEnabled())
        return;
    if (mPropsToCheck.GetSize() == 0)
    {
        // Every frame finds the runtime state set (making it when missing); with nothing to check
        // it is found without a handle, so an idle frame gives no reference back to the cache (a
        // reference given back makes the cache's eviction walk look at every record again).
        (void)GetDialogRuntimePropsObject();
    }
    else
    {
        Handle<PropertySet> runtime = GetRuntimeProps();
        PropertySet* state = runtime.GetObject();
        for (int32_t i = 0; i < mPropsToCheck.GetSize(); ++i)
        {
            const Symbol key(mPropsToCheck[i].c_str());
            PropertySet* element = state != nullptr ? state->GetKeyValuePropertySet(key, false) : nullptr;
            if (element != nullptr && element->GetNumKeys(false) == 0)
                state->RemoveKey(key);
        }
        mPropsToCheck.Truncate(0);
    }

    std::vector<std::pair<int32_t, DialogInstance*>> stopped;
    for (auto& [id, instance] : mRunningInstances)
    {
        instance->Update();
        if (instance->IsStopped())
            stopped.emplace_back(id, instance);
    }
    for (const auto& [id, instance] : stopped)
        mRunningInstances.erase(id);
    for (const auto& [id, instance] : stopped)
    {
        const bool spoken = instance->IsSpoken();
        if (mbPendingIsContinue && mPendingMainID != -1 && mPendingMain.mpInstance == instance)
            DropPendingMain();
        delete instance;
        if (id == mActiveMainID)
            mActiveMainID = -1;
        if (spoken)
            DialogUI::Get().FireDialogEndCallbacks(id);
        TimedText::OnDialogEnded(id);
    }
    StartPending();
}

void DialogManager::StartPending()
{
    if (mPendingMainID != -1)
    {
        const int32_t id = mPendingMainID;
        Pending main = mPendingMain;
        if (!mbPendingIsContinue)
            mRunningInstances[id] = main.mpInstance;
        mActiveMainID = id;
        mPendingMainID = -1;
        mPendingMain = Pending();
        mbPendingIsContinue = false;
        DialogUI::Get().FireDialogBeginCallbacks(id);
        main.mpInstance->EnterDialog(main.mElementName, main.mBranchName);
    }
    Map<int, Pending> solo;
    solo.swap(mPendingSoloItems);
    for (auto& [id, record] : solo)
    {
        mRunningInstances[id] = record.mpInstance;
        DialogResource* resource = record.mpInstance->GetResource();
        DialogItem* item = resource != nullptr ? resource->FindSoloItem(record.mElementName, false) : nullptr;
        if (item == nullptr || item->mbSpoken)
            DialogUI::Get().FireDialogBeginCallbacks(id);
        record.mpInstance->StartSoloItem(record.mElementName);
    }
}
