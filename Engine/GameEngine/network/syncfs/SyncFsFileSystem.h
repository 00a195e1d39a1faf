#pragma once

// One synchronised file system: a named set of files kept identical to the manifest the web
// service publishes for it. Its files live in its own folder ("<SyncFs>/<name>/"); contents are
// downloaded into the shared temporary folder ("<SyncFs>/Temp/") under their MD5 text, so a
// content is fetched once however many entries or file systems need it, and a local file whose
// content is still needed under another name is moved rather than fetched. The applied manifest
// is "<name>.json" in the shared "<SyncFs>/Meta/" folder, a downloaded one not yet applied
// "<name>.updated.json"; applying renames the second over the first, so that a kill leaves one of
// them whole.
//
// Download (and the hashing and progress reports inside it) runs on a worker of the HTTP pool;
// every other operation on the main thread. The object has no lock: while its job runs, the
// service keeps every other caller away from it (SyncFsService.h).

#include "containers/Map.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "network/syncfs/SyncFsManifest.h"

#include <cstdint>

class ResourceConcreteLocation;
class ResourceDirectory;

enum SyncFsState : int32_t
{
    eSyncFsState_Unknown = 0,
    eSyncFsState_Complete = 1,
    eSyncFsState_Incomplete = 2,
};

// The process-wide request to stop running file downloads (read at their progress reports).
void SetSyncFsCancel(bool cancel);
bool GetSyncFsCancel();

namespace SyncFs
{

class Service;

// What a file download reports its progress with (on the worker's stack).
struct ProgressContext
{
    String mCallback;          // script function, empty for none
    uint64_t mBytesBefore = 0; // lengths of the entries handled before this one
    int64_t mFileLength = 0;   // the entry's length
    int64_t mTotalSize = 0;    // the target manifest's total, sign-extended
};

class FileSystem
{
public:
    // Reads "<name>.json" and "<name>.updated.json" of the Meta folder (deleting one that does not
    // parse), then compares the folder's sizes with the applied manifest.
    FileSystem(Ptr<ResourceDirectory> directory, Ptr<ResourceConcreteLocation> location, const String& name,
               Service* service);
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    bool IsComplete() const { return mState == eSyncFsState_Complete; }
    // The error text of the last refresh (Download, then Apply): the failed file download's, or
    // "SyncFS: SwitchTo"; empty after a success, and after a failure that has no text (the manifest
    // request, a refused manifest, contents whose digest differs).
    String GetLastError() const { return mLastError; }
    // The local files' bytes, plus the contents in Temp that the applied manifest (else the
    // downloaded one) lists.
    uint64_t GetSize();

    // Sizes only: complete when the folder holds exactly the applied manifest's names at their
    // lengths. A file that cannot be opened answers false and leaves the state as it was.
    bool QuickCheck();
    // Contents and names: files of no listed content are deleted, listed contents under another
    // name are moved to their names. Complete when every entry is in place.
    bool Verify();
    // Deletes the local files (unloading those whose content is parked in Temp); incomplete.
    bool EraseLocal();
    void MountIfComplete();
    void UnloadCachedResources();

    // Worker: fetches the manifest (with the known entity tag) and every missing content of it.
    // The target is the manifest to switch to; false when there is nothing to apply.
    bool Download(Manifest*& target, String progressCallback);
    // Main thread, after a successful Download with its target: switches the folder over and,
    // for a downloaded manifest, makes it the applied one. False for an empty first sync.
    bool Apply(Manifest* target);
    bool SyncNow();

    bool DownloadFiles(Manifest* target, const String& progressCallback);
    bool SwitchTo(Manifest* target);
    void HashLocalFiles();

    int32_t mState = eSyncFsState_Unknown;
    uint64_t mLocalSize = 0;
    String mName;
    Service* mpService = nullptr;
    Manifest mCurrent;
    Manifest mUpdated;
    String mLastError;
    Ptr<ResourceDirectory> mDirectory;
    Ptr<ResourceConcreteLocation> mLocation;
    bool mbLocalHashesKnown = false;
    Map<Symbol, String> mLocalHashes; // local file to the MD5 text of its content

private:
    String ManifestName() const;
    String UpdatedManifestName() const;
};

} // namespace SyncFs

// Copies a resource into another location (or the same one) under a new name, and deletes the
// source afterwards when asked and the copy was written. Both references are released.
bool SyncFsCopyResource(Ptr<ResourceConcreteLocation> source, const Symbol& sourceName,
                        Ptr<ResourceConcreteLocation> target, const String& targetName, bool deleteSource);
// Deletes the resource when the location holds it, then unloads the name from the object cache.
void SyncFsDeleteLocalFile(const Ptr<ResourceConcreteLocation>& location, const String& fileName);
// Unloads a loaded, evictable object of that resource name; locked or loading objects stay.
void UnloadCachedResource(const String& name);
// The MD5 of the resource's bytes as 32 lower-case hex digits; empty when it cannot be opened.
String ComputeResourceMD5(const Ptr<ResourceConcreteLocation>& location, const Symbol& name);
// The progress report of file downloads (user data: a SyncFs::ProgressContext); answers the
// cancel request.
bool SyncFsProgressCallback(void* context, uint64_t received, uint64_t toReceive);

// A point of Apply reached (tests that kill a process between the steps set it; null: none).
// 1: the folder was switched, the manifest files not yet; 2: the manifest was renamed.
using SyncFsApplyStepHook = void (*)(int32_t step);
void SetSyncFsApplyStepHook(SyncFsApplyStepHook hook);
