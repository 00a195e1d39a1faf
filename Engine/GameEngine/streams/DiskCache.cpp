#include "streams/DiskCache.h"

#include "address/ConcreteLocationsListed.h"
#include "address/ResourceConcreteLocation.h"
#include "address/ResourceLocationInfo.h"
#include "containers/Set.h"
#include "core/jobs/JobHandle.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/AsyncHeap.h"
#include "os/Sleep.h"
#include "streams/DataStream.h"
#include "streams/DataStreamContainerImpl.h"
#include "streams/StreamJobs.h"

#include <new>

namespace
{

DiskCache* gDiskCache = nullptr;

constexpr DataStreamPriority kCopyPriority = static_cast<DataStreamPriority>(-1);
constexpr uint32_t kCacheBufferAlignment = 128;

// The platform's view of the cache's storage. The PC platform reports no free-space figure, so
// every copy first makes room for one and a half times its size among the idle files, and it
// needs no notice of changed files.
bool GetDiskCacheFreeSpace(uint64_t& /*freeBytes*/)
{
    return false;
}

void OnDiskCacheChanged() {}

int32_t JobStateOf(const CallbackToken& token)
{
    CallbackTokenRecord* record = token.GetRecord();
    JobScheduler* scheduler = JobScheduler::Get();
    if (record == nullptr || scheduler == nullptr)
        return eStreamJobState_Failed;
    return scheduler->GetState(record->handle);
}

uint32_t ProcessedOf(const CallbackToken& token)
{
    CallbackTokenRecord* record = token.GetRecord();
    if (record == nullptr)
        return 0;
    const DataStreamOp* result = JobHandle<DataStreamOp>(record->handle).GetResult();
    return result != nullptr ? result->mProcessed : 0;
}

bool IsLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

} // namespace

bool DiskCache::Create()
{
    if (gDiskCache == nullptr)
        gDiskCache = new (std::nothrow) DiskCache;
    return gDiskCache != nullptr;
}

void DiskCache::Shutdown()
{
    if (gDiskCache != nullptr)
    {
        gDiskCache->mpLocation = nullptr;
    }
}

void DiskCache::Destroy()
{
    delete gDiskCache;
    gDiskCache = nullptr;
}

DiskCache* DiskCache::Get()
{
    return gDiskCache;
}

DiskCache::~DiskCache()
{
    for (LinkedList<Entry>* list : {&mIdle, &mInUse})
    {
        while (Entry* entry = list->GetHead())
        {
            list->Remove(entry);
            delete entry;
        }
    }
}

String DiskCache::MakeFileName(Symbol name, uint64_t size)
{
    return String::Format("%llx_%lld", static_cast<unsigned long long>(name.GetCRC()), static_cast<long long>(size));
}

bool DiskCache::ParseFileName(const String& text, uint64_t* size)
{
    // Exactly what MakeFileName writes: 1 to 16 lower-case hex digits without a leading zero (the
    // value 0 is "0"), '_', then decimal digits without a leading zero.
    const char* p = text.c_str();
    const char* start = p;
    while (IsLowerHex(*p))
        ++p;
    const size_t hexDigits = size_t(p - start);
    if (hexDigits == 0 || hexDigits > 16 || (hexDigits > 1 && *start == '0') || *p != '_')
        return false;
    ++p;
    const char* digits = p;
    uint64_t value = 0;
    while (*p >= '0' && *p <= '9')
    {
        const uint64_t digit = uint64_t(*p - '0');
        if (value > (uint64_t(INT64_MAX) - digit) / 10)
            return false;
        value = value * 10 + digit;
        ++p;
    }
    if (p == digits || *p != '\0' || (p - digits > 1 && *digits == '0'))
        return false;
    if (size != nullptr)
        *size = value;
    return true;
}

DiskCache::Entry* DiskCache::FindEntry(LinkedList<Entry>& list, Symbol name)
{
    for (Entry* entry = list.GetHead(); entry != nullptr; entry = LinkedList<Entry>::Next(entry))
    {
        if (entry->mName == name)
            return entry;
    }
    return nullptr;
}

bool DiskCache::AddRequest(DataStreamContainerImpl* owner, const RequestParams& params)
{
    Request* request = new (std::nothrow) Request;
    if (request == nullptr)
        return false;
    request->mpOwner = owner;
    request->mName = params.mName;
    request->mpSource = params.mpSource;
    request->mMode = params.mMode;
    request->mSize = request->mpSource ? request->mpSource->GetSize() : 0;
    request->mFileName = MakeFileName(request->mName, request->mSize);
    request->mTempName = request->mFileName + kTempSuffix;

    const Symbol fileSymbol(request->mFileName);
    Entry* entry = FindEntry(mIdle, fileSymbol);
    if (entry != nullptr)
    {
        mIdle.Remove(entry);
    }
    else
    {
        entry = new (std::nothrow) Entry;
        if (entry == nullptr)
        {
            delete request;
            return false;
        }
        entry->mName = fileSymbol;
        entry->mSize = request->mSize;
    }
    mInUse.AddTail(entry);
    request->mpEntry = entry;

    (request->mMode == 1 ? mImmediate : mBackground).AddTail(request);
    return true;
}

void DiskCache::ReleaseEntry(Request* request)
{
    if (Entry* entry = request->mpEntry)
    {
        mInUse.Remove(entry);
        mIdle.AddTail(entry);
        request->mpEntry = nullptr;
    }
}

void DiskCache::DeleteRequests(LinkedList<Request>& list, DataStreamContainerImpl* owner)
{
    for (Request* request = list.GetHead(); request != nullptr;)
    {
        Request* next = LinkedList<Request>::Next(request);
        if (request->mpOwner == owner)
        {
            StopRequest(request);
            DataStreamContainerImpl::RevertToSource(owner);
            ReleaseEntry(request);
            list.Remove(request);
            delete request;
        }
        request = next;
    }
}

void DiskCache::CancelRequests(DataStreamContainerImpl* owner)
{
    DeleteRequests(mBackground, owner);
    DeleteRequests(mImmediate, owner);
    DeleteRequests(mFinished, owner);
    if (mpActive != nullptr && mpActive->mpOwner == owner)
    {
        Request* request = mpActive;
        mpActive = nullptr;
        StopRequest(request);
        DataStreamContainerImpl::RevertToSource(owner);
        ReleaseEntry(request);
        delete request;
    }
}

const DiskCache::Request* DiskCache::FindRequest(DataStreamContainerImpl* owner) const
{
    if (mpActive != nullptr && mpActive->mpOwner == owner)
        return mpActive;
    for (const LinkedList<Request>* list : {&mImmediate, &mBackground, &mFinished})
    {
        for (Request* request = list->GetHead(); request != nullptr; request = LinkedList<Request>::Next(request))
        {
            if (request->mpOwner == owner)
                return request;
        }
    }
    return nullptr;
}

bool DiskCache::HasRequest(DataStreamContainerImpl* owner) const
{
    for (const LinkedList<Request>* list : {&mBackground, &mImmediate})
    {
        for (Request* request = list->GetHead(); request != nullptr; request = LinkedList<Request>::Next(request))
        {
            if (request->mpOwner == owner)
                return true;
        }
    }
    return false;
}

void DiskCache::ResumeRequest(DataStreamContainerImpl* owner)
{
    for (Request* request = mBackground.GetHead(); request != nullptr; request = LinkedList<Request>::Next(request))
    {
        if (request->mpOwner == owner)
        {
            mBackground.Remove(request);
            request->mMode = 1;
            mImmediate.AddTail(request);
            return;
        }
    }
}

bool DiskCache::Initialize()
{
    // Looked for on every update until the location is mounted: the name is hashed once, and the
    // list is searched again only when a location has been listed since the last miss (an update
    // runs several times a frame).
    static const Symbol kLocation(kLocationName);
    const uint64_t listed = GetConcreteLocationsListed();
    if (listed == mListedAtMiss)
        return false;
    mpLocation = ResourceLocationFind(kLocation);
    if (!mpLocation)
    {
        mListedAtMiss = listed;
        return false;
    }

    Set<String> names;
    mpLocation->GetResourceFileNames(names, nullptr);
    LinkedList<Entry> found;
    bool deleted = false;
    for (const String& name : names)
    {
        // Only the cache's own files are looked at: anything else in the folder is left alone.
        uint64_t namedSize = 0;
        if (name.EndsWith(kTempSuffix))
        {
            const String stem = name.substr(0, name.length() - 5);
            if (ParseFileName(stem, nullptr))
                deleted |= mpLocation->Delete(Symbol(name)); // a copy that never finished
            continue;
        }
        if (!ParseFileName(name, &namedSize))
            continue;
        const Symbol symbol(name);
        ResourceLocationInfo info;
        if (!mpLocation->GetInfo(symbol, info))
            continue;
        if (info.mSize != namedSize)
        {
            // A copy cut short or damaged after it was finished: its name promises another size.
            deleted |= mpLocation->Delete(symbol);
            continue;
        }
        if (Entry* inUse = FindEntry(mInUse, symbol))
        {
            inUse->mSize = info.mSize;
            continue;
        }
        Entry* entry = new (std::nothrow) Entry;
        if (entry == nullptr)
            continue;
        entry->mName = symbol;
        entry->mSize = info.mSize;
        found.AddTail(entry);
    }
    while (Entry* entry = found.GetHead())
    {
        found.Remove(entry);
        mIdle.AddTail(entry);
    }
    if (deleted)
        OnDiskCacheChanged();
    return true;
}

void DiskCache::Update()
{
    // Until the location is mounted, an update (several a frame) that finds no location listed
    // since the last miss returns here, before the set-up and its look-up.
    if (!mpLocation && (GetConcreteLocationsListed() == mListedAtMiss || !Initialize()))
        return;

    while (Request* request = mImmediate.GetHead())
    {
        mImmediate.Remove(request);
        if (StartCopy(request))
        {
            CallbackQueues* queues = GetCallbackQueues();
            for (;;)
            {
                if (queues != nullptr)
                    queues->Drain(0);
                if (!Step(request))
                    break;
                os::SleepMilliseconds(1);
            }
        }
        mFinished.AddTail(request);
    }

    if (mpActive != nullptr && !Step(mpActive))
    {
        mFinished.AddTail(mpActive);
        mpActive = nullptr;
    }

    while (mpActive == nullptr)
    {
        Request* request = mBackground.GetHead();
        if (request == nullptr)
            break;
        mBackground.Remove(request);
        if (StartCopy(request))
            mpActive = request;
        else
            mFinished.AddTail(request);
    }
}

bool DiskCache::SwitchToExistingCopy(Request* request)
{
    const Symbol fileSymbol(request->mFileName);
    Ptr<DataStream> copy = mpLocation->Open(fileSymbol, ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    if (!copy)
        return false;
    // A file of the right name but another size is not a copy of this source: copy again.
    if (copy->GetSize() != request->mSize)
    {
        copy = nullptr;
        if (mpLocation->Delete(fileSymbol))
            OnDiskCacheChanged();
        return false;
    }
    if (!DataStreamContainerImpl::SwitchToCopy(request->mpOwner, copy))
        return false;
    request->mState = 2;
    return true;
}

bool DiskCache::StartCopy(Request* request)
{
    if (SwitchToExistingCopy(request))
        return false;

    uint64_t freeBytes = 0;
    if (!GetDiskCacheFreeSpace(freeBytes))
        freeBytes = 0;
    const uint64_t needed = request->mSize * 3 / 2;
    if (freeBytes < needed)
        EvictBytes(needed - freeBytes);

    // The jobs report back through completion queue 0: without it a copy could never end.
    if (GetCallbackQueues() == nullptr)
        return false;
    request->mpDest = mpLocation->CreateResource(request->mTempName, ResourceOpenMode::Write);
    if (!request->mpDest)
        return false;

    request->mFailed.store(0);
    request->mCopied = 0;
    request->mHalf = 0;
    if (request->mpEntry != nullptr)
        request->mpEntry->mSize = request->mSize;
    request->mpBuffer = static_cast<uint8_t*>(AsyncHeap::Alloc(kBufferSize, kCacheBufferAlignment));
    if (request->mpBuffer == nullptr)
    {
        request->mpDest = nullptr;
        return false;
    }
    request->mState = 1;
    if (request->mSize > 0 && !IssueRead(request))
    {
        StopRequest(request);
        return false;
    }
    return true;
}

// Reads the next chunk (at mCopied) into the current half.
bool DiskCache::IssueRead(Request* request)
{
    const uint64_t remaining = request->mSize - request->mCopied;
    DataStreamOp op;
    op.mpBuffer = request->mpBuffer + request->mHalf;
    op.mSize = remaining < kChunkSize ? static_cast<uint32_t>(remaining) : kChunkSize;
    op.mOffset = request->mCopied;
    op.mPriority = kCopyPriority;
    request->mReadSize = op.mSize;
    request->mPending.fetch_add(1);
    JobHandle<DataStreamOp> read = request->mpSource->AsyncRead(op);
    if (read.IsEmpty())
    {
        request->mPending.fetch_sub(1);
        return false;
    }
    PostCompletion(request, request->mReadToken, read, &DiskCache::ReadDone);
    return true;
}

// Asks for callback on the job's completion through queue 0. When that cannot be arranged the job
// is waited for here and the callback runs at once, so that mPending always comes back down.
void DiskCache::PostCompletion(Request* request, CallbackToken& token, const JobHandleBase& job,
                               void (*callback)(void*))
{
    CallbackQueues* queues = GetCallbackQueues();
    if (queues != nullptr)
        queues->PostOnCompletionWithToken(token, job, callback, request, 0);
    if (token.HasRecord())
        return;
    if (JobScheduler* scheduler = JobScheduler::Get())
        scheduler->Wait(job);
    const int32_t state = JobScheduler::Get() != nullptr ? JobScheduler::Get()->GetState(job) : 0;
    const DataStreamOp* result = JobHandle<DataStreamOp>(job).GetResult();
    const bool shortRead =
        &token == &request->mReadToken && (result == nullptr || result->mProcessed != request->mReadSize);
    request->mPending.fetch_sub(1);
    if (state != 0 || shortRead)
        request->mFailed.fetch_add(1);
}

bool DiskCache::Step(Request* request)
{
    if (request->mState == 1 && request->mPending.load() == 0)
    {
        if (request->mFailed.load() == 0 && request->mCopied < request->mSize)
        {
            // The last chunk is written only as far as the data goes: the rest of the half holds
            // bytes of an earlier chunk, and the file must end where the source ends.
            const uint64_t remaining = request->mSize - request->mCopied;
            DataStreamOp op;
            op.mpBuffer = request->mpBuffer + request->mHalf;
            op.mSize = remaining < kChunkSize ? static_cast<uint32_t>(remaining) : kChunkSize;
            op.mOffset = request->mCopied;
            op.mPriority = kCopyPriority;
            request->mPending.fetch_add(1);
            JobHandle<DataStreamOp> write = request->mpDest->AsyncWrite(op);
            if (write.IsEmpty())
            {
                request->mPending.fetch_sub(1);
                request->mState = 0;
            }
            else
            {
                PostCompletion(request, request->mWriteToken, write, &DiskCache::WriteDone);
                request->mCopied += op.mSize;
                request->mHalf ^= kChunkSize;
                if (request->mCopied < request->mSize && !IssueRead(request))
                    request->mState = 0;
            }
        }
        else
        {
            request->mState = 0;
        }
    }
    if (request->mState == 1)
        return true;

    const bool complete = request->mCopied >= request->mSize && request->mFailed.load() == 0 && request->mpDest;
    StopRequest(request);
    if (complete && mpLocation->Rename(Symbol(request->mTempName), request->mFileName))
    {
        OnDiskCacheChanged();
        Ptr<DataStream> copy =
            mpLocation->Open(Symbol(request->mFileName), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
        if (copy && DataStreamContainerImpl::SwitchToCopy(request->mpOwner, copy))
            request->mState = 2;
    }
    return false;
}

void DiskCache::StopRequest(Request* request)
{
    // The jobs write into the buffer: their completions must have run before it is freed.
    if (CallbackQueues* queues = GetCallbackQueues())
    {
        queues->CancelIfPending(request->mReadToken, 0);
        queues->CancelIfPending(request->mWriteToken, 0);
    }
    request->mReadToken.Reset();
    request->mWriteToken.Reset();
    if (request->mpBuffer != nullptr)
    {
        AsyncHeap::Free(request->mpBuffer);
        request->mpBuffer = nullptr;
    }
    request->mState = 0;
    request->mpDest = nullptr;
}

void DiskCache::ReadDone(void* userData)
{
    Request* request = static_cast<Request*>(userData);
    const int32_t state = JobStateOf(request->mReadToken);
    // A short read would leave bytes of an earlier chunk in the half: it fails the copy.
    const bool shortRead = ProcessedOf(request->mReadToken) != request->mReadSize;
    request->mReadToken.Reset();
    request->mPending.fetch_sub(1);
    if (state != 0 || shortRead)
        request->mFailed.fetch_add(1);
}

void DiskCache::WriteDone(void* userData)
{
    Request* request = static_cast<Request*>(userData);
    const int32_t state = JobStateOf(request->mWriteToken);
    request->mWriteToken.Reset();
    request->mPending.fetch_sub(1);
    if (state != 0)
        request->mFailed.fetch_add(1);
}

bool DiskCache::EvictBytes(uint64_t bytes)
{
    uint64_t freed = 0;
    bool any = false;
    while (freed < bytes && mpLocation)
    {
        Entry* largest = nullptr;
        for (Entry* entry = mIdle.GetHead(); entry != nullptr; entry = LinkedList<Entry>::Next(entry))
        {
            if (entry->mSize > 0 && (largest == nullptr || entry->mSize > largest->mSize))
                largest = entry;
        }
        if (largest == nullptr)
            break;
        mIdle.Remove(largest);
        mpLocation->Delete(largest->mName);
        freed += largest->mSize;
        any = true;
        delete largest;
    }
    if (any)
        OnDiskCacheChanged();
    return any;
}
