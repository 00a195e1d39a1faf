#include "network/syncfs/SyncFsFileSystem.h"

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "address/ResourceLocationInfo.h"
#include "containers/Set.h"
#include "meta/MetaClassDescription.h"
#include "network/Http.h"
#include "network/HttpETag.h"
#include "network/HttpResult.h"
#include "network/syncfs/SyncFsService.h"
#include "os/MD5.h"
#include "resources/HandleBase.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceDirectory.h"
#include "resources/framer/ResourceFramer.h"
#include "script/host/QueuedScriptCall.h"
#include "streams/DataStream.h"
#include "streams/DataStreamOp.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>
#include <vector>

namespace
{

std::atomic<bool> sSyncFsCancel{false};
std::atomic<SyncFsApplyStepHook> sApplyStepHook{nullptr};

constexpr uint32_t kHashPieceBytes = 1024;
constexpr int kAccessReadWrite = 3;

void ReachApplyStep(int32_t step)
{
    if (SyncFsApplyStepHook hook = sApplyStepHook.load())
        hook(step);
}

void QueueProgressCall(const String& function, float progress, int32_t bytes, int32_t total)
{
    auto* call = new (std::nothrow) QueuedScriptCall(function);
    if (call == nullptr)
        return;
    const bool added = call->AddArgument(&progress, GetMetaClassDescription<float>()) &&
                       call->AddArgument(&bytes, GetMetaClassDescription<int32_t>()) &&
                       call->AddArgument(&total, GetMetaClassDescription<int32_t>());
    if (!added || !QueueScriptCall(call))
        delete call;
}

Ptr<DataStream> OpenForReading(const Ptr<ResourceConcreteLocation>& location, const Symbol& name)
{
    if (!location)
        return nullptr;
    return location->Open(name, ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
}

} // namespace

void SetSyncFsCancel(bool cancel)
{
    sSyncFsCancel.store(cancel);
}

bool GetSyncFsCancel()
{
    return sSyncFsCancel.load();
}

void SetSyncFsApplyStepHook(SyncFsApplyStepHook hook)
{
    sApplyStepHook.store(hook);
}

// --- Free functions ----------------------------------------------------------------------------------

bool SyncFsCopyResource(Ptr<ResourceConcreteLocation> source, const Symbol& sourceName,
                        Ptr<ResourceConcreteLocation> target, const String& targetName, bool deleteSource)
{
    bool written = false;
    {
        Ptr<DataStream> input = OpenForReading(source, sourceName);
        if (input && target)
        {
            Ptr<DataStream> output = target->CreateResource(targetName, ResourceOpenMode::Write);
            if (output)
            {
                const uint64_t size = input->GetSize();
                written = input->CopyToStream(output, 0, 0, size) == size;
            }
        }
    }
    if (written && deleteSource)
        source->Delete(sourceName);
    return written;
}

void SyncFsDeleteLocalFile(const Ptr<ResourceConcreteLocation>& location, const String& fileName)
{
    const Symbol name(fileName);
    if (location && location->HasResource(name))
        location->Delete(name);
    UnloadCachedResource(fileName);
}

void UnloadCachedResource(const String& name)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr)
        return;
    const HandleBase handle = cache->Find(ResourceAddress(name));
    if (handle.IsLoaded() && handle.IsEvictable())
        cache->UnloadHandle(handle);
}

String ComputeResourceMD5(const Ptr<ResourceConcreteLocation>& location, const Symbol& name)
{
    Ptr<DataStream> stream = OpenForReading(location, name);
    if (!stream)
        return String();
    MD5Context context;
    MD5Init(&context);
    const uint64_t size = stream->GetSize();
    unsigned char piece[kHashPieceBytes];
    for (uint64_t offset = 0; offset < size;)
    {
        DataStreamOp op;
        op.mpBuffer = piece;
        op.mSize = kHashPieceBytes;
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

bool SyncFsProgressCallback(void* userData, uint64_t received, uint64_t toReceive)
{
    const SyncFs::ProgressContext* context = static_cast<const SyncFs::ProgressContext*>(userData);
    if (toReceive != 0 && !context->mCallback.empty())
    {
        const uint64_t bytes =
            static_cast<uint64_t>(context->mFileLength) + context->mBytesBefore - (toReceive - received);
        double fraction = static_cast<double>(bytes) / static_cast<double>(static_cast<uint64_t>(context->mTotalSize));
        float progress = static_cast<float>(fraction);
        if (!(progress >= 0.0f))
            progress = 0.0f; // below 0, or not a number
        else if (progress >= 1.0f)
            progress = 1.0f;
        QueueProgressCall(context->mCallback, progress, static_cast<int32_t>(static_cast<uint32_t>(bytes)),
                          static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(context->mTotalSize))));
    }
    return sSyncFsCancel.load();
}

namespace SyncFs
{

// --- Construction and queries ----------------------------------------------------------------------

FileSystem::FileSystem(Ptr<ResourceDirectory> directory, Ptr<ResourceConcreteLocation> location, const String& name,
                       Service* service)
    : mName(name), mpService(service), mDirectory(std::move(directory)), mLocation(std::move(location))
{
    Ptr<ResourceConcreteLocation> meta = mpService->GetMetaLocation();
    const Symbol current(ManifestName());
    bool parsed = true;
    if (Ptr<DataStream> stream = OpenForReading(meta, current))
    {
        parsed = mCurrent.ParseStream(stream);
        if (parsed)
            mCurrent.mETag = mpService->GetETag(mName);
    }
    if (!parsed)
        meta->Delete(current);

    const Symbol updated(UpdatedManifestName());
    parsed = true;
    if (Ptr<DataStream> stream = OpenForReading(meta, updated))
        parsed = mUpdated.ParseStream(stream);
    if (!parsed)
        meta->Delete(updated);

    QuickCheck();
}

FileSystem::~FileSystem() = default;

String FileSystem::ManifestName() const
{
    return mName + ".json";
}

String FileSystem::UpdatedManifestName() const
{
    return mName + ".updated.json";
}

uint64_t FileSystem::GetSize()
{
    uint64_t size = mLocalSize;
    Ptr<ResourceConcreteLocation> temp = mpService->GetTempLocation();
    if (!temp)
        return size;
    const Manifest* listing = mCurrent.mbValid ? &mCurrent : (mUpdated.mbValid ? &mUpdated : nullptr);
    if (listing == nullptr)
        return size;
    ResourceFileNameSet names;
    temp->GetResourceFileNames(names, nullptr);
    for (const String& fileName : names)
    {
        ResourceLocationInfo info;
        if (listing->HasMd5(fileName) && temp->GetInfo(Symbol(fileName), info))
            size += info.mSize;
    }
    return size;
}

bool FileSystem::QuickCheck()
{
    mLocalSize = 0;
    ResourceNameSet names;
    mLocation->GetResourceNames(names, nullptr);
    // Each file's size as a stream opened for reading reports it; at a file that cannot be opened
    // the check ends with the state as it was and the local size of the files before it. A folder
    // opens each file without making a stream of it.
    std::vector<uint64_t> readable(names.size(), 0);
    const bool opened = mLocation->GetReadableSizes(names, readable.data());
    for (const uint64_t size : readable)
        mLocalSize += size;
    if (!opened)
        return false;
    // The set hands the names over in Symbol order, so the sizes stay sorted for the look-ups.
    std::vector<std::pair<Symbol, uint64_t>> sizes;
    sizes.reserve(names.size());
    size_t index = 0;
    for (const Symbol& name : names)
        sizes.emplace_back(name, readable[index++]);
    bool matches = mCurrent.mbValid &&
                   static_cast<uint32_t>(mLocalSize) == static_cast<uint32_t>(mCurrent.mTotalSize) &&
                   mCurrent.mFiles.size() == sizes.size();
    for (auto it = mCurrent.mFiles.begin(); matches && it != mCurrent.mFiles.end(); ++it)
    {
        const Symbol name((*it)->mName);
        const auto found =
            std::lower_bound(sizes.begin(), sizes.end(), name,
                             [](const std::pair<Symbol, uint64_t>& entry, Symbol key) { return entry.first < key; });
        const uint64_t local = found != sizes.end() && found->first == name ? found->second : 0;
        matches = static_cast<int64_t>(local) == (*it)->mContentLength;
    }
    mState = matches ? eSyncFsState_Complete : eSyncFsState_Incomplete;
    return matches;
}

void FileSystem::HashLocalFiles()
{
    if (mbLocalHashesKnown)
        return;
    ResourceNameSet names;
    mLocation->GetResourceNames(names, nullptr);
    for (const Symbol& name : names)
    {
        const String md5 = ComputeResourceMD5(mLocation, name);
        if (!md5.empty())
            mLocalHashes[name] = md5;
        else
            mLocation->Delete(name);
    }
    mbLocalHashesKnown = true;
}

bool FileSystem::Verify()
{
    if (!mCurrent.mbValid)
    {
        mState = eSyncFsState_Incomplete;
        return false;
    }
    HashLocalFiles();
    Ptr<ResourceConcreteLocation> temp = mpService->GetTempLocation();
    size_t count = 0;
    List<FileInfo*> restore;
    // The hashes follow the files this changes, so that the next check sees the folder as it is.
    List<Symbol> gone;
    for (const auto& [name, md5] : mLocalHashes)
    {
        const String fileName = mLocation->GetFileName(name);
        FileInfo* found = mCurrent.FindByMd5(md5);
        if (found == nullptr)
        {
            mLocation->Delete(name);
            gone.push_back(name);
            continue;
        }
        bool named = false;
        for (const FileInfo* entry = found; entry != nullptr && !named; entry = entry->mpNextSameMd5)
            named = entry->mName.length() == fileName.length() && entry->mName.Compare(fileName) == 0;
        if (named)
        {
            ++count;
        }
        else if (SyncFsCopyResource(mLocation, name, temp, md5, true))
        {
            restore.push_back(found);
            gone.push_back(name);
        }
    }
    for (const Symbol& name : gone)
        mLocalHashes.erase(name);
    for (const FileInfo* entry : restore)
    {
        if (SyncFsCopyResource(temp, Symbol(entry->mMd5), mLocation, entry->mName, true))
        {
            ++count;
            mLocalHashes[Symbol(entry->mName)] = entry->mMd5;
        }
    }
    mState = count == mCurrent.mFiles.size() ? eSyncFsState_Complete : eSyncFsState_Incomplete;
    return IsComplete();
}

bool FileSystem::EraseLocal()
{
    HashLocalFiles();
    Ptr<ResourceConcreteLocation> temp = mpService->GetTempLocation();
    for (const auto& [name, md5] : mLocalHashes)
    {
        const String fileName = mLocation->GetFileName(name);
        mLocation->SetAccess(name, kAccessReadWrite);
        if (temp && temp->HasResource(Symbol(md5)))
            SyncFsDeleteLocalFile(mLocation, fileName);
        else if (mLocation->HasResource(name))
            mLocation->Delete(name);
    }
    mLocalHashes.clear();
    mState = eSyncFsState_Incomplete;
    return true;
}

void FileSystem::MountIfComplete()
{
    if (IsComplete() && GetResourceDirectories() != nullptr)
        InjectLocationIntoResourceSystem(mDirectory);
}

void FileSystem::UnloadCachedResources()
{
    ResourceFileNameSet names;
    mLocation->GetResourceFileNames(names, nullptr);
    for (const String& fileName : names)
        UnloadCachedResource(fileName);
    for (const FileInfo* entry : mCurrent.mFiles)
        UnloadCachedResource(entry->mName);
}

// --- Synchronisation -------------------------------------------------------------------------------

bool FileSystem::Download(Manifest*& target, String progressCallback)
{
    // A refresh reports its own failure, or none: an earlier refresh's text goes.
    mLastError.clear();
    target = &mCurrent;
    const bool wasComplete = IsComplete();
    Ptr<ResourceConcreteLocation> meta = mpService->GetMetaLocation();
    const String updatedName = UpdatedManifestName();

    Map<String, String> headers = mpService->BuildManifestRequestHeaders(mName);
    HttpResult answer;
    if (!Http::FetchToStream(mpService->GetManifestURL(mName), meta, updatedName, 0, headers, answer, nullptr, nullptr))
        return false;

    if (!mUpdated.ParseResource(meta, Symbol(updatedName)) || !mUpdated.mbValid)
    {
        // A manifest refused here is never applied: nothing of it stays.
        mUpdated.Clear();
        meta->Delete(Symbol(updatedName));
        return false;
    }

    if (mUpdated != mCurrent || !wasComplete)
    {
        target = &mUpdated;
    }
    else
    {
        mUpdated.Clear();
        meta->Delete(Symbol(updatedName));
    }
    target->mETag = Http::GetETag(answer);
    if (target != &mUpdated)
        return false;
    return DownloadFiles(target, progressCallback);
}

bool FileSystem::DownloadFiles(Manifest* target, const String& progressCallback)
{
    HashLocalFiles();
    Set<String> atHand;
    for (const auto& entry : mLocalHashes)
        atHand.insert(entry.second);
    Ptr<ResourceConcreteLocation> temp = mpService->GetTempLocation();
    uint64_t bytesDone = 0;
    for (const FileInfo* entry : target->mFiles)
    {
        if (atHand.find(entry->mMd5) != atHand.end())
        {
            bytesDone += static_cast<uint64_t>(entry->mContentLength);
            continue;
        }
        ProgressContext context;
        context.mCallback = progressCallback;
        context.mBytesBefore = bytesDone;
        context.mFileLength = entry->mContentLength;
        context.mTotalSize = target->mTotalSize;

        Map<String, String> headers;
        HttpResult result;
        bool fetched = Http::FetchToStream(entry->mUrl, temp, entry->mMd5,
                                           static_cast<int32_t>(static_cast<uint32_t>(entry->mContentLength)), headers,
                                           result, &SyncFsProgressCallback, &context);
        if (fetched && result.mBody != entry->mMd5)
        {
            // The content in Temp is not what the manifest lists: fetched once more from the start.
            Map<String, String> againHeaders;
            HttpResult again;
            fetched = Http::FetchToStream(entry->mUrl, temp, entry->mMd5, 0, againHeaders, again,
                                          &SyncFsProgressCallback, &context) &&
                      again.mBody == entry->mMd5;
            result.mError = again.mError;
        }
        if (!fetched)
        {
            mLastError = result.mError;
            return false;
        }
        bytesDone += static_cast<uint64_t>(entry->mContentLength);
        atHand.insert(entry->mMd5);
    }
    return true;
}

bool FileSystem::SwitchTo(Manifest* target)
{
    HashLocalFiles();
    mLocalSize = 0;
    Ptr<ResourceConcreteLocation> temp = mpService->GetTempLocation();
    bool result = true;

    // The current files: contents the target needs are parked in Temp (unless already there), the
    // rest deleted.
    for (auto it = mLocalHashes.begin(); result && it != mLocalHashes.end(); ++it)
    {
        const Symbol& name = it->first;
        const String& md5 = it->second;
        const String fileName = mLocation->GetFileName(name);
        mLocation->SetAccess(name, kAccessReadWrite);
        if (target->HasMd5(md5) && !temp->HasResource(Symbol(md5)))
        {
            if (mLocation->HasResource(name))
                result = SyncFsCopyResource(mLocation, name, temp, md5, true);
        }
        else
        {
            SyncFsDeleteLocalFile(mLocation, fileName);
        }
    }
    if (result)
        mLocalHashes.clear();

    // The target's files, from Temp: copies while a content is needed again, a move for its last.
    for (auto it = target->mFilesByMd5.begin(); result && it != target->mFilesByMd5.end(); ++it)
    {
        for (const FileInfo* entry = it->second; result && entry != nullptr; entry = entry->mpNextSameMd5)
        {
            const Symbol name(entry->mName);
            if (mLocation->HasResource(name))
                mLocation->Delete(name);
            result =
                SyncFsCopyResource(temp, Symbol(entry->mMd5), mLocation, entry->mName, entry->mpNextSameMd5 == nullptr);
            if (result)
            {
                mLocalSize += static_cast<uint64_t>(entry->mContentLength);
                mLocalHashes[name] = entry->mMd5;
            }
        }
    }

    if (target != &mCurrent)
        mCurrent = *target;
    mState = result ? eSyncFsState_Complete : eSyncFsState_Incomplete;
    if (!result)
        mLastError = "SyncFS: SwitchTo";
    return result;
}

bool FileSystem::Apply(Manifest* target)
{
    const bool emptyFirstSync = !mCurrent.mbValid && target->mTotalSize == 0 && target->mFiles.empty();
    const bool result = SwitchTo(target);
    ReachApplyStep(1);
    if (target == &mUpdated)
    {
        Ptr<ResourceConcreteLocation> meta = mpService->GetMetaLocation();
        const Symbol updated(UpdatedManifestName());
        if (result)
        {
            // One rename replaces the applied manifest: a kill leaves the old one or the new one.
            if (meta->Rename(updated, ManifestName()))
            {
                ReachApplyStep(2);
                mpService->SetETag(mName, mCurrent.mETag);
            }
        }
        else
        {
            mUpdated.Clear();
            meta->Delete(updated);
        }
    }
    return emptyFirstSync ? false : result;
}

bool FileSystem::SyncNow()
{
    Manifest* target = nullptr;
    if (!Download(target, String()))
        return false;
    return Apply(target);
}

} // namespace SyncFs
