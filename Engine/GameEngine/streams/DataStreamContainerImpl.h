#pragma once

// The shared state of one opened container stream: where its stored bytes are read from, its
// window size and chunk table, and which window-cache entry holds each of its windows. Views
// (DataStream_Container) and cache entries hold references to it.

#include "containers/DCArray.h"
#include "core/memory/PooledAllocation.h"
#include "core/object/Ptr.h"
#include "os/CriticalSection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class DataStream;
struct ContainerCacheEntry;

class DataStreamContainerImpl
{
public:
    DataStreamContainerImpl() = default;
    ~DataStreamContainerImpl();
    DataStreamContainerImpl(const DataStreamContainerImpl&) = delete;
    DataStreamContainerImpl& operator=(const DataStreamContainerImpl&) = delete;

    void ModifyRefCount(int32_t delta);

    // The stream reads go to now (the source, or a copy made by disk caching).
    Ptr<DataStream> GetReadStream();
    // Reads go to the copy / back to the source; false when impl is null.
    static bool SwitchToCopy(DataStreamContainerImpl* impl, const Ptr<DataStream>& copy);
    static bool RevertToSource(DataStreamContainerImpl* impl);
    // The last view went: disk caching stops, and the impl's windows leave the cache first (their
    // entries are reused first).
    void ReleaseCacheEntries();

    // Disk caching. Mode 0 copies the source into memory at once; mode 1 (queued) and 2 (paused)
    // ask the disk cache for a local copy. Each acts only while reads still go to the source.
    void StartDiskCaching(int32_t mode);
    // Cancels the disk cache's requests of this impl; reads go to the source again.
    void StopDiskCaching();
    // A request of this impl waits in the disk cache.
    bool IsDiskCachingPending();
    // A paused request (mode 2) joins the immediate queue; false in any other state.
    bool ResumeDiskCaching();

    uint32_t GetChunkCount() const { return mWindowSize == 0 ? 0 : static_cast<uint32_t>(mChunkOffsets.GetSize() - 1); }
    bool IsPlain() const { return mWindowSize == 0; }
    // W × n for chunked containers, the stored payload length for the plain kind.
    uint64_t GetPayloadSize() const;

    POOLED_ALLOCATION("DataStreamContainerImpl")

    std::atomic<int32_t> mRefCount{0};
    Ptr<DataStream> mpSourceStream;
    Ptr<DataStream> mpReadStream;
    int32_t mMediumKind = -1;
    uint64_t mBasePosition = 0;
    uint64_t mBaseOffset = 0;
    uint32_t mCompressionType = 0;
    uint32_t mWindowSize = 0; // 0: the plain kind
    DCArray<uint64_t> mChunkOffsets;
    bool mbEnciphered = false;
    std::atomic<int32_t> mStreamCount{0};
    int32_t mDiskCacheState = -1;
    DCArray<ContainerCacheEntry*> mCacheEntries;
    CriticalSection mLock{4000};
    uint64_t mPayloadLength = 0; // the plain kind's stored length

private:
    // Reads medium kind and base position from the read stream (under mLock).
    void RefreshMediumInfo();
};

inline void PtrModifyRefCount(DataStreamContainerImpl* impl, int delta)
{
    impl->ModifyRefCount(delta);
}
