#pragma once

// Helpers of the streams that stand for a window of another stream or file: the window starts at
// `start` and holds `size` bytes (size 0: up to the end of what it looks into). Sub-streams, cached
// ranges and file ranges map their requests and report their size the same way.

#include <cstdint>

#include "streams/DataStream.h"
#include "streams/DataStreamNull.h"
#include "streams/DataStreamSubStream.h"

namespace StreamWindow
{

// The size the window reports when what it looks into holds `fullSize` bytes.
inline uint64_t VisibleSize(uint64_t fullSize, uint64_t start, uint64_t size)
{
    const uint64_t visible = fullSize > start ? fullSize - start : 0;
    return size != 0 && size < visible ? size : visible;
}

// A request as the stream behind the window sees it: cut to the window and moved by its start.
inline DataStreamOp MapOp(const DataStreamOp& op, uint64_t start, uint64_t size)
{
    DataStreamOp mapped = op;
    mapped.mSize = static_cast<uint32_t>(StreamRange::Clip(op.mOffset, op.mSize, size));
    mapped.mOffset = start + op.mOffset;
    mapped.mProcessed = 0;
    return mapped;
}

inline DataStreamCopyOp MapCopyOp(const DataStreamCopyOp& op, uint64_t start, uint64_t size)
{
    DataStreamCopyOp mapped = op;
    mapped.mSize = StreamRange::Clip(op.mSrcOffset, op.mSize, size);
    mapped.mSrcOffset = start + op.mSrcOffset;
    mapped.mCopied = 0;
    return mapped;
}

// The common start of GetSubStream on a window. True when the answer is decided: `answer` is the
// window itself for the whole-stream range under its own address, or an empty stream for a range
// that holds no byte of a bounded window. Otherwise false, with the nested window in
// `nestedStart` and `nestedSize` for the caller to make.
inline bool AnswerSubStream(DataStream& window, const DataStreamRange& range, uint64_t start, uint64_t size,
                            Ptr<DataStream>& answer, uint64_t& nestedStart, uint64_t& nestedSize)
{
    if (range.mAddress == window.GetAddress() && range.mOffset == 0 && range.mSize == 0)
    {
        answer = Ptr<DataStream>(&window);
        return true;
    }
    if (!StreamRange::Nest(start, size, range.mOffset, range.mSize, nestedStart, nestedSize))
    {
        answer = DataStreamNull::Create(range.mAddress);
        return true;
    }
    return false;
}

} // namespace StreamWindow
