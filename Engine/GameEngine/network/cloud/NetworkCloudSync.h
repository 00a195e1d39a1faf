#pragma once

// The cloud sync manager: one instance from the network services' start to their shutdown, holding
// every cloud location by name, the two folders cloud sync uses ("<CloudUser>/", the player's data
// folder, and "<CloudUserSpace>/", its "Net/" folder), restoring locations from their manifests at
// start-up, preparing, erasing and mounting them (network/cloud/NetworkCloudSyncManager.cpp).
// Main thread only.
//
// Its texts: the request of a location's next exchange, the reading of the
// service's answer into the location's records, and the location's manifest (the body of its last
// committed request, kept in "<CloudUser>/<name>.mft" and read back at start-up with the answer
// reader).
//
// Every text is written and read with RapidJSON; the writer emits no white space.

#include "containers/Map.h"
#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "network/cloud/CloudSyncRecords.h"

#include <cstdint>
#include <vector>

class DataStream;
class NetworkDocumentCache;
class ResourceDirectory;
struct CloudTransfer;

// The context of one session request: the document cache that built the body and splits the
// answer (owned), and the names of the locations in the request.
struct CloudSessionRequest
{
    CloudSessionRequest() = default;
    ~CloudSessionRequest();
    CloudSessionRequest(const CloudSessionRequest&) = delete;
    CloudSessionRequest& operator=(const CloudSessionRequest&) = delete;

    NetworkDocumentCache* mpDocuments = nullptr;
    Set<String> mLocations;
    // Which request of the location this is: an answer to any other than the latest is stale.
    uint64_t mSerial = 0;
};

// What the HTTP worker copies out of a finished session request for the main thread.
struct CloudSessionAnswer
{
    String mError;
    int32_t mResponseCode = 0;
    String mBody;
    String mItemKey;
};

// The resource location of the player's data files, which holds the manifests.
inline constexpr const char* kCloudUserLocationName = "<CloudUser>/";
inline constexpr const char* kCloudManifestExtension = ".mft";
// The marker of a file to delete once the exchange is committed, followed by the file's name.
inline constexpr const char* kCloudDeleteMarkerPrefix = "CLOUDSYNC_DELETING_";

class NetworkCloudSync
{
public:
    // Makes the instance when none exists, then initialises it from the platform's data folder.
    static void Create();
    static void Shutdown();

    // Binds the two folders under the user folder (a path ending in a separator), makes the
    // transfer queue and loads every location whose manifest is there.
    void InitializeAt(const String& userFolder);
    // Once per frame on the main thread: sends the Commit requests whose busy wait is over.
    void Update();
    CloudLocation* FindLocation(const String& name);
    // Before a session: the location (made when missing) gets its directory and, for the player's
    // data kinds, a record of each file matching the patterns (every file without patterns). False
    // when the folder that must hold the files is missing. The transfer counts start again only
    // when no transfer of the location is running (the running ones still count down).
    bool PrepareLocation(const String& name, int32_t kind, const Set<String>& patterns);
    // Forgets the location and deletes its manifest (and a downloadable content's files); always true.
    // Its session ends unreported: queued transfers are dropped, a record whose transfer is running
    // stays alive (unlisted) until that transfer finishes, since the worker writes into it, and
    // late answers are dropped. The session's staged downloads and delete markers go with it (a
    // later start-up must not act on them), unless another location names them.
    bool Erase(const String& name);
    void MountAllContent();
    void MountContent(const String& name);
    int64_t CheckLocalSize(const String& name);
    String GetPatchPath() const;
    // Refreshes every file's local state (by size only when asked); false when the location's
    // target location is missing.
    bool ComputeLocalState(CloudLocation& location, bool sizeOnly);
    // The location kept in its manifest, with its directory made and mounted and its committed files
    // applied; false (location left out) when the manifest cannot be read or is refused.
    static bool LoadLocationFromManifest(CloudLocation& location, const Ptr<ResourceDirectory>& userDirectory,
                                         const Ptr<ResourceDirectory>& spaceDirectory);

    // The envelope with the body of the location's request; false (text unset) when the location
    // has no request or kind, a file was never scanned, or a session start is asked of a request
    // that is not a Sync. Increases the request id.
    static bool BuildSessionRequest(CloudLocation& location, String& out);
    // Checks the answer whole, then applies it; false (records unchanged) on any failed check. A
    // file name must be one plain path component, and the server hash of a download 32 lower-case
    // hexadecimal digits (it names the staged file).
    static bool ReadSessionResponse(CloudLocation& location, const String& answer);
    // The manifest's text; false when there is none or it cannot be read (an empty or unreadable
    // manifest is deleted).
    static bool ReadManifest(const CloudLocation& location, String& out);

    // Sessions (network/cloud/NetworkCloudSyncSession.cpp). Every step runs on the main thread:
    // the HTTP workers hand the answers of session requests and credential uploads over as queued
    // actions, transfers complete in the transfer queue's frame step, and a Commit the service was
    // too busy to take is sent again from Update once its wait is over.

    // The Sync request of a new session; false (nothing reported) for an unknown location, a
    // location whose session is still running (a request, a credential upload, a busy wait or
    // transfers in flight: its answer belongs to that session) or a request that cannot be built
    // or sent. A session paused on conflicts may be replaced.
    bool StartSync(const String& name, bool startSession, CloudSyncCompletionCallback completion, void* completionData,
                   CloudSyncProgressCallback progress, void* progressData);
    // Resolves the paused session's conflicts and carries on with its transfers, its Commit or a
    // Resync; false when no conflict was resolved.
    bool ResolveLocationConflict(const String& name, bool keepLocal, CloudSyncCompletionCallback completion,
                                 void* completionData);
    bool StartRequest(const String& name, int32_t requestKind, const CloudSyncCallbacks& callbacks);
    // Posts the location's request text, or first uploads the credentials when no service token is set.
    bool SendRequest(CloudLocation& location);
    bool StartTransfers(const String& name, const CloudSyncCallbacks& callbacks, bool continueSession);
    // The answer of a session request, on the main thread; an answer to a request that is no longer
    // the location's latest (its location was erased) is dropped.
    void OnSessionResponse(CloudSessionRequest& context, const CloudSessionAnswer& answer);
    // The end of a credential upload started for the location's request of that serial, on the main
    // thread.
    void OnCredentialsUploaded(const String& name, uint64_t serial, const String& error);
    // Whether the location's session waits for an answer, a busy resend or its transfers.
    bool IsSessionRunning(const String& name) const;
    // With a pending conflict resolution's callbacks: a Resync, or the failure reported to them.
    bool ResyncOrReport(CloudLocation* location, bool lockout, bool localChanged, bool conflict, bool failed,
                        const String& detail);
    // The transfer queue's calls for the files of a session (user data: the location).
    static void OnTransferDone(CloudFileInfo* file, const String& error, CloudTransfer* transfer, void* userData);
    static bool OnTransferProgress(CloudFileInfo* file, uint64_t done, uint64_t total, void* userData);
    // A busy service is asked again after this wait.
    static constexpr double kResendDelaySeconds = 1.0;
    // A Commit is sent at most this many times in a session.
    static constexpr int32_t kMaxCommitSends = 6;
    // The detail of a session whose credential uploads (the first and its one retry) left no token.
    static constexpr const char* kNoServiceToken = "NoServiceToken";

    Map<String, CloudLocation> mLocations;
    String mNetPath;
    Ptr<ResourceDirectory> mUserDirectory;
    Ptr<ResourceDirectory> mSpaceDirectory;
    Map<String, CloudSyncCallbacks> mPendingCallbacks;

private:
    struct PendingResend
    {
        String mName;
        uint64_t mDueAt = 0; // performance counter
    };
    void ScheduleResend(CloudLocation& location);
    // Whether the record is one of a location erased while its transfer ran.
    bool IsErasedLocation(const CloudLocation* location) const;
    // True (and the record freed) when the location was erased while its transfer ran.
    bool ReleaseErasedLocation(const CloudLocation* location);
    // The request of the location now awaited; its serial.
    uint64_t AwaitAnswer(const String& name);
    // True (and the wait over) when the answer is to the request the location awaits.
    bool TakeAwaitedAnswer(const String& name, uint64_t serial);
    // What an erased location's session left in the transfer queue's location: staged downloads and
    // delete markers that no other location names.
    void DeleteSessionLeftovers(const CloudLocation& location);
    // The staged copy (or, for downloadable content, the file) a download of the file wrote.
    void DeleteReceivedCopy(const CloudLocation& location, const CloudFileInfo& file);
    // Whether another location's running session needs the file's delete marker (download false)
    // or its staged copy.
    bool IsNamedByOtherLocation(const CloudLocation& location, const CloudFileInfo& file, bool download) const;
    void HandleLocationAnswer(CloudLocation& location, NetworkDocumentCache& documents);

    std::vector<PendingResend> mResends;
    // Erased locations whose transfer was running, until it finishes.
    std::vector<Map<String, CloudLocation>::node_type> mErasedLocations;
    // The locations whose session has already retried its credential upload.
    Set<String> mCredentialRetried;
    // The serial of the request (or credential upload) each location awaits an answer to.
    Map<String, uint64_t> mAwaitedAnswers;
    uint64_t mLastSerial = 0;
};

NetworkCloudSync* GetNetworkCloudSync();
bool HasNetworkCloudSync();

// Opens the "cloud sync" telemetry event of the location with the status ("started", "success",
// "retrying", "failure", "failure (lockout)"); a level of -1 takes the status's default. The caller
// adds a detail and ends the event.
void LogCloudSyncEvent(const char* sourceFile, int32_t line, const CloudLocation& location, const char* status,
                       int32_t level);
void AddCloudFailureDetail(const String& detail);

// A point of `CloudLocation::ApplyCommittedFiles` reached, for tests that kill a process there (null:
// none). The step is the number of files already acted on: 0 right after the manifest was stored,
// the file count once every move and delete is done and only the markers are left.
using CloudApplyStepHook = void (*)(int32_t step);
void SetCloudApplyStepHook(CloudApplyStepHook hook);

// The whole stream into text; false, with bad set, for a null or empty stream or a failed read.
bool ReadStreamToString(const Ptr<DataStream>& stream, String& out, bool& bad);
