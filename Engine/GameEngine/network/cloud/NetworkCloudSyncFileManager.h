#pragma once

// Moves the files of cloud locations between the local resource locations and the service: a
// queue of transfers run one at a time on the "HTTP" pool (the most recently queued first), each
// download checked on the main thread and every transfer reported to the function that queued it.
// It also owns the location that receives staged downloads ("<CloudUserSpace>/", else "<User>/")
// and the local file operations of cloud sync: a file's MD5, its local change state, moving a
// staged file into place and deleting a file.
//
// QueueTransfer is called from the main thread and the pool thread that reads session answers;
// Update, the download check and the completions run on the main thread under the queue's lock
// (re-entrant: a completion may queue more). The worker writes the transfer record and the file
// record and sets the done flag after everything else; the main thread reads them only once it has
// seen the flag. The queue does not own the files and locations it names.

#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "network/HttpResult.h"
#include "network/cloud/CloudSyncRecords.h"
#include "os/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <vector>

class ResourceConcreteLocation;
struct CloudTransfer;

// The error text is empty on success.
using CloudTransferCompletion = void (*)(CloudFileInfo* file, const String& error, CloudTransfer* transfer,
                                         void* userData);
// True stops the transfer.
using CloudTransferProgress = bool (*)(CloudFileInfo* file, uint64_t done, uint64_t total, void* userData);

struct CloudTransferEntry
{
    CloudFileInfo* mpFile = nullptr;
    CloudLocation* mpLocation = nullptr;
    Symbol mTargetLocation;
    CloudTransferCompletion mCompletion = nullptr;
    CloudTransferProgress mProgress = nullptr;
    void* mpUserData = nullptr;
};

struct CloudTransfer
{
    // The HTTP layer writes the first bytes of an answer into the body up to its capacity.
    static constexpr size_t kBodyCapacity = 32768;

    HttpResult mResult;
    CloudTransferCompletion mCompletion = nullptr;
    CloudTransferProgress mProgress = nullptr;
    void* mpUserData = nullptr;
    CloudFileInfo* mpFile = nullptr;
    CloudLocation* mpLocation = nullptr;
    Ptr<ResourceConcreteLocation> mTargetLocation;
    std::atomic<bool> mbDone{false};
    bool mbSucceeded = false;
    // The location that receives downloads, copied from the manager when the transfer starts.
    Ptr<ResourceConcreteLocation> mReceivingLocation;
};

class NetworkCloudSyncFileManager
{
public:
    using CloudFileInfo = ::CloudFileInfo;

    static constexpr const char* kCloudUserSpaceLocationName = "<CloudUserSpace>/";
    static constexpr const char* kUserLocationName = "<User>/";
    // The error texts of a download that failed its check on the main thread.
    static constexpr const char* kFileMissing = "FileMissing";
    static constexpr const char* kDownloadError = "DownloadError";
    // A transfer that never ran (no target location, or its location already failed a transfer).
    static constexpr const char* kTransferNotStarted = "TransferNotStarted";
    // A transfer that ran and failed without an error text of the HTTP layer's (a download asked
    // of an upload-only location, a transfer stopped by its progress function).
    static constexpr const char* kTransferFailed = "TransferFailed";

    // Makes the instance when none exists; in every case binds the receiving location again and,
    // unless a transfer is running, resets the transfer record.
    static void Create();
    static void Destroy();

    NetworkCloudSyncFileManager();
    ~NetworkCloudSyncFileManager();
    NetworkCloudSyncFileManager(const NetworkCloudSyncFileManager&) = delete;
    NetworkCloudSyncFileManager& operator=(const NetworkCloudSyncFileManager&) = delete;

    // The receiving location; null when none.
    Ptr<ResourceConcreteLocation> GetLocation();
    void QueueTransfer(CloudFileInfo* file, CloudLocation* location, Symbol targetLocation,
                       CloudTransferCompletion completion, CloudTransferProgress progress, void* userData);
    // Once per frame: finishes a done transfer, then starts the next one.
    void Update();
    bool IsBusy();
    // Drops the location's queued transfers (their completions are never called); true when its
    // transfer is the one running, whose completion still comes.
    bool ForgetLocation(const CloudLocation* location);
    int32_t GetQueuedCount();

    // The MD5 of the file as 32 lower-case hexadecimal digits; empty when it cannot be opened.
    static String ComputeFileHash(const CloudFileInfo& file, const Ptr<ResourceConcreteLocation>& location);
    // Hash and local change state (unless size-only), then size and times.
    static void RefreshFileState(CloudFileInfo& file, const Ptr<ResourceConcreteLocation>& location, bool sizeOnly);
    // Copies the source into a new target resource and reloads a cached object of the target's
    // name; with deleteSource, the source goes once that succeeded.
    static bool MoveResource(const Ptr<ResourceConcreteLocation>& source, Symbol sourceName,
                             const Ptr<ResourceConcreteLocation>& target, const String& targetName, bool deleteSource);
    static bool DeleteResource(const Ptr<ResourceConcreteLocation>& location, const String& name);
    // The name a download of the file is staged under: server hash, "_", file name.
    static String StagingName(const CloudFileInfo& file);

private:
    bool StartTransfer(const CloudTransferEntry& entry);
    // Checks a download that ran, then calls the completion; ran is false for a transfer that never
    // started.
    void FinishTransfer(bool ran);
    void ResetTransfer();

    bool mbBusy = false;
    std::vector<CloudTransferEntry> mQueue;
    CriticalSection mLock;
    CloudTransfer mTransfer;
    Ptr<ResourceConcreteLocation> mLocation;
};

NetworkCloudSyncFileManager* GetNetworkCloudSyncFileManager();
bool HasNetworkCloudSyncFileManager();
