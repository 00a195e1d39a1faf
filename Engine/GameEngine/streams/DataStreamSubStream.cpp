#include "streams/DataStreamSubStream.h"

#include "streams/StreamWindow.h"

Ptr<DataStream> DataStreamSubStream::Create(const Ptr<DataStream>& parent, const ResourceAddress& address,
                                            uint64_t start, uint64_t size)
{
    if (!parent)
        return nullptr;
    return Ptr<DataStream>(new DataStreamSubStream(address, parent, start, size));
}

DataStreamOp DataStreamSubStream::MapRequest(const DataStreamOp& op) const
{
    return StreamWindow::MapOp(op, mStart, mSize);
}

namespace
{
// Passes a request to the parent through `call`, cut to the window and moved by its start; a
// request that keeps no byte succeeds without reaching the parent.
bool ForwardToParent(DataStreamSubStream& sub, bool (DataStream::*call)(DataStreamOp&), DataStreamOp& op)
{
    DataStreamOp mapped = StreamWindow::MapOp(op, sub.mStart, sub.mSize);
    const bool result = mapped.mSize == 0 ? true : (sub.mpParent.Get()->*call)(mapped);
    op.mProcessed = mapped.mProcessed;
    return result;
}
} // namespace

bool DataStreamSubStream::Read(DataStreamOp& op)
{
    return ForwardToParent(*this, &DataStream::Read, op);
}

bool DataStreamSubStream::Write(DataStreamOp& op)
{
    return ForwardToParent(*this, &DataStream::Write, op);
}

bool DataStreamSubStream::ReadBlocking(DataStreamOp& op)
{
    return ForwardToParent(*this, &DataStream::ReadBlocking, op);
}

bool DataStreamSubStream::WriteBlocking(DataStreamOp& op)
{
    return ForwardToParent(*this, &DataStream::WriteBlocking, op);
}

void DataStreamSubStream::GetInfo(DataStreamInfo& info, uint32_t flags)
{
    mpParent->GetInfo(info, flags);
    if (flags & DataStreamInfo::kWantSize)
        info.mSize = StreamWindow::VisibleSize(info.mSize, mStart, mSize);
}

bool DataStreamSubStream::Copy(DataStreamCopyOp& op)
{
    DataStreamCopyOp mapped = StreamWindow::MapCopyOp(op, mStart, mSize);
    const bool result = mapped.mSize == 0 ? true : mpParent->Copy(mapped);
    op.mCopied = mapped.mCopied;
    return result;
}

Ptr<DataStream> DataStreamSubStream::GetSubStream(const DataStreamRange& range)
{
    Ptr<DataStream> answer;
    uint64_t start = 0;
    uint64_t size = 0;
    if (StreamWindow::AnswerSubStream(*this, range, mStart, mSize, answer, start, size))
        return answer;
    return Create(mpParent, range.mAddress, start, size);
}

JobHandle<DataStreamOp> DataStreamSubStream::AsyncRead(const DataStreamOp& op)
{
    return mpParent->AsyncRead(MapRequest(op));
}

JobHandle<DataStreamOp> DataStreamSubStream::AsyncWrite(const DataStreamOp& op)
{
    return mpParent->AsyncWrite(MapRequest(op));
}

JobHandle<DataStreamOp> DataStreamSubStream::AsyncCopy(const DataStreamCopyOp& op)
{
    return mpParent->AsyncCopy(StreamWindow::MapCopyOp(op, mStart, mSize));
}
