#pragma once

// The records of cloud sync: a location (a named set of files kept in step with the service) and
// the record of each of its files, the words the session messages put on the wire, and the small
// operations that move hashes, states and conflicts between the phases of a session.
//
// Session records change on the main thread; the transfer queue's worker writes a file record
// only while its transfer runs (see network/cloud/NetworkCloudSyncFileManager.h).

#include "containers/Map.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

#include <cstdint>

class ResourceDirectory;
class ResourceDirectory_CloudSync;
struct CloudLocation;

enum CloudLocationKind : int32_t
{
    eCloudLocationKind_None = 0,
    eCloudLocationKind_UserDataSync = 1,
    eCloudLocationKind_UserDataStore = 2,
    eCloudLocationKind_ContentPatch = 3,
    eCloudLocationKind_ContentDLC = 4,
    eCloudLocationKind_ToolSync = 5,
};

enum CloudRequestKind : int32_t
{
    eCloudRequestKind_None = 0,
    eCloudRequestKind_Sync = 1,
    eCloudRequestKind_Resync = 2,
    eCloudRequestKind_Commit = 3,
};

// The action a server names for a file, and the state of a file in a running session.
enum CloudFileAction : uint32_t
{
    eCloudFileAction_Invalid = 0,
    eCloudFileAction_NoAction = 1,
    eCloudFileAction_Upload = 2,
    eCloudFileAction_Download = 3,
    eCloudFileAction_Delete = 4,
    eCloudFileAction_Conflict = 5,
    eCloudFileAction_DeleteOnServer = 6,
    eCloudFileAction_Deleted = 7,
    eCloudFileAction_Error = 8,
};

enum CloudFileLocalState : uint32_t
{
    eCloudFileLocalState_Unknown = 0,
    eCloudFileLocalState_New = 1,
    eCloudFileLocalState_Changed = 2,
    eCloudFileLocalState_Deleted = 3,
    eCloudFileLocalState_Unchanged = 4,
};

enum CloudLocationFlags : uint32_t
{
    eCloudLocationFlag_Answered = 1,
    eCloudLocationFlag_TransfersNeeded = 2,
    eCloudLocationFlag_Failed = 4,
    eCloudLocationFlag_Transferring = 8,
    eCloudLocationFlag_TransferFailed = 16,
};

// "userdatasync", "userdatastore", "contentpatch", "contentdlc", "toolsync"; null for none and
// any other value.
const char* GetCloudLocationKindWord(int32_t kind);
// The kind of a wire word (exact comparison); eCloudLocationKind_None when it names none.
int32_t ParseCloudLocationKind(const char* word, size_t length);
// "none", "Sync", "Resync", "Commit"; "???" for any other value.
const char* GetCloudRequestKindWord(int32_t kind);
// The action table's word; "???" for 9 or more.
const char* GetCloudFileActionWord(uint32_t action);
// "new", "changed", "deleted", "unchanged"; null for unknown (and any other value).
const char* GetCloudFileLocalStateWord(uint32_t state);
// Exact, case-sensitive comparison with the action table in order; a word matching none gives 0.
CloudFileAction ParseCloudFileAction(const String& word);
// Whether the text is an MD5 as the records keep it: 32 lower-case hexadecimal digits.
bool IsCloudHashText(const String& text);

struct CloudFileInfo
{
    CloudFileInfo();

    // Acts on a file in state conflict only; true when the URLs and hashes let the choice resolve it.
    bool ResolveConflict(bool keepLocal);

    String mFileName;
    String mHash; // 32 lower-case hex digits of the local file's MD5; empty when it is missing
    String mPrevHash;
    String mSavedPrevHash;
    int64_t mSize = 0; // carries the transfer progress while a transfer of the file runs
    int64_t mPrevFileTime = 0;
    int64_t mFileTime = 0;
    uint32_t mLocalState = eCloudFileLocalState_Unknown;
    String mServerHash;
    int64_t mServerFileTime = 0;
    int64_t mServerSize = 0;
    String mUploadURL;
    String mDownloadURL;
    String mHandlerID;
    uint32_t mAction = eCloudFileAction_Invalid; // what the Sync answer named; kept in the manifest
    uint32_t mState = eCloudFileAction_Invalid;  // the file's state in the running session
};

// Progress of a session's transfers (finished false) and its outcome (finished true); true stops
// the transfer reporting.
using CloudSyncProgressCallback = bool (*)(CloudLocation* location, bool finished, int64_t done, int64_t total,
                                           void* userData);
// Once per session outcome. The fourth flag is always false.
using CloudSyncCompletionCallback = void (*)(CloudLocation* location, bool sessionFlag, bool lockout, bool unused,
                                             bool localChanged, bool conflict, bool failed, const String& detail,
                                             void* userData);

struct CloudSyncCallbacks
{
    CloudSyncProgressCallback mProgress = nullptr;
    void* mProgressUserData = nullptr;
    CloudSyncCompletionCallback mCompletion = nullptr;
    void* mCompletionUserData = nullptr;
};

void PtrModifyRefCount(ResourceDirectory_CloudSync* directory, int delta);

using CloudFileMap = Map<String, CloudFileInfo>;

struct CloudLocation
{
    CloudLocation() = default;
    explicit CloudLocation(const String& name) : mName(name) {}

    // Starts a session: clears the outcome of the last one and puts every file in noaction.
    void BeginSession(bool startSyncSession);
    // Keeps every previous hash for the Commit request (a Sync answer may move them).
    void SavePrevHashes();
    // Before a Commit request: restores the previous hashes and sets the hash each file will have.
    void PrepareCommitHashes();
    // After a successful Commit (and after a manifest is read): the server's hashes become the base.
    void PromoteServerHashes();
    void ClearDeletedServerHashes();
    bool HasFileInState(uint32_t state) const;
    bool HasFailed() const;
    bool UpdateLocalChanged();
    bool ResolveConflicts(bool keepLocal);

    // The request body (network/cloud/CloudSyncMessages.cpp), appended to out; always true.
    bool WriteSessionBody(String& out) const;
    // Replaces the manifest "<CloudUser>/<name>.mft" by the body text through a temporary file and
    // a rename, so that an interrupted write leaves the old manifest or the new one.
    bool WriteManifest(const String& body) const;

    // The location's resource directory over the user or the space folder by its kind, mounted;
    // none for the other kinds or when the folder's resource location is missing
    // (network/cloud/NetworkCloudSyncManager.cpp).
    void CreateDirectory(const Ptr<ResourceDirectory>& userDirectory, const Ptr<ResourceDirectory>& spaceDirectory);
    // Hands the directory (when there is one) to the resource framer and marks the location mounted.
    void Mount();
    // After a committed exchange, and at start-up: staged downloads move into place (through a
    // temporary name and a rename) and marked deletes are carried out; every marker goes.
    void ApplyCommittedFiles();

    String mName;
    Symbol mTargetLocation;
    int32_t mRequestID = 0;
    int32_t mCommitAttempts = 0;
    CloudFileMap mFiles;
    uint32_t mFlags = 0;
    String mErrorDetail;
    uint64_t mStartTime = 0;
    uint64_t mPausedAt = 0;
    int32_t mRequestKind = eCloudRequestKind_None;
    int32_t mKind = eCloudLocationKind_None;
    Ptr<ResourceDirectory_CloudSync> mDirectory;
    bool mbMounted = false;
    bool mbLockout = false;
    bool mbLocalChanged = false;
    bool mbStartSyncSession = false;
    bool mbSessionFlag = false;
    CloudSyncCallbacks mCallbacks;
    int32_t mPendingTransfers = 0;
    int64_t mTotalBytes = 0;
    int64_t mDoneBytes = 0;
    String mRequestText;
};

// Stored names (the file record is the file manager's nested type where the services name it).
constexpr const char* MetaTypeNameOf(MetaTypeTag<CloudFileInfo>)
{
    return "NetworkCloudSyncFileManager::CloudFileInfo";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<CloudLocation>)
{
    return "CloudLocation";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<CloudSyncCallbacks>)
{
    return "CloudSyncCallbacks";
}
template <>
MetaClassDescription* GetMetaClassDescription<CloudFileInfo>();
template <>
MetaClassDescription* GetMetaClassDescription<CloudLocation>();
template <>
MetaClassDescription* GetMetaClassDescription<CloudSyncCallbacks>();
