#pragma once

#include "streams/DataStream.h"

class VHAllocator;

// A growable stream held in fixed-size pages. Writes allocate the pages they touch; bytes below
// the size that were never written read as zero (a recycled page never shows a previous owner's
// bytes). Pages are returned to their allocator when the stream dies. One writer at a time, and no
// reads concurrent with writes that grow the page table.
class DataStreamMemory : public DataStream
{
public:
    POOLED_ALLOCATION("DataStreamMemory")

    static constexpr uint64_t kDefaultPageSize = 0x10000;

    // pageSize: a power of two (others give kDefaultPageSize); allocator null: the async heap.
    static Ptr<DataStream> Create(const ResourceAddress& address, uint64_t pageSize, VHAllocator* allocator);
    ~DataStreamMemory() override;

    bool Read(DataStreamOp& op) override { return ReadBlocking(op); }
    bool Write(DataStreamOp& op) override { return WriteBlocking(op); }
    bool ReadBlocking(DataStreamOp& op) override;
    // False only when a page or the page table cannot be allocated; mProcessed then holds the
    // bytes stored before the failure.
    bool WriteBlocking(DataStreamOp& op) override;
    void GetInfo(DataStreamInfo& info, uint32_t flags) override;
    bool Copy(DataStreamCopyOp& op) override;

    uint8_t** mpPages = nullptr;
    uint32_t mPageCount = 0;
    uint32_t mPageCapacity = 0;
    VHAllocator* mpAllocator = nullptr;
    uint64_t mPageSize = kDefaultPageSize;
    uint64_t mSize = 0;

private:
    DataStreamMemory(const ResourceAddress& address, uint64_t pageSize, VHAllocator* allocator);
    // Extends the table with null entries so that it holds index; false when it cannot.
    bool EnsurePageIndex(uint64_t index);
    // Clears the bytes of [from, to) on the pages that exist.
    void ClearStoredBytes(uint64_t from, uint64_t to);
};
