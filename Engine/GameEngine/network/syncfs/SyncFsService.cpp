#include "network/syncfs/SyncFsService.h"

#include "address/ResourceConcreteLocation.h"
#include "core/thread/ScopedLock.h"
#include "core/thread/ThreadPool.h"
#include "core/thread/VHPlatform.h"
#include "meta/ContainerDescriber.h"
#include "meta/MetaClassDescription.h"
#include "network/syncfs/SyncFsFileSystem.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "script/functions/EngineServiceSlots.h"
#include "script/host/QueuedScriptCall.h"

#include <new>

namespace SyncFs
{

namespace
{

void RunJob(void* job)
{
    static_cast<Job*>(job)->Run();
}

// What follows the last "!", "\" or "/" of a path.
String FileNameOfPath(const char* path)
{
    const char* name = path;
    for (const char* at = path; *at != '\0'; ++at)
        if (*at == '!' || *at == '\\' || *at == '/')
            name = at + 1;
    return String(name);
}

String WithSeparator(String folder)
{
    if (!folder.empty() && folder[folder.length() - 1] != '/' && folder[folder.length() - 1] != '\\')
        folder.append("/");
    return folder;
}

} // namespace

// --- Jobs ------------------------------------------------------------------------------------------

bool Job::Start(Service& service, const Request& request)
{
    mbDone.store(false);
    mbSucceeded = false;
    mpTarget = nullptr;
    mEnded.Reset();
    mpFileSystem = service.GetFileSystem(request.mName);
    mCompletionCallback = request.mCompletionCallback;
    mProgressCallback = request.mProgressCallback;
    ThreadPool* pool = ThreadPool::Get(0);
    if (mpFileSystem != nullptr && pool != nullptr && pool->QueueWorkItem(&RunJob, this))
        return true;
    mpFileSystem = nullptr;
    return false;
}

void Job::Run()
{
    mbSucceeded = mpFileSystem->Download(mpTarget, String(mProgressCallback));
    mbDone.store(true);
    mEnded.Set();
}

void Job::Finish()
{
    if (mbSucceeded)
        mbSucceeded = mpFileSystem->Apply(mpTarget);
    bool success = mbSucceeded && mpFileSystem->Verify();
    if (!mCompletionCallback.empty())
    {
        const String error = mpFileSystem->GetLastError();
        auto* call = new (std::nothrow) QueuedScriptCall(mCompletionCallback);
        if (call != nullptr)
        {
            const bool added = call->AddArgument(&success, GetMetaClassDescription<bool>()) &&
                               call->AddArgument(&error, GetMetaClassDescription<String>());
            if (!added || !QueueScriptCall(call))
                delete call;
        }
        mCompletionCallback = String();
    }
    mpFileSystem = nullptr;
}

// --- Service ---------------------------------------------------------------------------------------

Service::Service() : mLock(CriticalSection::kDefaultSpinCount) {}

Service::~Service()
{
    Shutdown();
}

String Service::GetDefaultRootFolder()
{
    const ScriptShellSlots& slots = GetScriptShellSlots();
    const char* executable = slots.getExecutablePath != nullptr ? slots.getExecutablePath() : nullptr;
    String folder;
    if (VHPlatform* platform = VHPlatform::Get())
        platform->GetUserDataFolder(folder, FileNameOfPath(executable != nullptr ? executable : ""));
    folder = WithSeparator(folder);
    folder.append("SyncFs/");
    return folder;
}

void Service::Initialize()
{
    InitializeAt(GetDefaultRootFolder());
}

void Service::InitializeAt(const String& rootFolder)
{
    Shutdown();
    const String root = WithSeparator(rootFolder);
    mDataFolder = root + "Data/";
    mDataLocation = ResourceConcreteLocation_Directory::Create(Symbol("<SyncFs>/Data/"), mDataFolder, true);
    mTempLocation = ResourceConcreteLocation_Directory::Create(Symbol("<SyncFs>/Temp/"), root + "Temp/", true);
    mMetaLocation = ResourceConcreteLocation_Directory::Create(Symbol("<SyncFs>/Meta/"), root + "Meta/", true);
    if (!mTempLocation || !mMetaLocation)
        return;
    ScanFolders();
    for (auto& entry : mFileSystems)
        entry.second->MountIfComplete();
}

void Service::Shutdown()
{
    SetSyncFsCancel(true);
    FinishJobOf(nullptr);
    mLock.Enter();
    {
        ScopedLock guard(&mLock);
        mETags.clear();
    }
    mDataLocation = nullptr;
    mMetaLocation = nullptr;
    mTempLocation = nullptr;
    for (auto& entry : mFileSystems)
        delete entry.second;
    mFileSystems.clear();
}

void Service::ScanFolders()
{
    ResourceFileNameSet manifests;
    const String pattern("*.json");
    mMetaLocation->GetResourceFileNames(manifests, &pattern);
    for (const String& fileName : manifests)
    {
        String name = fileName;
        name.RemoveExtension();
        if (!name.EndsWith(String(".updated")))
            GetFileSystem(name);
    }

    ResourceFileNameSet contents;
    mTempLocation->GetResourceFileNames(contents, nullptr);
    for (const String& fileName : contents)
        if (!ListsContent(fileName))
            mTempLocation->Delete(Symbol(fileName));
}

bool Service::ListsContent(const String& md5) const
{
    for (const auto& entry : mFileSystems)
    {
        const FileSystem* fileSystem = entry.second;
        if ((fileSystem->mCurrent.mbValid && fileSystem->mCurrent.HasMd5(md5)) ||
            (fileSystem->mUpdated.mbValid && fileSystem->mUpdated.HasMd5(md5)))
            return true;
    }
    return false;
}

FileSystem* Service::GetFileSystem(const String& name)
{
    auto found = mFileSystems.find(name);
    if (found != mFileSystems.end())
        return found->second;
    // The name becomes a folder and file names of the shared folders.
    if (!IsFileSystemFileName(name) || !mMetaLocation || !mTempLocation)
        return nullptr;
    const String folder = mDataFolder + name + "/";
    Ptr<ResourceDirectory> directory = ResourceDirectory::Create(folder, true);
    if (!directory)
        return nullptr;
    // Downloaded files: the folder may be mounted, but no script of it ever runs by itself.
    directory->SetOrigin(ResourceDirectory::Origin::Downloaded);
    Ptr<ResourceConcreteLocation> location =
        FindOrCreateDirectoryLocation(Symbol(String("<SyncFs>/") + name + "/"), directory);
    if (!location)
        return nullptr;
    FileSystem* fileSystem = new (std::nothrow) FileSystem(directory, location, name, this);
    if (fileSystem != nullptr)
        mFileSystems[name] = fileSystem;
    return fileSystem;
}

void Service::FinishEndedJob()
{
    mJob.Finish();
    mbJobRunning = false;
}

void Service::FinishJobOf(const FileSystem* fileSystem)
{
    if (!mbJobRunning || (fileSystem != nullptr && mJob.mpFileSystem != fileSystem))
        return;
    // The worker may ask for the entity tags under the lock: it is not held while waiting.
    mJob.mEnded.Wait();
    mLock.Enter();
    ScopedLock guard(&mLock);
    if (mbJobRunning && mJob.mbDone.load())
        FinishEndedJob();
}

void Service::Update()
{
    // Idle frames find neither a job nor a request without taking the lock. A request queued while
    // this looks is started by the next update.
    if (!mbMayHaveWork.load(std::memory_order_acquire))
        return;
    mLock.Enter();
    ScopedLock guard(&mLock);
    if (mbJobRunning && mJob.mbDone.load())
        FinishEndedJob();
    if (mbJobRunning)
        return;
    while (mRequests.GetSize() > 0)
    {
        const Request request = mRequests[mRequests.GetSize() - 1];
        mbJobRunning = mJob.Start(*this, request);
        mRequests.RemoveLast();
        if (mbJobRunning)
            break;
    }
    mbMayHaveWork.store(mbJobRunning || mRequests.GetSize() > 0, std::memory_order_release);
}

void Service::StartAsync(const String& name, const String& completionCallback, const String& progressCallback)
{
    SetSyncFsCancel(false);
    mLock.Enter();
    ScopedLock guard(&mLock);
    Request request;
    request.mName = name;
    request.mCompletionCallback = completionCallback;
    request.mProgressCallback = progressCallback;
    mRequests.Push(request);
    mbMayHaveWork.store(true, std::memory_order_release);
}

size_t Service::GetRequestCount()
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    return static_cast<size_t>(mRequests.GetSize());
}

void Service::Cancel()
{
    SetSyncFsCancel(true);
}

uint64_t Service::GetSize(const String& name)
{
    auto found = mFileSystems.find(name);
    if (found != mFileSystems.end())
        FinishJobOf(found->second);
    FileSystem* fileSystem = GetFileSystem(name);
    return fileSystem != nullptr ? fileSystem->GetSize() : 0;
}

void Service::Erase(const String& name)
{
    if (!IsFileSystemFileName(name))
        return;
    auto found = mFileSystems.find(name);
    if (found != mFileSystems.end())
    {
        FinishJobOf(found->second);
        FileSystem* fileSystem = found->second;
        ResourceFileNameSet contents;
        if (mTempLocation)
            mTempLocation->GetResourceFileNames(contents, nullptr);
        for (const String& fileName : contents)
            if ((fileSystem->mCurrent.mbValid && fileSystem->mCurrent.HasMd5(fileName)) ||
                (fileSystem->mUpdated.mbValid && fileSystem->mUpdated.HasMd5(fileName)))
                mTempLocation->Delete(Symbol(fileName));
        fileSystem->EraseLocal();
        delete fileSystem;
        mFileSystems.erase(found);
    }
    if (mMetaLocation)
    {
        mMetaLocation->Delete(Symbol(name + ".json"));
        mMetaLocation->Delete(Symbol(name + ".updated.json"));
    }
    // The next manifest request asks for the whole manifest: a 304 would leave nothing to apply.
    mLock.Enter();
    ScopedLock guard(&mLock);
    mETags.erase(name);
}

bool Service::CheckFileSystem(const String& name, bool skipVerification)
{
    auto found = mFileSystems.find(name);
    if (found != mFileSystems.end())
        FinishJobOf(found->second);
    FileSystem* fileSystem = GetFileSystem(name);
    if (fileSystem == nullptr)
        return false;
    if (!skipVerification)
        fileSystem->Verify();
    return fileSystem->IsComplete();
}

bool Service::RefreshAll(bool skipVerification)
{
    String running;
    if (mbJobRunning)
        running = GetRunningJobName();
    DCArray<String> names;
    for (const auto& entry : mFileSystems)
        if (!entry.first.EqualsNoCase(running) && entry.second->IsComplete())
            names.Push(entry.first);
    for (int32_t i = 0; i < names.GetSize(); ++i)
        if (!CheckFileSystem(names[i], skipVerification))
            return false;
    return true;
}

String Service::GetManifestURL(const String& name) const
{
    String base(kDefaultBaseAddress);
    Handle<PropertySet> prefs = GetGlobalPrefs();
    if (PropertySet* set = prefs.GetObject())
    {
        if (const String* configured = set->GetKeyValue<String>(Symbol(kBaseAddressPreference)))
            base = *configured;
    }
    return base + name + ".json";
}

String Service::GetETag(const String& name)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    auto found = mETags.find(name);
    return found != mETags.end() ? found->second : String();
}

void Service::SetETag(const String& name, const String& tag)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    mETags[name] = tag;
}

Map<String, String> Service::BuildManifestRequestHeaders(const String& name)
{
    Map<String, String> headers;
    const String tag = GetETag(name);
    if (!tag.empty())
        headers[String("If-None-Match")] = String("\"") + tag + "\"";
    return headers;
}

String Service::GetRunningJobName()
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    return mJob.mpFileSystem != nullptr ? mJob.mpFileSystem->mName : String();
}

Service& GetSyncFs()
{
    static Service service;
    return service;
}

} // namespace SyncFs

void InitializeSyncFs()
{
    SyncFs::GetSyncFs().Initialize();
}

void UpdateSyncFs()
{
    SyncFs::GetSyncFs().Update();
}

void ShutdownSyncFs()
{
    SyncFs::GetSyncFs().Shutdown();
}
