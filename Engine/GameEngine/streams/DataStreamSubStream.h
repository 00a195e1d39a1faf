#pragma once

#include "streams/DataStream.h"

// A byte range of another stream. Every request is cut to the range and moved by its start before
// it goes to the parent. Made only through GetSubStream.
class DataStreamSubStream : public DataStream
{
public:
    POOLED_ALLOCATION("DataStreamSubStream")

    // start: position of the first byte in the parent; size 0: unbounded, up to the parent's end.
    static Ptr<DataStream> Create(const Ptr<DataStream>& parent, const ResourceAddress& address, uint64_t start,
                                  uint64_t size);

    bool Read(DataStreamOp& op) override;
    bool Write(DataStreamOp& op) override;
    bool ReadBlocking(DataStreamOp& op) override;
    bool WriteBlocking(DataStreamOp& op) override;
    void GetInfo(DataStreamInfo& info, uint32_t flags) override;
    bool Copy(DataStreamCopyOp& op) override;
    Ptr<DataStream> GetSubStream(const DataStreamRange& range) override;
    JobHandle<DataStreamOp> AsyncRead(const DataStreamOp& op) override;
    JobHandle<DataStreamOp> AsyncWrite(const DataStreamOp& op) override;
    JobHandle<DataStreamOp> AsyncCopy(const DataStreamCopyOp& op) override;

    Ptr<DataStream> mpParent;
    uint64_t mStart = 0;
    uint64_t mSize = 0;

private:
    DataStreamSubStream(const ResourceAddress& address, const Ptr<DataStream>& parent, uint64_t start, uint64_t size)
        : DataStream(address), mpParent(parent), mStart(start), mSize(size)
    {
    }

    // The request as the parent sees it.
    DataStreamOp MapRequest(const DataStreamOp& op) const;
};

// Range arithmetic shared by the streams that map a range onto a larger one.
namespace StreamRange
{

// The bytes of a request of `size` at `offset` that lie inside a range of `rangeSize` bytes
// (0: unbounded).
inline uint64_t Clip(uint64_t offset, uint64_t size, uint64_t rangeSize)
{
    if (rangeSize == 0)
        return size;
    if (offset >= rangeSize)
        return 0;
    const uint64_t left = rangeSize - offset;
    return size < left ? size : left;
}

// Start and size of a nested range of `offset`, `size` (0: the rest) inside a range that starts
// at `start` and holds `rangeSize` bytes (0: unbounded). A nested range never reaches past the end
// of a bounded outer range. False when the nested range of a bounded range holds no byte: size 0
// would mean "the rest" of the parent, so the caller makes an empty stream instead.
inline bool Nest(uint64_t start, uint64_t rangeSize, uint64_t offset, uint64_t size, uint64_t& outStart,
                 uint64_t& outSize)
{
    outStart = start + offset;
    outSize = size;
    if (rangeSize == 0)
        return true;
    if (offset >= rangeSize)
        return false;
    const uint64_t left = rangeSize - offset;
    outSize = (size == 0 || size > left) ? left : size;
    return true;
}

} // namespace StreamRange
