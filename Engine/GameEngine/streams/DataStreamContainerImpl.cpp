#include "streams/DataStreamContainerImpl.h"

#include "streams/DataStream.h"
#include "streams/DataStreamContainerCache.h"
#include "streams/DiskCache.h"
#include "streams/MemoryStreams.h"

DataStreamContainerImpl::~DataStreamContainerImpl() = default;

void DataStreamContainerImpl::ModifyRefCount(int32_t delta)
{
    if (mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta == 0)
        delete this;
}

uint64_t DataStreamContainerImpl::GetPayloadSize() const
{
    if (mWindowSize == 0)
        return mPayloadLength;
    return uint64_t(mWindowSize) * GetChunkCount();
}

Ptr<DataStream> DataStreamContainerImpl::GetReadStream()
{
    mLock.Enter();
    Ptr<DataStream> stream = mpReadStream;
    mLock.Leave();
    return stream;
}

void DataStreamContainerImpl::RefreshMediumInfo()
{
    DataStreamInfo info;
    if (mpReadStream)
        mpReadStream->GetInfo(info, 0);
    mMediumKind = info.mKind == DataStreamInfo::kKindAppend ? info.mInnerKind : info.mKind;
    mBasePosition = info.mBasePosition;
}

bool DataStreamContainerImpl::SwitchToCopy(DataStreamContainerImpl* impl, const Ptr<DataStream>& copy)
{
    if (impl == nullptr || !copy)
        return false;
    impl->mLock.Enter();
    impl->mpReadStream = copy;
    impl->RefreshMediumInfo();
    impl->mLock.Leave();
    return true;
}

bool DataStreamContainerImpl::RevertToSource(DataStreamContainerImpl* impl)
{
    if (impl == nullptr)
        return false;
    impl->mLock.Enter();
    impl->mpReadStream = impl->mpSourceStream;
    impl->RefreshMediumInfo();
    impl->mLock.Leave();
    return true;
}

void DataStreamContainerImpl::ReleaseCacheEntries()
{
    StopDiskCaching();
    DataStreamContainerCache* cache = DataStreamContainerCache::Get();
    mLock.Enter();
    for (int32_t i = 0; i < mCacheEntries.GetSize(); ++i)
    {
        ContainerCacheEntry* entry = mCacheEntries[i];
        mCacheEntries[i] = nullptr;
        if (entry != nullptr && cache != nullptr)
            cache->Retire(entry);
    }
    mLock.Leave();
}

void DataStreamContainerImpl::StartDiskCaching(int32_t mode)
{
    mLock.Enter();
    const bool readsSource = mpReadStream == mpSourceStream;
    Ptr<DataStream> source = mpSourceStream;
    mLock.Leave();
    if (!readsSource || !source)
        return;
    if (mode == 0)
    {
        Ptr<DataStream> copy = LoadStreamIntoMemory(source);
        if (copy)
            SwitchToCopy(this, copy);
        return;
    }
    DiskCache* diskCache = DiskCache::Get();
    // One request per container: a second start while one waits would copy the source twice.
    if (diskCache == nullptr || (mode != 1 && mode != 2) || mDiskCacheState == 1 || mDiskCacheState == 2)
        return;
    DiskCache::RequestParams params;
    params.mName = source->GetAddress().GetResourceName();
    params.mpSource = source;
    params.mMode = mode;
    // Copies are found again by name and size: a source without a name could be mistaken for
    // another unnamed source of the same size, so it is never copied.
    if (params.mName.IsEmpty())
        return;
    if (diskCache->AddRequest(this, params))
        mDiskCacheState = mode;
}

void DataStreamContainerImpl::StopDiskCaching()
{
    if (mDiskCacheState == 1 || mDiskCacheState == 2)
    {
        if (DiskCache* diskCache = DiskCache::Get())
            diskCache->CancelRequests(this);
    }
    RevertToSource(this);
    mDiskCacheState = -1;
}

bool DataStreamContainerImpl::IsDiskCachingPending()
{
    DiskCache* diskCache = DiskCache::Get();
    return diskCache != nullptr && diskCache->HasRequest(this);
}

bool DataStreamContainerImpl::ResumeDiskCaching()
{
    if (mDiskCacheState != 2)
        return false;
    mDiskCacheState = 1;
    if (DiskCache* diskCache = DiskCache::Get())
        diskCache->ResumeRequest(this);
    return true;
}
