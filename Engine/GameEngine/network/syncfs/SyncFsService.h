#pragma once

// The SyncFs service: the one owner of every synchronised file system (SyncFsFileSystem.h). It
// makes the folders "SyncFs/Data/", "SyncFs/Temp/" and "SyncFs/Meta/" in the user data folder and
// their locations, keeps the file systems by name and the entity tags of their applied manifests
// (in memory only), and serves refresh requests one at a time, newest first: a job downloads on a
// worker of the HTTP pool and is finished on the main thread by Update, which calls the request's
// script function with (success, last error text). Progress reaches scripts as (fraction, bytes,
// total) calls of the progress function.
//
// Every operation runs on the main thread. The worker of a running job owns that job's file
// system: Erase, GetSize, CheckFileSystem of it, and Shutdown, wait until the job has ended and
// finish it first (its completion call is queued as Update would queue it). The entity tags are
// shared with the worker under the service's lock.
//
// Manifests are fetched from the SyncFs base address, the "SyncFs URL" preference when it is a
// text, else the built-in address; each is the name followed by ".json". File-system names come
// from scripts and become folder and file names: a name that is not one plain path component has
// no file system, and requests for it are dropped.

#include "address/ResourceConcreteLocation.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/thread/SyncEvent.h"
#include "os/CriticalSection.h"

#include <atomic>
#include <cstdint>

class ResourceConcreteLocation;

namespace SyncFs
{

class FileSystem;
class Manifest;
class Service;

// The SyncFs base address when the preference names none.
inline constexpr const char* kDefaultBaseAddress = "https://services.varnholt-games.com/1/syncfs/";
inline constexpr const char* kBaseAddressPreference = "SyncFs URL";

struct Request
{
    String mName;
    String mCompletionCallback;
    String mProgressCallback;
};

struct Job
{
    // Main thread, under the service's lock: the file system of the request (made when new) and
    // the download queued on the HTTP pool. False, with no file system kept, when it cannot run.
    bool Start(Service& service, const Request& request);
    // The worker: the download step, then done.
    void Run();
    // Main thread: applies a successful download, verifies, queues the completion call.
    void Finish();

    String mCompletionCallback;
    String mProgressCallback;
    FileSystem* mpFileSystem = nullptr;
    Manifest* mpTarget = nullptr;
    std::atomic<bool> mbDone{false};
    bool mbSucceeded = false;
    SyncEvent mEnded; // set with mbDone
};

class Service
{
public:
    Service();
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // The user data folder of the executable + "SyncFs/".
    static String GetDefaultRootFolder();
    // Afresh: folders and locations under the root, the file systems of the applied manifests
    // found there (orphaned contents of Temp deleted), the complete ones mounted.
    void Initialize();
    void InitializeAt(const String& rootFolder);
    void Shutdown();
    void Update();

    void StartAsync(const String& name, const String& completionCallback, const String& progressCallback);
    void Cancel();
    uint64_t GetSize(const String& name);
    void Erase(const String& name);
    FileSystem* GetFileSystem(const String& name);
    bool CheckFileSystem(const String& name, bool skipVerification);
    bool RefreshAll(bool skipVerification);
    void ScanFolders();

    String GetManifestURL(const String& name) const;
    String GetETag(const String& name);
    void SetETag(const String& name, const String& tag);
    Map<String, String> BuildManifestRequestHeaders(const String& name);
    Ptr<ResourceConcreteLocation> GetMetaLocation() const { return mMetaLocation; }
    Ptr<ResourceConcreteLocation> GetTempLocation() const { return mTempLocation; }
    String GetRunningJobName();

    bool IsJobRunning() const { return mbJobRunning; }
    size_t GetRequestCount();

    String mDataFolder;
    Ptr<ResourceConcreteLocation> mDataLocation;
    Ptr<ResourceConcreteLocation> mMetaLocation;
    Ptr<ResourceConcreteLocation> mTempLocation;
    Map<String, String> mETags;
    Map<String, FileSystem*> mFileSystems;
    bool mbJobRunning = false;
    DCArray<Request> mRequests;
    // Set under the lock with every request queued, cleared by the update that leaves neither a
    // running job nor a request (a stale true only costs that update its lock).
    std::atomic<bool> mbMayHaveWork{false};
    CriticalSection mLock;
    Job mJob;

private:
    // When a job runs on that file system (any, for null), waits until it has ended and
    // finishes it.
    void FinishJobOf(const FileSystem* fileSystem);
    void FinishEndedJob();
    bool ListsContent(const String& md5) const;
};

// The one service, made on first use.
Service& GetSyncFs();

} // namespace SyncFs

// The shell's rows: the service set up after the user location, served every frame (step 7.33),
// shut down before the HTTP client goes.
void InitializeSyncFs();
void UpdateSyncFs();
void ShutdownSyncFs();
