#include "streams/DataStreamMemory.h"

#include "core/memory/MainHeap.h"
#include "core/memory/VHAllocator.h"

#include <cstring>

Ptr<DataStream> DataStreamMemory::Create(const ResourceAddress& address, uint64_t pageSize, VHAllocator* allocator)
{
    return Ptr<DataStream>(new DataStreamMemory(address, pageSize, allocator));
}

DataStreamMemory::DataStreamMemory(const ResourceAddress& address, uint64_t pageSize, VHAllocator* allocator)
    : DataStream(address), mpAllocator(allocator != nullptr ? allocator : GetAsyncHeapAllocator())
{
    const bool powerOfTwo = pageSize != 0 && (pageSize & (pageSize - 1)) == 0 && pageSize <= 0x40000000;
    mPageSize = powerOfTwo ? pageSize : kDefaultPageSize;
}

DataStreamMemory::~DataStreamMemory()
{
    for (uint32_t i = 0; i < mPageCount; ++i)
    {
        if (mpPages[i] != nullptr && mpAllocator != nullptr)
            mpAllocator->Free(mpPages[i]);
    }
    MainHeapFree(mpPages);
}

bool DataStreamMemory::EnsurePageIndex(uint64_t index)
{
    if (index >= 0xFFFFFFFFull)
        return false;
    if (index < mPageCount)
        return true;
    if (index >= mPageCapacity)
    {
        uint64_t capacity = mPageCapacity != 0 ? mPageCapacity : 8;
        while (capacity <= index)
            capacity += capacity;
        if (capacity > 0xFFFFFFFFull)
            capacity = 0xFFFFFFFFull;
        auto** pages = static_cast<uint8_t**>(MainHeapAlloc(capacity * sizeof(uint8_t*), AllocParams{-1, 8}));
        if (pages == nullptr)
            return false;
        if (mPageCount != 0)
            std::memcpy(pages, mpPages, mPageCount * sizeof(uint8_t*));
        MainHeapFree(mpPages);
        mpPages = pages;
        mPageCapacity = static_cast<uint32_t>(capacity);
    }
    std::memset(mpPages + mPageCount, 0, (index + 1 - mPageCount) * sizeof(uint8_t*));
    mPageCount = static_cast<uint32_t>(index + 1);
    return true;
}

void DataStreamMemory::ClearStoredBytes(uint64_t from, uint64_t to)
{
    const uint64_t mask = mPageSize - 1;
    while (from < to)
    {
        const uint64_t page = from / mPageSize;
        if (page >= mPageCount)
            return;
        uint64_t n = mPageSize - (from & mask);
        if (n > to - from)
            n = to - from;
        if (mpPages[page] != nullptr)
            std::memset(mpPages[page] + (from & mask), 0, n);
        from += n;
    }
}

bool DataStreamMemory::ReadBlocking(DataStreamOp& op)
{
    uint8_t* out = static_cast<uint8_t*>(op.mpBuffer);
    uint64_t position = op.mOffset;
    uint32_t remaining = op.mSize;
    const uint64_t mask = mPageSize - 1;
    while (remaining > 0 && position < mSize)
    {
        const uint64_t page = position / mPageSize;
        if (page >= mPageCount)
            break;
        uint64_t n = mPageSize - (position & mask);
        if (n > remaining)
            n = remaining;
        if (n > mSize - position)
            n = mSize - position;
        if (mpPages[page] != nullptr)
            std::memcpy(out, mpPages[page] + (position & mask), n);
        else
            std::memset(out, 0, n);
        out += n;
        position += n;
        remaining -= static_cast<uint32_t>(n);
    }
    op.mProcessed = op.mSize - remaining;
    return true;
}

bool DataStreamMemory::WriteBlocking(DataStreamOp& op)
{
    op.mProcessed = 0;
    const uint8_t* in = static_cast<const uint8_t*>(op.mpBuffer);
    uint64_t position = op.mOffset;
    uint32_t remaining = op.mSize;
    const uint64_t mask = mPageSize - 1;
    bool result = true;
    if (remaining != 0 && !EnsurePageIndex(position / mPageSize))
        return false;
    // Bytes of a page past the stream's end are not kept cleared (clearing the rest of each fresh
    // page only for the next write to cover it cost as much as the writes): a write past the end
    // clears the gap it leaves, on the pages that hold it, before the end moves.
    const uint64_t end = mSize;
    if (remaining != 0 && position > end)
        ClearStoredBytes(end, position);
    while (remaining > 0)
    {
        const uint64_t page = position / mPageSize;
        if (!EnsurePageIndex(page))
        {
            result = false;
            break;
        }
        const uint64_t inPage = position & mask;
        uint64_t n = mPageSize - inPage;
        if (n > remaining)
            n = remaining;
        if (mpPages[page] == nullptr)
        {
            if (mpAllocator == nullptr) // the allocators are not set up (before engine start-up)
            {
                result = false;
                break;
            }
            auto* block = static_cast<uint8_t*>(mpAllocator->Alloc(static_cast<int32_t>(mPageSize), 32));
            if (block == nullptr)
            {
                result = false;
                break;
            }
            // A fresh or recycled page holds no bytes of this stream: clear what the write leaves
            // below the end (the bytes before it, and those after it up to the old end).
            if (inPage != 0)
                std::memset(block, 0, inPage);
            const uint64_t pageStart = position - inPage;
            const uint64_t clearedEnd =
                end > pageStart + mPageSize ? mPageSize : (end > pageStart ? end - pageStart : 0);
            if (inPage + n < clearedEnd)
                std::memset(block + inPage + n, 0, clearedEnd - inPage - n);
            mpPages[page] = block;
        }
        std::memcpy(mpPages[page] + inPage, in, n);
        in += n;
        position += n;
        remaining -= static_cast<uint32_t>(n);
        op.mProcessed += static_cast<uint32_t>(n);
    }
    if (position > mSize && op.mProcessed != 0)
        mSize = position;
    return result;
}

void DataStreamMemory::GetInfo(DataStreamInfo& info, uint32_t)
{
    info.mSize = mSize;
    info.mKind = DataStreamInfo::kKindMemory;
}

bool DataStreamMemory::Copy(DataStreamCopyOp& op)
{
    op.mCopied = 0;
    if (!op.mpDest)
        return false;
    uint64_t position = op.mSrcOffset;
    uint64_t remaining = op.mSize;
    const uint64_t mask = mPageSize - 1;
    // Nothing lies past the stream's end: cut the request there.
    if (position >= mSize)
        remaining = 0;
    else if (remaining > mSize - position)
        remaining = mSize - position;
    while (remaining > 0)
    {
        const uint64_t page = position / mPageSize;
        if (page >= mPageCount)
            break;
        uint64_t n = mPageSize - (position & mask);
        if (n > remaining)
            n = remaining;
        if (mpPages[page] != nullptr)
        {
            DataStreamOp write;
            write.mpBuffer = mpPages[page] + (position & mask);
            write.mSize = static_cast<uint32_t>(n);
            write.mOffset = op.mDestOffset + op.mCopied;
            write.mbFinal = op.mbFinal && n == remaining;
            write.mPriority = op.mPriority;
            write.mDeadline = op.mDeadline;
            write.mpWorker = op.mpWorker;
            const bool result = op.mpDest->Write(write);
            op.mCopied += write.mProcessed;
            if (!result || write.mProcessed < n)
                return result;
        }
        else
        {
            op.mCopied += n; // never written: skipped, but counted
        }
        position += n;
        remaining -= n;
    }
    return true;
}
