// Cloud sync sessions: a Sync request with the location's file list, the uploads, downloads and
// deletes its answer asks for, a Commit, and on an accepted Commit the manifest and the received
// files moved into place. Conflicts pause the session until the caller resolves them; a busy
// service is asked again; a missing service token is obtained by uploading the credentials first.
//
// The location records change on the main thread only. The HTTP workers copy what they received
// into a queued action of the main thread's primary queue; transfers complete in the transfer
// queue's frame step; the resend of a busy Commit is a delayed job that the manager's frame
// update starts once its second has passed (by the engine clock, which tests drive), so no HTTP
// worker ever waits.

#include "network/cloud/NetworkCloudSync.h"

#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/diag/EngineClock.h"
#include "core/diag/EventLogger.h"
#include "core/jobs/MTQueuedAction.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "network/CredentialStore.h"
#include "network/HttpMethod.h"
#include "network/HttpRequest.h"
#include "network/NetworkDocumentCache.h"
#include "network/ServiceHeaders.h"
#include "network/ServiceJson.h"
#include "network/ServiceURL.h"
#include "network/cloud/NetworkCloudSyncFileManager.h"
#include "network/cloud/ResourceDirectory_CloudSync.h"
#include "streams/DataStream.h"

#include <rapidjson/document.h>

#include <new>
#include <utility>

namespace
{

// The time limit of a session request, in seconds.
constexpr int32_t kSessionRequestTimeoutSeconds = 10;

bool IsCloudBusyCode(int32_t code)
{
    return code == 1823 || code == 1824;
}

bool IsCloudLockoutCode(int32_t code)
{
    return code == 1830 || code == 1832;
}

// The integer "code" of a service answer; 0 when the text is no JSON object or has none.
int32_t ReadCloudAnswerCode(const String& text)
{
    if (text.empty())
        return 0;
    rapidjson::Document document;
    if (ParseServiceJsonObject(document, text.c_str(), text.length()) != ServiceJsonRead::Object)
        return 0;
    auto code = document.FindMember("code");
    return code != document.MemberEnd() && code->value.IsInt() ? code->value.GetInt() : 0;
}

void RecordCloudSessionEvent(const CloudLocation& location, const char* status, const String& detail,
                             int32_t level = -1)
{
    LogCloudSyncEvent(__FILE__, __LINE__, location, status, level);
    AddCloudFailureDetail(detail);
    EventLogger::EndEvent();
}

// The session's outcome: the progress function hears the end, then the completion function.
void ReportCloudSession(CloudLocation& location, int64_t done, int64_t total, bool lockout, bool localChanged,
                        bool conflict, bool failed, const String& detail)
{
    const CloudSyncCallbacks callbacks = location.mCallbacks;
    if (callbacks.mProgress != nullptr)
        callbacks.mProgress(&location, true, done, total, callbacks.mProgressUserData);
    if (callbacks.mCompletion != nullptr)
        callbacks.mCompletion(&location, location.mbSessionFlag, lockout, false, localChanged, conflict, failed, detail,
                              callbacks.mCompletionUserData);
}

uint64_t ResendDelayTicks()
{
    const double perCycle = GetSecondsPerCycle();
    return perCycle > 0.0 ? static_cast<uint64_t>(NetworkCloudSync::kResendDelaySeconds / perCycle + 0.5) : 0;
}

// Work handed to the main thread by the HTTP workers.
class CloudSessionAnswerAction final : public MTQueuedAction
{
public:
    CloudSessionAnswerAction(CloudSessionRequest* context, const HttpResult& result) : mpContext(context)
    {
        mAnswer.mError = result.mError;
        mAnswer.mResponseCode = result.mResponseCode;
        mAnswer.mBody = result.mBody;
        mAnswer.mItemKey = GetItemKeyHeader(result.mResponseHeaders);
    }
    ~CloudSessionAnswerAction() override { delete mpContext; }

    void Execute() override
    {
        if (NetworkCloudSync* manager = GetNetworkCloudSync())
            manager->OnSessionResponse(*mpContext, mAnswer);
    }

private:
    CloudSessionRequest* mpContext;
    CloudSessionAnswer mAnswer;
};

class CloudCredentialsAction final : public MTQueuedAction
{
public:
    CloudCredentialsAction(const String& name, uint64_t serial, const String& error)
        : mName(name), mSerial(serial), mError(error)
    {
    }
    void Execute() override
    {
        if (NetworkCloudSync* manager = GetNetworkCloudSync())
            manager->OnCredentialsUploaded(mName, mSerial, mError);
    }

private:
    String mName;
    uint64_t mSerial;
    String mError;
};

// What a credential upload started for a session request carries to its end.
struct CloudCredentialUpload
{
    String mName;
    uint64_t mSerial = 0;
};

// The outcome of a resolution that left nothing to send, reported to the callbacks it stored.
class CloudStoredCompletionAction final : public MTQueuedAction
{
public:
    CloudStoredCompletionAction(const String& name, const CloudSyncCallbacks& callbacks)
        : mName(name), mCallbacks(callbacks)
    {
    }
    void Execute() override
    {
        NetworkCloudSync* manager = GetNetworkCloudSync();
        CloudLocation* location = manager != nullptr ? manager->FindLocation(mName) : nullptr;
        if (location != nullptr && mCallbacks.mCompletion != nullptr)
            mCallbacks.mCompletion(location, location->mbSessionFlag, false, false, true, false, false, String(),
                                   mCallbacks.mCompletionUserData);
    }

private:
    String mName;
    CloudSyncCallbacks mCallbacks;
};

// On the main thread's primary queue; false when the queue refused it (the engine is stopping).
bool HandCloudWorkToMainThread(MTQueuedAction* action)
{
    Ptr<MTQueuedAction> hold(action);
    if (!hold)
        return false;
    MTQueuedActionQueue* queue = MTQueuedActionQueue::GetPrimary();
    return queue != nullptr && queue->Enqueue(action);
}

// On the HTTP worker that ran the request: everything is copied for the main thread.
void CompleteSessionRequest(HttpAsyncRequest* request, void* userData)
{
    auto* context = static_cast<CloudSessionRequest*>(userData);
    auto* action = new (std::nothrow) CloudSessionAnswerAction(context, request->mResult);
    if (action == nullptr)
    {
        delete context;
        return;
    }
    if (!HandCloudWorkToMainThread(action))
        EngineLog(LogLevel::Report, "CloudSync", "a session answer arrived while the engine stopped; it is dropped");
}

void CompleteCredentialUpload(const Set<String>&, const String& error, void* userData)
{
    auto* upload = static_cast<CloudCredentialUpload*>(userData);
    HandCloudWorkToMainThread(new (std::nothrow) CloudCredentialsAction(upload->mName, upload->mSerial, error));
    delete upload;
}

// A resolution that needs a Resync reports the Resync's outcome to the callbacks it stored.
void ResyncAfterResolve(CloudLocation* location, bool, bool lockout, bool, bool localChanged, bool conflict,
                        bool failed, const String& detail, void*)
{
    if (NetworkCloudSync* manager = GetNetworkCloudSync())
        manager->ResyncOrReport(location, lockout, localChanged, conflict, failed, detail);
}

} // namespace

CloudSessionRequest::~CloudSessionRequest()
{
    delete mpDocuments;
}

bool NetworkCloudSync::StartSync(const String& name, bool startSession, CloudSyncCompletionCallback completion,
                                 void* completionData, CloudSyncProgressCallback progress, void* progressData)
{
    CloudLocation* location = FindLocation(name);
    if (location == nullptr || IsSessionRunning(name))
        return false;
    location->BeginSession(startSession);
    mCredentialRetried.erase(name);
    RecordCloudSessionEvent(*location, "started", String());
    CloudSyncCallbacks callbacks;
    callbacks.mProgress = progress;
    callbacks.mProgressUserData = progressData;
    callbacks.mCompletion = completion;
    callbacks.mCompletionUserData = completionData;
    return StartRequest(name, eCloudRequestKind_Sync, callbacks);
}

bool NetworkCloudSync::StartRequest(const String& name, int32_t requestKind, const CloudSyncCallbacks& callbacks)
{
    CloudLocation* location = FindLocation(name);
    if (location == nullptr)
        return false;
    if (location->mPausedAt != 0)
    {
        // The wait for a conflict resolution does not count as session time.
        location->mStartTime += GetPerformanceCounter() - location->mPausedAt;
        location->mPausedAt = 0;
    }
    if ((location->mFlags & eCloudLocationFlag_Transferring) != 0)
        return false;
    location->mRequestKind = requestKind;
    location->mCallbacks = callbacks;
    if (!ComputeLocalState(*location, false))
        return false;
    if (requestKind == eCloudRequestKind_Commit)
        location->PrepareCommitHashes();
    location->mRequestText.clear();
    if (!BuildSessionRequest(*location, location->mRequestText))
        return false;
    location->mbStartSyncSession = false;
    return SendRequest(*location);
}

bool NetworkCloudSync::SendRequest(CloudLocation& location)
{
    if (!NetworkDocumentCache::IsValidDocumentName(location.mName))
        return false;
    if (!HasServiceToken())
    {
        const uint64_t serial = AwaitAnswer(location.mName);
        CredentialStore* store = GetCredentialStore();
        auto* upload = new (std::nothrow) CloudCredentialUpload;
        if (store == nullptr || upload == nullptr)
        {
            delete upload;
            HandCloudWorkToMainThread(new (std::nothrow)
                                          CloudCredentialsAction(location.mName, serial, String("No Credentials")));
            return true;
        }
        upload->mName = location.mName;
        upload->mSerial = serial;
        store->UploadCredentials(&CompleteCredentialUpload, upload);
        return true;
    }
    auto* context = new (std::nothrow) CloudSessionRequest;
    if (context == nullptr)
        return false;
    context->mpDocuments = new (std::nothrow) NetworkDocumentCache;
    if (context->mpDocuments == nullptr || !context->mpDocuments->AddDocument(location.mName, location.mRequestText))
    {
        delete context;
        return false;
    }
    const String body = context->mpDocuments->Finish();
    if (location.mRequestKind == eCloudRequestKind_Sync)
        location.SavePrevHashes();
    else if (location.mRequestKind == eCloudRequestKind_Commit)
        ++location.mCommitAttempts;
    String url;
    BuildServiceURL(eServiceClientKind_CloudSync, url);
    Map<String, String> headers;
    BuildServiceHeaders(headers);
    context->mLocations.insert(location.mName);
    auto* request =
        new (std::nothrow) HttpAsyncRequest(url, String(), &CompleteSessionRequest, context, eHttpMethod_Post, body,
                                            kSessionRequestTimeoutSeconds, &headers);
    if (request == nullptr)
    {
        delete context;
        return false;
    }
    context->mSerial = AwaitAnswer(location.mName);
    QueueHttpAsyncRequest(request);
    return true;
}

uint64_t NetworkCloudSync::AwaitAnswer(const String& name)
{
    mAwaitedAnswers[name] = ++mLastSerial;
    return mLastSerial;
}

bool NetworkCloudSync::TakeAwaitedAnswer(const String& name, uint64_t serial)
{
    auto awaited = mAwaitedAnswers.find(name);
    if (awaited == mAwaitedAnswers.end() || awaited->second != serial)
        return false;
    mAwaitedAnswers.erase(awaited);
    return true;
}

bool NetworkCloudSync::IsSessionRunning(const String& name) const
{
    if (mAwaitedAnswers.find(name) != mAwaitedAnswers.end())
        return true;
    for (const PendingResend& resend : mResends)
        if (resend.mName == name)
            return true;
    const auto found = mLocations.find(name);
    return found != mLocations.end() && (found->second.mFlags & eCloudLocationFlag_Transferring) != 0;
}

void NetworkCloudSync::OnCredentialsUploaded(const String& name, uint64_t serial, const String& error)
{
    CloudLocation* location = FindLocation(name);
    if (location == nullptr || !TakeAwaitedAnswer(name, serial))
        return;
    String detail = error;
    if (detail.empty() && !HasServiceToken())
    {
        // An upload that left no token is tried once more in the session, and then the session fails.
        if (mCredentialRetried.find(name) == mCredentialRetried.end())
        {
            mCredentialRetried.insert(name);
            SendRequest(*location);
            return;
        }
        detail = kNoServiceToken;
    }
    if (detail.empty())
    {
        SendRequest(*location);
        return;
    }
    RecordCloudSessionEvent(*location, "failure", detail);
    const CloudSyncCallbacks callbacks = location->mCallbacks;
    if (callbacks.mCompletion != nullptr)
        callbacks.mCompletion(location, location->mbSessionFlag, false, false, false, false, true, detail,
                              callbacks.mCompletionUserData);
}

void NetworkCloudSync::OnSessionResponse(CloudSessionRequest& context, const CloudSessionAnswer& answer)
{
    // Only the locations still awaiting this very request hear its answer.
    std::vector<String> awaiting;
    for (const String& name : context.mLocations)
        if (FindLocation(name) != nullptr && TakeAwaitedAnswer(name, context.mSerial))
            awaiting.push_back(name);
    if (!answer.mError.empty() || answer.mResponseCode != 200)
    {
        // An answer with another status is named by its status; a transfer without one by the
        // HTTP layer's error text.
        const bool byStatus = (answer.mResponseCode != 0 && answer.mResponseCode != 200) || answer.mError.empty();
        const String detail = byStatus ? String::Format("HTTP status %d", answer.mResponseCode) : answer.mError;
        for (const String& name : awaiting)
            if (CloudLocation* location = FindLocation(name))
            {
                RecordCloudSessionEvent(*location, "failure", detail);
                ReportCloudSession(*location, 0, 0, false, false, false, true, detail);
            }
        return;
    }
    if (context.mpDocuments == nullptr)
        return;
    String ignored;
    context.mpDocuments->ParseManifest(ignored, answer.mBody, answer.mItemKey);
    for (const String& name : awaiting)
        if (CloudLocation* location = FindLocation(name))
            HandleLocationAnswer(*location, *context.mpDocuments);
}

void NetworkCloudSync::HandleLocationAnswer(CloudLocation& location, NetworkDocumentCache& documents)
{
    const auto found = documents.GetDocuments().find(location.mName);
    const uint32_t flags =
        found != documents.GetDocuments().end() && found->second != nullptr ? found->second->mFlags : 0;
    if ((flags & (eNetworkDocument_Received | eNetworkDocument_Failed)) == 0)
    {
        const String detail("NoDocument");
        RecordCloudSessionEvent(location, "failure", detail);
        ReportCloudSession(location, 0, 0, false, false, false, true, detail);
        return;
    }
    String detail;
    bool lockout = false;
    if ((flags & eNetworkDocument_Failed) != 0)
    {
        detail = found->second->mResultText;
        String text;
        documents.ReadDocument(location.mName, text);
        const int32_t code = ReadCloudAnswerCode(text);
        const bool commit = location.mRequestKind == eCloudRequestKind_Commit;
        if (IsCloudBusyCode(code) && commit && location.mCommitAttempts < kMaxCommitSends)
        {
            // The kept request goes again (same request id); nothing is reported before its answer.
            RecordCloudSessionEvent(location, "retrying", detail);
            ScheduleResend(location);
            return;
        }
        location.mErrorDetail = detail;
        location.mFlags |= eCloudLocationFlag_Failed;
        location.mRequestText.clear();
        if (IsCloudBusyCode(code) && commit)
            RecordCloudSessionEvent(location, "failure", detail);
        else if (IsCloudBusyCode(code))
            RecordCloudSessionEvent(location, "failure", detail, 30);
        else if (IsCloudLockoutCode(code))
        {
            lockout = true;
            RecordCloudSessionEvent(location, "failure (lockout)", detail);
        }
        else
            RecordCloudSessionEvent(location, "failure", detail);
    }
    else
    {
        location.mRequestText.clear();
        String text;
        detail = documents.ReadDocument(location.mName, text);
        if (detail.empty())
        {
            if (!ReadSessionResponse(location, text))
            {
                detail = "ParseError";
                location.mErrorDetail = detail;
                location.mFlags |= eCloudLocationFlag_Failed;
            }
            else
            {
                location.mFlags &= ~static_cast<uint32_t>(eCloudLocationFlag_Failed);
                location.mFlags |= eCloudLocationFlag_Answered;
                location.ClearDeletedServerHashes();
                if ((location.mFlags & eCloudLocationFlag_TransfersNeeded) != 0)
                {
                    if (!StartTransfers(location.mName, location.mCallbacks, false))
                    {
                        detail = "ProcessError";
                        location.mFlags |= eCloudLocationFlag_Failed;
                    }
                    else if ((location.mFlags & eCloudLocationFlag_TransfersNeeded) != 0)
                        return; // the transfers carry the session on
                }
            }
        }
        if (!detail.empty())
            RecordCloudSessionEvent(location, "failure", detail);
    }

    const bool localChanged = location.UpdateLocalChanged();
    const bool conflict = location.HasFileInState(eCloudFileAction_Conflict);
    const bool failed = location.HasFailed() || !detail.empty();
    if (conflict)
    {
        location.mPausedAt = GetPerformanceCounter();
        ReportCloudSession(location, 0, 0, lockout, localChanged, conflict, failed, detail);
    }
    else if (failed)
        ReportCloudSession(location, 0, 0, lockout, localChanged, conflict, failed, detail);
    else if (location.mRequestKind != eCloudRequestKind_Commit)
        StartRequest(location.mName, eCloudRequestKind_Commit, location.mCallbacks);
    else
    {
        // The manifest is written before the files move, so a stop in between is completed at
        // the next start.
        location.PromoteServerHashes();
        String body;
        location.WriteSessionBody(body);
        location.WriteManifest(body);
        location.ApplyCommittedFiles();
        location.mRequestKind = eCloudRequestKind_None;
        ReportCloudSession(location, 0, 0, lockout, localChanged, conflict, failed, detail);
    }
}

bool NetworkCloudSync::IsErasedLocation(const CloudLocation* location) const
{
    for (const auto& node : mErasedLocations)
        if (&node.mapped() == location)
            return true;
    return false;
}

bool NetworkCloudSync::ReleaseErasedLocation(const CloudLocation* location)
{
    for (auto it = mErasedLocations.begin(); it != mErasedLocations.end(); ++it)
        if (&it->mapped() == location)
        {
            mErasedLocations.erase(it);
            return true;
        }
    return false;
}

void NetworkCloudSync::ScheduleResend(CloudLocation& location)
{
    mResends.push_back(PendingResend{location.mName, GetPerformanceCounter() + ResendDelayTicks()});
}

void NetworkCloudSync::Update()
{
    if (mResends.empty())
        return;
    const uint64_t now = GetPerformanceCounter();
    std::vector<PendingResend> due;
    for (size_t i = 0; i < mResends.size();)
    {
        if (now >= mResends[i].mDueAt)
        {
            due.push_back(std::move(mResends[i]));
            mResends.erase(mResends.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
    for (const PendingResend& resend : due)
        if (CloudLocation* location = FindLocation(resend.mName))
            SendRequest(*location);
}

bool NetworkCloudSync::StartTransfers(const String& name, const CloudSyncCallbacks& callbacks, bool continueSession)
{
    CloudLocation* location = FindLocation(name);
    if (location == nullptr)
        return false;
    const uint32_t needed = eCloudLocationFlag_Answered | eCloudLocationFlag_TransfersNeeded;
    if ((location->mFlags & needed) != needed ||
        (location->mFlags & (eCloudLocationFlag_Transferring | eCloudLocationFlag_Failed)) != 0 ||
        location->HasFileInState(eCloudFileAction_Error) || !ResourceLocationFind(location->mTargetLocation))
        return false;
    NetworkCloudSyncFileManager* queue = GetNetworkCloudSyncFileManager();
    Ptr<ResourceConcreteLocation> queueLocation = queue != nullptr ? queue->GetLocation() : nullptr;
    const bool content =
        location->mKind == eCloudLocationKind_ContentPatch || location->mKind == eCloudLocationKind_ContentDLC;
    if (content && !queueLocation)
        return false;

    const bool conflict = location->HasFileInState(eCloudFileAction_Conflict);
    const bool localDeletes =
        location->mRequestKind != eCloudRequestKind_Commit && location->HasFileInState(eCloudFileAction_Delete);
    const bool serverDeletes = location->HasFileInState(eCloudFileAction_DeleteOnServer);
    location->mPendingTransfers = 0;
    location->mTotalBytes = 0;
    if (!conflict)
        for (auto& [key, file] : location->mFiles)
        {
            if (file.mState == eCloudFileAction_Upload || file.mState == eCloudFileAction_Download)
            {
                if (queue == nullptr)
                    return false;
                ++location->mPendingTransfers;
                location->mTotalBytes +=
                    file.mState == eCloudFileAction_Upload ? file.mSize : file.mServerSize - file.mSize;
                queue->QueueTransfer(&file, location, location->mTargetLocation, &OnTransferDone, &OnTransferProgress,
                                     location);
            }
            else if (file.mState == eCloudFileAction_Delete && queueLocation)
            {
                // The marker tells the commit (and a start after a stop) to delete the file.
                queueLocation->Create(kCloudDeleteMarkerPrefix + file.mFileName, ResourceOpenMode::Write);
            }
        }
    location->mFlags &= ~static_cast<uint32_t>(eCloudLocationFlag_TransferFailed);
    location->mDoneBytes = 0;
    location->mCallbacks = callbacks;
    if (location->mPendingTransfers > 0)
    {
        location->mFlags |= eCloudLocationFlag_TransfersNeeded | eCloudLocationFlag_Transferring;
        return true;
    }
    location->mFlags &= ~static_cast<uint32_t>(eCloudLocationFlag_TransfersNeeded | eCloudLocationFlag_Transferring);
    if (serverDeletes)
        return ResyncOrReport(location, false, false, false, false, String());
    if (!localDeletes || conflict)
        return true;
    auto stored = mPendingCallbacks.find(name);
    if (stored != mPendingCallbacks.end())
    {
        HandCloudWorkToMainThread(new (std::nothrow) CloudStoredCompletionAction(name, stored->second));
        mPendingCallbacks.erase(stored);
        return true;
    }
    if (continueSession)
        StartRequest(name, eCloudRequestKind_Commit, callbacks);
    return true;
}

bool NetworkCloudSync::OnTransferProgress(CloudFileInfo* file, uint64_t done, uint64_t total, void* userData)
{
    auto* location = static_cast<CloudLocation*>(userData);
    if (file == nullptr || location == nullptr)
        return false;
    const int64_t value = file->mServerSize - static_cast<int64_t>(total) + static_cast<int64_t>(done);
    location->mDoneBytes += value - file->mSize;
    file->mSize = value;
    const CloudSyncCallbacks& callbacks = location->mCallbacks;
    if (callbacks.mProgress == nullptr)
        return false;
    return callbacks.mProgress(location, false, location->mDoneBytes, location->mTotalBytes,
                               callbacks.mProgressUserData);
}

void NetworkCloudSync::OnTransferDone(CloudFileInfo* file, const String& error, CloudTransfer* transfer, void* userData)
{
    auto* location = static_cast<CloudLocation*>(userData);
    if (location == nullptr)
        return;
    NetworkCloudSync* owner = GetNetworkCloudSync();
    if (owner != nullptr && owner->IsErasedLocation(location))
    {
        // Erased while this transfer ran: its session ends unreported, and what the transfer
        // received goes, since no commit will ever move it into place.
        if (file != nullptr && error.empty() && file->mState == eCloudFileAction_Download)
            owner->DeleteReceivedCopy(*location, *file);
        owner->ReleaseErasedLocation(location);
        return;
    }
    if (!error.empty())
    {
        if ((location->mFlags & eCloudLocationFlag_TransferFailed) == 0)
        {
            location->mFlags |= eCloudLocationFlag_TransferFailed;
            location->mErrorDetail = error;
        }
        if (transfer != nullptr && IsCloudLockoutCode(ReadCloudAnswerCode(transfer->mResult.mBody)))
            location->mbLockout = true;
    }
    if (--location->mPendingTransfers != 0)
        return;
    location->mFlags &= ~static_cast<uint32_t>(eCloudLocationFlag_TransfersNeeded | eCloudLocationFlag_Transferring);
    if (location->mDirectory)
        location->mDirectory->ForgetLocation();
    const bool failed = location->HasFailed();
    bool localChanged = false;
    bool conflict = false;
    if (!failed)
    {
        localChanged = location->UpdateLocalChanged();
        conflict = location->HasFileInState(eCloudFileAction_Conflict);
    }
    if (failed || location->mbLockout)
    {
        RecordCloudSessionEvent(*location, location->mbLockout ? "failure (lockout)" : "failure",
                                location->mErrorDetail);
        ReportCloudSession(*location, location->mDoneBytes, location->mTotalBytes, location->mbLockout, localChanged,
                           conflict, failed, failed ? location->mErrorDetail : String());
    }
    else if (conflict)
        ReportCloudSession(*location, location->mDoneBytes, location->mTotalBytes, location->mbLockout, localChanged,
                           conflict, failed, String());
    else if (NetworkCloudSync* manager = GetNetworkCloudSync())
        manager->StartRequest(location->mName, eCloudRequestKind_Commit, location->mCallbacks);
}

bool NetworkCloudSync::ResolveLocationConflict(const String& name, bool keepLocal,
                                               CloudSyncCompletionCallback completion, void* completionData)
{
    CloudLocation* location = FindLocation(name);
    if (location == nullptr || !location->ResolveConflicts(keepLocal))
        return false;
    CloudSyncCallbacks callbacks;
    callbacks.mCompletion = completion;
    callbacks.mCompletionUserData = completionData;
    if (location->HasFileInState(eCloudFileAction_DeleteOnServer))
    {
        mPendingCallbacks[name] = callbacks;
        callbacks.mCompletion = &ResyncAfterResolve;
        callbacks.mCompletionUserData = nullptr;
    }
    return StartTransfers(name, callbacks, true);
}

bool NetworkCloudSync::ResyncOrReport(CloudLocation* location, bool lockout, bool localChanged, bool conflict,
                                      bool failed, const String& detail)
{
    if (location == nullptr || FindLocation(location->mName) != location)
        return false;
    auto stored = mPendingCallbacks.find(location->mName);
    if (stored == mPendingCallbacks.end())
        return false;
    const CloudSyncCallbacks callbacks = stored->second;
    mPendingCallbacks.erase(stored);
    if (failed)
    {
        RecordCloudSessionEvent(*location, lockout ? "failure (lockout)" : "failure", detail);
        if (callbacks.mCompletion != nullptr)
            callbacks.mCompletion(location, location->mbSessionFlag, lockout, false, localChanged, conflict, failed,
                                  detail, callbacks.mCompletionUserData);
        return false;
    }
    return StartRequest(location->mName, eCloudRequestKind_Resync, callbacks);
}
