#include "network/cloud/NetworkCloudSyncFileManager.h"

#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/thread/ScopedLock.h"
#include "core/thread/ThreadPool.h"
#include "network/Http.h"
#include "network/HttpRequest.h"
#include "network/ServiceHeaders.h"
#include "os/MD5.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceDirectory.h"
#include "streams/DataStream.h"
#include "streams/DataStreamOp.h"

#include <algorithm>
#include <new>
#include <thread>

namespace
{

NetworkCloudSyncFileManager* gCloudFileManager = nullptr;

constexpr uint32_t kCloudHashPiece = 1024;
constexpr uint32_t kCloudCopyPiece = 65536;

// Whether downloads of the kind are staged (moved into place when the session commits).
bool IsStagedCloudKind(int32_t kind)
{
    return kind == eCloudLocationKind_UserDataSync || kind == eCloudLocationKind_ContentPatch ||
           kind == eCloudLocationKind_ToolSync;
}

Ptr<ResourceConcreteLocation> FindCloudLocationByName(const char* name)
{
    return ResourceLocationFind(Symbol(name));
}

// The HTTP layer's progress report, passed on to the record's function. A report without a total
// is not passed on; a shutting-down client stops the transfer.
bool CloudTransferProgressShim(void* userData, uint64_t done, uint64_t total)
{
    if (Http::IsShuttingDown())
        return true;
    if (total == 0)
        return false;
    auto* transfer = static_cast<CloudTransfer*>(userData);
    if (transfer->mProgress == nullptr)
        return false;
    return transfer->mProgress(transfer->mpFile, done, total, transfer->mpUserData);
}

bool RunCloudUpload(CloudTransfer& transfer)
{
    CloudFileInfo& file = *transfer.mpFile;
    Map<String, String> headers;
    BuildServiceHeaders(headers);
    return Http::PushStream(file.mUploadURL, transfer.mTargetLocation, file.mFileName, file.mSize, headers,
                            transfer.mResult, &CloudTransferProgressShim, &transfer);
}

bool RunCloudDownload(CloudTransfer& transfer)
{
    CloudFileInfo& file = *transfer.mpFile;
    const int32_t kind = transfer.mpLocation->mKind;
    String name;
    if (IsStagedCloudKind(kind))
        name = NetworkCloudSyncFileManager::StagingName(file);
    else if (kind == eCloudLocationKind_ContentDLC)
        name = file.mFileName;
    else
        return false; // a store location is upload only
    // The name becomes a file of the receiving folder: the server's parts of it must be a digest and
    // one plain path component.
    if (!ResourceDirectory::IsPlainFileName(file.mFileName) ||
        (IsStagedCloudKind(kind) && !IsCloudHashText(file.mServerHash)))
    {
        transfer.mResult.mError = NetworkCloudSyncFileManager::kDownloadError;
        return false;
    }
    const Ptr<ResourceConcreteLocation>& receiving = transfer.mReceivingLocation;
    Map<String, String> headers;
    BuildServiceHeaders(headers);
    bool fetched = Http::FetchToStream(file.mDownloadURL, receiving, name, file.mServerSize, headers, transfer.mResult,
                                       &CloudTransferProgressShim, &transfer);
    if (fetched && transfer.mResult.mBody != file.mServerHash)
    {
        // A copy that does not match is fetched once more from the start.
        if (receiving)
            receiving->Delete(Symbol(name));
        Map<String, String> again;
        BuildServiceHeaders(again);
        fetched = Http::FetchToStream(file.mDownloadURL, receiving, name, file.mServerSize, again, transfer.mResult,
                                      &CloudTransferProgressShim, &transfer);
    }
    if (fetched)
        file.mHash = transfer.mResult.mBody;
    return fetched;
}

void RunCloudTransfer(void* data)
{
    auto* transfer = static_cast<CloudTransfer*>(data);
    bool succeeded = false;
    if (transfer->mpFile->mState == eCloudFileAction_Upload)
        succeeded = RunCloudUpload(*transfer);
    else if (transfer->mpFile->mState == eCloudFileAction_Download)
        succeeded = RunCloudDownload(*transfer);
    transfer->mbSucceeded = succeeded;
    transfer->mbDone.store(true, std::memory_order_release);
}

// The size of the resource, 0 when it cannot be opened.
uint64_t CloudResourceSize(const Ptr<ResourceConcreteLocation>& location, const String& name)
{
    if (!location)
        return 0;
    Ptr<DataStream> stream = location->Open(Symbol(name), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    return stream ? stream->GetSize() : 0;
}

} // namespace

NetworkCloudSyncFileManager* GetNetworkCloudSyncFileManager()
{
    return gCloudFileManager;
}

bool HasNetworkCloudSyncFileManager()
{
    return gCloudFileManager != nullptr;
}

void NetworkCloudSyncFileManager::Create()
{
    if (gCloudFileManager == nullptr)
    {
        gCloudFileManager = new (std::nothrow) NetworkCloudSyncFileManager;
        if (gCloudFileManager == nullptr)
            return;
    }
    gCloudFileManager->mLock.Enter();
    ScopedLock guard(&gCloudFileManager->mLock);
    gCloudFileManager->mLocation = FindCloudLocationByName(kCloudUserSpaceLocationName);
    if (!gCloudFileManager->mLocation)
        gCloudFileManager->mLocation = FindCloudLocationByName(kUserLocationName);
    // A transfer still running keeps its record: the worker writes into it until it is done.
    if (gCloudFileManager->mbBusy)
        return;
    gCloudFileManager->ResetTransfer();
}

void NetworkCloudSyncFileManager::Destroy()
{
    delete gCloudFileManager;
    gCloudFileManager = nullptr;
}

NetworkCloudSyncFileManager::NetworkCloudSyncFileManager()
{
    mTransfer.mResult.mBody.reserve(CloudTransfer::kBodyCapacity);
}

NetworkCloudSyncFileManager::~NetworkCloudSyncFileManager()
{
    // A transfer still on the pool writes into the record: wait until the worker lets it go.
    if (mbBusy)
        while (!mTransfer.mbDone.load(std::memory_order_acquire))
            std::this_thread::yield();
    ResetTransfer();
    mTransfer.mReceivingLocation = nullptr;
    mLocation = nullptr;
}

Ptr<ResourceConcreteLocation> NetworkCloudSyncFileManager::GetLocation()
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    return mLocation;
}

void NetworkCloudSyncFileManager::QueueTransfer(CloudFileInfo* file, CloudLocation* location, Symbol targetLocation,
                                                CloudTransferCompletion completion, CloudTransferProgress progress,
                                                void* userData)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    mQueue.push_back(CloudTransferEntry{file, location, targetLocation, completion, progress, userData});
}

bool NetworkCloudSyncFileManager::IsBusy()
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    return mbBusy;
}

bool NetworkCloudSyncFileManager::ForgetLocation(const CloudLocation* location)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    mQueue.erase(std::remove_if(mQueue.begin(), mQueue.end(),
                                [location](const CloudTransferEntry& entry) { return entry.mpLocation == location; }),
                 mQueue.end());
    return mbBusy && mTransfer.mpLocation == location;
}

int32_t NetworkCloudSyncFileManager::GetQueuedCount()
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    return static_cast<int32_t>(mQueue.size());
}

void NetworkCloudSyncFileManager::Update()
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    if (mbBusy && mTransfer.mbDone.load(std::memory_order_acquire))
    {
        FinishTransfer(true);
        ResetTransfer();
        mbBusy = false;
    }
    while (!mbBusy && !mQueue.empty())
    {
        // The most recently queued transfer runs first.
        const CloudTransferEntry entry = mQueue.back();
        mQueue.pop_back();
        mbBusy = StartTransfer(entry);
        if (!mbBusy)
        {
            // No HTTP operation took place, so there is no error text of its own; an empty one
            // would tell the completion that the file was transferred.
            mTransfer.mResult.mError = kTransferNotStarted;
            FinishTransfer(false);
            ResetTransfer();
        }
    }
}

bool NetworkCloudSyncFileManager::StartTransfer(const CloudTransferEntry& entry)
{
    mTransfer.mbDone.store(false);
    mTransfer.mbSucceeded = false;
    mTransfer.mTargetLocation = ResourceLocationFind(entry.mTargetLocation);
    mTransfer.mCompletion = entry.mCompletion;
    mTransfer.mProgress = entry.mProgress;
    mTransfer.mpUserData = entry.mpUserData;
    mTransfer.mpFile = entry.mpFile;
    mTransfer.mpLocation = entry.mpLocation;
    mTransfer.mReceivingLocation = mLocation;
    if (!mTransfer.mTargetLocation || entry.mpFile == nullptr || entry.mpLocation == nullptr)
        return false;
    // After the first failed transfer of a session the location's others finish at once.
    if ((entry.mpLocation->mFlags & eCloudLocationFlag_TransferFailed) != 0)
        return false;
    ThreadPool* pool = ThreadPool::Get(kHttpThreadPoolIndex);
    return pool != nullptr && pool->QueueWorkItem(&RunCloudTransfer, &mTransfer);
}

void NetworkCloudSyncFileManager::FinishTransfer(bool ran)
{
    CloudFileInfo* file = mTransfer.mpFile;
    bool succeeded = mTransfer.mbSucceeded;
    const bool staged = mTransfer.mpLocation != nullptr && IsStagedCloudKind(mTransfer.mpLocation->mKind);
    if (succeeded && file != nullptr && file->mState == eCloudFileAction_Download)
    {
        const uint64_t size = staged ? CloudResourceSize(mTransfer.mReceivingLocation, StagingName(*file))
                                     : CloudResourceSize(mTransfer.mTargetLocation, file->mFileName);
        const char* error = nullptr;
        if (size == 0)
            error = kFileMissing;
        else if (size != static_cast<uint64_t>(file->mServerSize) || file->mHash != file->mServerHash)
            error = kDownloadError;
        if (error != nullptr)
        {
            mTransfer.mResult.mError = error;
            succeeded = false;
        }
        else
        {
            file->mPrevHash = file->mHash;
            file->mSize = static_cast<int64_t>(size);
        }
    }
    else if (succeeded && file != nullptr)
    {
        file->mServerHash = file->mHash;
        file->mPrevHash = file->mHash;
    }
    // A staged copy that failed its download or its check is no file of the server's: left under the
    // server's hash, a later commit or start-up could move it into place.
    if (ran && !succeeded && staged && file != nullptr && file->mState == eCloudFileAction_Download &&
        IsCloudHashText(file->mServerHash) && mTransfer.mReceivingLocation)
    {
        const Symbol stagedName(StagingName(*file));
        if (mTransfer.mReceivingLocation->HasResource(stagedName))
            mTransfer.mReceivingLocation->Delete(stagedName);
    }
    mTransfer.mbSucceeded = succeeded;
    // The completion tells success by an empty error text: a failure must never pass one.
    if (!succeeded && mTransfer.mResult.mError.empty())
        mTransfer.mResult.mError = kTransferFailed;
    if (mTransfer.mCompletion != nullptr)
        mTransfer.mCompletion(file, succeeded ? String() : mTransfer.mResult.mError, &mTransfer, mTransfer.mpUserData);
}

void NetworkCloudSyncFileManager::ResetTransfer()
{
    mTransfer.mResult.mBody.clear();
    mTransfer.mResult.mError.clear();
    mTransfer.mResult.mResponseHeaders.clear();
    mTransfer.mResult.mResponseCode = 0;
    mTransfer.mCompletion = nullptr;
    mTransfer.mProgress = nullptr;
    mTransfer.mpUserData = nullptr;
    mTransfer.mpFile = nullptr;
    mTransfer.mpLocation = nullptr;
    mTransfer.mTargetLocation = nullptr;
    mTransfer.mbDone.store(false);
    mTransfer.mbSucceeded = false;
}

String NetworkCloudSyncFileManager::StagingName(const CloudFileInfo& file)
{
    return file.mServerHash + "_" + file.mFileName;
}

String NetworkCloudSyncFileManager::ComputeFileHash(const CloudFileInfo& file,
                                                    const Ptr<ResourceConcreteLocation>& location)
{
    if (!location)
        return String();
    Ptr<DataStream> stream =
        location->Open(Symbol(file.mFileName), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    if (!stream)
        return String();
    const uint64_t size = stream->GetSize();
    MD5Context context;
    MD5Init(&context);
    char piece[kCloudHashPiece];
    uint64_t offset = 0;
    while (offset < size)
    {
        DataStreamOp op;
        op.mpBuffer = piece;
        op.mSize = kCloudHashPiece;
        op.mOffset = offset;
        if (!stream->Read(op) || op.mProcessed == 0)
            break;
        MD5Update(&context, piece, op.mProcessed);
        offset += op.mProcessed;
    }
    uint8_t digest[MD5_DIGEST_SIZE];
    MD5Final(digest, &context);
    return String::ToHex(digest, sizeof(digest));
}

void NetworkCloudSyncFileManager::RefreshFileState(CloudFileInfo& file, const Ptr<ResourceConcreteLocation>& location,
                                                   bool sizeOnly)
{
    if (!sizeOnly)
    {
        file.mHash = ComputeFileHash(file, location);
        if (file.mPrevHash.empty() && !file.mHash.empty())
            file.mLocalState = eCloudFileLocalState_New;
        else if (file.mHash.empty() && !file.mPrevHash.empty())
            file.mLocalState = eCloudFileLocalState_Deleted;
        else if (file.mHash == file.mPrevHash)
            file.mLocalState = eCloudFileLocalState_Unchanged;
        else
            file.mLocalState = eCloudFileLocalState_Changed;
    }
    file.mSize = static_cast<int64_t>(CloudResourceSize(location, file.mFileName));
    file.mPrevFileTime = 0;
    file.mFileTime = 0;
}

bool NetworkCloudSyncFileManager::MoveResource(const Ptr<ResourceConcreteLocation>& source, Symbol sourceName,
                                               const Ptr<ResourceConcreteLocation>& target, const String& targetName,
                                               bool deleteSource)
{
    if (!source || !target)
        return false;
    Ptr<DataStream> input = source->Open(sourceName, ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    if (!input)
        return false;
    {
        Ptr<DataStream> output = target->CreateResource(targetName, ResourceOpenMode::ReadWrite);
        if (!output)
            return false;
        const uint64_t size = input->GetSize();
        char piece[kCloudCopyPiece];
        for (uint64_t offset = 0; offset < size;)
        {
            DataStreamOp read;
            read.mpBuffer = piece;
            read.mSize = static_cast<uint32_t>(std::min<uint64_t>(kCloudCopyPiece, size - offset));
            read.mOffset = offset;
            if (!input->Read(read) || read.mProcessed == 0)
                return false;
            DataStreamOp write;
            write.mpBuffer = piece;
            write.mSize = read.mProcessed;
            write.mOffset = offset;
            if (!output->Write(write) || write.mProcessed != read.mProcessed)
                return false;
            offset += read.mProcessed;
        }
    }
    input = nullptr;

    bool moved = true;
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache != nullptr)
    {
        HandleBase handle = cache->Find(ResourceAddress(Symbol(targetName)));
        HandleObjectInfo* record = handle.IsEmpty() ? nullptr : handle.GetHandleObjectInfo();
        if (record != nullptr)
        {
            // A record that holds no object has nothing to unload: its next load reads the new file.
            moved = !record->IsLoaded() || cache->UnloadHandle(handle);
            handle = HandleBase();
            // A record still referenced loads the new file next: it resolves its location again.
            if (moved && record->GetRefCount() > 0)
            {
                record->ReleaseLocation();
                record->ResolveLocation();
            }
        }
    }
    if (moved && deleteSource)
        source->Delete(sourceName);
    return moved;
}

bool NetworkCloudSyncFileManager::DeleteResource(const Ptr<ResourceConcreteLocation>& location, const String& name)
{
    if (!location)
        return false;
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    HandleBase handle = cache != nullptr ? cache->Find(ResourceAddress(Symbol(name))) : HandleBase();
    HandleObjectInfo* record = handle.IsEmpty() ? nullptr : handle.GetHandleObjectInfo();
    if (record == nullptr)
        return location->Delete(Symbol(name));
    if (record->IsLoaded() && !cache->UnloadHandle(handle))
        return false;
    handle = HandleBase();
    return cache->DropObject(record);
}
