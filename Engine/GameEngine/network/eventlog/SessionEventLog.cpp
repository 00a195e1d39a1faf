#include "network/eventlog/SessionEventLog.h"

#include "address/ResourceAddressString.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/EventLogger.h"
#include "core/thread/ScopedLock.h"
#include "core/thread/VHPlatform.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "network/NetworkResources.h"
#include "network/eventlog/EventLogFileBudget.h"
#include "network/eventlog/EventLogStores.h"
#include "network/eventlog/EventLogUploadFiles.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/eventstorage/EventStorage.h"
#include "resources/eventstorage/EventStoragePage.h"
#include "script/ScriptHostHooks.h"
#include "streams/DataStream.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <new>

namespace
{
SessionEventLog* gSessionEventLog = nullptr;

constexpr const char* kUserLocationName = "<User>/";
constexpr const char* kTempLocationName = "<Temp>/";
constexpr const char* kTimeOnBoot = "Time On Boot";
// How many later seconds a run tries when its session store already exists.
constexpr int32_t kSessionIdTries = 64;
constexpr const char* kUploadPreference = "Upload Event Logs";

constexpr const char* kSessionTagNames[] = {
    "event category",
    "ms total elapsed",
    "cloud location",
    "cloud sync status",
    "cloud failure detail",
    "Http URL",
    "Http File Push",
    "Http File Request",
    "Http Method",
    "Http Elapsed Time",
    "Http Curl Error",
    "Http Response Code",
    "proxy connect code",
    "ms redirect",
    "ms name lookup",
    "ms connect",
    "ms start transfer",
    "payload bytes",
    "payload bytes/second",
    "authentication failure",
    "New Game",
    "Loading",
    "Saving",
    "Scene Open",
    "Executing Dialog Node",
    "Time",
    "Engine Shutdown",
    "Achievement",
};

// The player's consent: the "Upload Event Logs" preference, true when missing.
bool UploadsConsented()
{
    Handle<PropertySet> prefs = GetGlobalPrefs();
    if (PropertySet* set = prefs.GetObject())
    {
        if (const bool* consent = set->GetKeyValue<bool>(Symbol(kUploadPreference)))
            return *consent;
    }
    return true;
}

bool PlatformHasUserStorage()
{
    VHPlatform* platform = VHPlatform::Get();
    return platform == nullptr || platform->IsUserStorageAvailable();
}

bool PlatformIsOnline()
{
    VHPlatform* platform = VHPlatform::Get();
    return platform != nullptr && platform->IsConnectedToInternet();
}

// Event recording on the calling thread stays off while a family is uploaded: loading stores and
// writing files would otherwise feed the very stores being read.
struct SuspendedEvents
{
    SuspendedEvents() { EventLogger::SuspendEvents(); }
    ~SuspendedEvents() { EventLogger::ResumeEvents(); }
    SuspendedEvents(const SuspendedEvents&) = delete;
    SuspendedEvents& operator=(const SuspendedEvents&) = delete;
};

void AddToDeleteList(const String& name)
{
    if (EventLogFileBudget* budget = GetEventLogFileBudget())
        budget->AddToDeleteList(name);
}

// Queues one written file under the upload name with the session log's completion, which frees the
// copy of the file's name it is given.
void QueueSessionUpload(NetworkResources& manager, const ResourceAddressString& address, const String& uploadName,
                        const String& stateName)
{
    auto* userData = new (std::nothrow) String(stateName);
    if (userData == nullptr)
        return;
    if (!manager.UploadObject(address, uploadName, true, &SessionEventLog::OnUploadComplete, userData))
        delete userData;
}
void ProcessSessionUploadsBeforeScript()
{
    if (SessionEventLog* session = GetSessionEventLog())
        session->ProcessUploads(false);
}
} // namespace

bool InstallSessionUploadHook()
{
    GetScriptHostHooks().session.processSessionUploads = &ProcessSessionUploadsBeforeScript;
    return true;
}

void RemoveSessionUploadHook()
{
    GetScriptHostHooks().session.processSessionUploads = nullptr;
}

SessionEventLog* GetSessionEventLog()
{
    return gSessionEventLog;
}

void SessionEventLog::CreateManager()
{
    if (gSessionEventLog == nullptr)
        gSessionEventLog = new (std::nothrow) SessionEventLog();
}

void SessionEventLog::DestroyManager()
{
    delete gSessionEventLog;
    gSessionEventLog = nullptr;
}

const Set<Symbol>& SessionEventLog::GetSessionTags()
{
    static const Set<Symbol> sTags = [] {
        Set<Symbol> tags;
        for (const char* name : kSessionTagNames)
            tags.insert(Symbol(name));
        return tags;
    }();
    return sTags;
}

String SessionEventLog::BuildLogName(const String& base)
{
    char id[32];
    std::snprintf(id, sizeof(id), "_%" PRIu64, EventStorage::GetSessionID());
    return base + id;
}

void SessionEventLog::Initialize(bool hasCommandLine)
{
    EventLogFileBudget* budget = GetEventLogFileBudget();
    if (budget == nullptr || budget->IsActive())
        return;
    if (!ResourceLocationFind(Symbol(kUserLocationName)))
        return;
    if (!PlatformHasUserStorage() || hasCommandLine)
        return;
    const String base(kSessionBaseName);
    // The first start of this process owns no session store yet: one of its id is another run's
    // (two copies of the game started in the same second), so this run takes the next free second.
    static bool sIdChosen = false;
    if (!sIdChosen)
    {
        sIdChosen = true;
        Ptr<ResourceConcreteLocation> user = ResourceLocationFind(Symbol(kUserLocationName));
        for (int32_t tries = 0;
             user && tries < kSessionIdTries && user->HasResource(Symbol(BuildLogName(base) + ".estore")); ++tries)
            EventStorage::AdvanceSessionID();
    }
    Set<String> bases;
    bases.insert(base);
    budget->Initialize(EventLogFileBudget::kSessionMaximumBytes, bases, BuildLogName(base));
    budget->ProcessDeleteList();
    Create(base, GetSessionTags(), GetSessionTags());
    RegisterForUpload(base);
    // Without the player's consent nothing is queued or sent until a script switches uploads on.
    mEnabled = UploadsConsented();
}

bool SessionEventLog::Create(const String& base, const Set<Symbol>& eventTags, const Set<Symbol>& keyTags)
{
    Ptr<ResourceConcreteLocation> user = ResourceLocationFind(Symbol(kUserLocationName));
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (!user || cache == nullptr)
        return false;
    const String logName = BuildLogName(base);
    const String fileName = logName + ".estore";
    MetaClassDescription* type = GetMetaClassDescription<EventStorage>();
    const ResourceAddress address = user->GetAddress().CreateChild(Symbol(fileName));
    if (!user->HasResource(Symbol(fileName)))
    {
        Ptr<DataStream> created = user->CreateResource(fileName, ResourceOpenMode::Write);
        const bool opened = static_cast<bool>(created);
        created = nullptr;
        if (opened)
        {
            if (auto* storage = new (std::nothrow) EventStorage(GetEventLogFileBudget()))
            {
                storage->mEventStoragePageSize = kSessionPageSize;
                String name = fileName;
                PerformMetaOperation(storage, type, nullptr, eMetaOpId_SetObjectName, nullptr, &name);
                HandleBase added = cache->AddObject(address, storage, type);
                if (added.GetHandleObjectInfo() != nullptr)
                    added.Save();
            }
        }
    }
    Handle<EventStorage> handle(cache->FindOrCreate(address, type).GetHandleObjectInfo());
    if (handle.GetObject() == nullptr)
        return false;
    if (EventLogStores::Find(logName).Get() == nullptr && EventLogStores::Create(logName, handle, eventTags, keyTags))
    {
        Set<Symbol> boot;
        boot.insert(Symbol(kTimeOnBoot));
        EventLogStores::Find(logName)->AddTags(boot, boot);
        EventLogger::BeginEvent("Engine/GameEngine/SessionEventLog", 82);
        EventLogger::AddValue(Symbol(kTimeOnBoot), static_cast<int64_t>(EventStorage::GetSessionID()), 10,
                              eEventMerge_Add);
        EventLogger::EndEvent();
    }
    return true;
}

bool SessionEventLog::RegisterForUpload(const String& base)
{
    mUploadNames.insert(base);
    return true;
}

bool SessionEventLog::ProcessUploads(bool noSend)
{
    mBytesThisPass = 0;
    bool result = false;
    if (mEnabled && PlatformIsOnline() && !mUploadNames.empty())
    {
        const Set<String> names = mUploadNames;
        for (const String& base : names)
            result = UploadLogs(base, true) || result;
        if (result && !noSend)
        {
            if (NetworkResources* manager = GetNetworkResources())
                manager->UploadPendingObjects(nullptr, nullptr);
            result = false;
        }
    }
    mOverQuota = mOverQuota || mBytesThisPass > kPassQuotaBytes;
    return result;
}

bool SessionEventLog::UploadLogs(const String& base, bool noSend)
{
    SuspendedEvents suspended;
    Ptr<ResourceConcreteLocation> user = ResourceLocationFind(Symbol(kUserLocationName));
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (!user || cache == nullptr)
        return false;
    const String pattern = base + "*.estore";
    ResourceFileNameSet names;
    user->GetResourceFileNames(names, &pattern);
    bool result = false;
    for (const String& fileName : names)
    {
        String storeName = fileName;
        storeName.RemoveExtension();
        const bool open = EventLogStores::Find(storeName).Get() != nullptr;
        Handle<EventStorage> handle(cache
                                        ->FindOrCreate(user->GetAddress().CreateChild(Symbol(fileName)),
                                                       GetMetaClassDescription<EventStorage>())
                                        .GetHandleObjectInfo());
        if (handle.GetObject() != nullptr)
            result = EventLog_Store::Upload(base, handle, open, true) || result;
        else
        {
            // A damaged store file would fail every run: it goes.
            SetFileState(fileName, eLogFileState_Done);
            AddToDeleteList(fileName);
        }
    }
    if (result && !noSend)
    {
        if (NetworkResources* manager = GetNetworkResources())
            manager->UploadPendingObjects(nullptr, nullptr);
    }
    return result;
}

bool EventLog_Store::Upload(const String& base, const Handle<EventStorage>& storageHandle, bool storeIsOpen,
                            bool noSend)
{
    SessionEventLog* session = GetSessionEventLog();
    NetworkResources* manager = GetNetworkResources();
    Ptr<ResourceConcreteLocation> temp = ResourceLocationFind(Symbol(kTempLocationName));
    EventStorage* storage = storageHandle.GetObject();
    if (session == nullptr || manager == nullptr || !temp || storage == nullptr)
        return false;
    const String uploadName = EventLogUploadFiles::UploadName(base);
    const String stem = EventLogUploadFiles::FileStem(storageHandle);
    storage->WaitForFlush();
    bool result = false;
    for (int32_t t = 0; t < storage->mPages.GetSize(); ++t)
    {
        EventStoragePage* page = storage->mPages[t].mhPage.GetObject();
        if (page == nullptr)
            continue;
        const String pageName = page->mFlushedNameOnDisk;
        if (session->GetFileState(pageName) != eLogFileState_None)
            continue;
        char suffix[32];
        std::snprintf(suffix, sizeof(suffix), "_%d.tmp", t);
        uint64_t bytes = 0;
        const ResourceAddressString address = EventLogUploadFiles::WritePage(*temp, stem + suffix, *page, bytes);
        session->AddBytesThisPass(bytes);
        QueueSessionUpload(*manager, address, uploadName, pageName);
        session->SetFileState(pageName, eLogFileState_Queued);
        result = true;
    }
    if (!storeIsOpen)
    {
        const String storeName = storage->mName;
        if (session->GetFileState(storeName) == eLogFileState_None)
        {
            // The events saved inline at the end of that store's run.
            std::unique_ptr<EventStoragePage> current;
            storage->GetLock().Enter();
            if (storage->mCurrentPage != nullptr)
                current.reset(new (std::nothrow) EventStoragePage(*storage->mCurrentPage));
            storage->GetLock().Leave();
            if (current != nullptr)
            {
                uint64_t bytes = 0;
                const ResourceAddressString address =
                    EventLogUploadFiles::WritePage(*temp, stem + ".tmp", *current, bytes);
                session->AddBytesThisPass(bytes);
                QueueSessionUpload(*manager, address, uploadName, storeName);
                session->SetFileState(storeName, eLogFileState_Queued);
                result = true;
            }
            else
            {
                session->SetFileState(storeName, eLogFileState_Done);
                AddToDeleteList(storeName);
            }
        }
    }
    if (result && !noSend)
        result = manager->UploadPendingObjects(nullptr, nullptr);
    return result;
}

void SessionEventLog::OnUploadComplete(const NetworkResourceInfo*, const String& error, void* userData)
{
    std::unique_ptr<String> fileName(static_cast<String*>(userData));
    SessionEventLog* session = GetSessionEventLog();
    if (session == nullptr || fileName == nullptr)
        return;
    if (error.empty())
    {
        session->SetFileState(*fileName, eLogFileState_Done);
        AddToDeleteList(*fileName);
    }
    else if (session->IsOverQuota())
        AddToDeleteList(*fileName);
}

int32_t SessionEventLog::GetFileState(const String& name)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    auto found = mFileStates.find(name);
    if (found != mFileStates.end())
        return found->second;
    mFileStates[name] = eLogFileState_None;
    return eLogFileState_None;
}

void SessionEventLog::SetFileState(const String& name, int32_t state)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    mFileStates[name] = state;
}
