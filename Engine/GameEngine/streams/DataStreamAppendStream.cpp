#include "streams/DataStreamAppendStream.h"

#include "core/Assert.h"

namespace
{
// Serves `size` bytes that start at `offset` in part `index` (as FindPart answers them), part by
// part: serve(part, partOffset, length, isLast, done) handles one piece, sets `done` to the bytes
// it handled and answers its success. Stops, false, at the first failed or short piece; true when
// every byte was served or the parts ran out.
template <class ServePiece>
bool ServeAcrossParts(const DCArray<Ptr<DataStream>>& parts, int32_t index, uint64_t offset, uint64_t size,
                      ServePiece&& serve)
{
    uint64_t remaining = size;
    for (; remaining > 0 && index >= 0 && index < parts.GetSize(); ++index, offset = 0)
    {
        DataStream* part = parts[index];
        const uint64_t partSize = part->GetSize();
        if (offset >= partSize)
            continue;
        const uint64_t left = partSize - offset;
        const uint64_t length = remaining < left ? remaining : left;
        uint64_t done = 0;
        if (!serve(part, offset, length, length == remaining, done) || done < length)
            return false;
        remaining -= done;
    }
    return true;
}
} // namespace

Ptr<DataStream> DataStreamAppendStream::Create(const ResourceAddress& address, const Ptr<DataStream>& first,
                                               const Ptr<DataStream>& second)
{
    if (!first)
        return nullptr;
    Ptr<DataStream> result(new DataStreamAppendStream(address));
    if (!result)
        return nullptr;
    auto* stream = static_cast<DataStreamAppendStream*>(result.Get());
    if (!stream->AddPart(first) || (second && !stream->AddPart(second)))
        return nullptr;
    return result;
}

bool DataStreamAppendStream::AddPart(const Ptr<DataStream>& stream)
{
    if (!stream)
        return false;
    if (auto* append = dynamic_cast<DataStreamAppendStream*>(stream.Get()))
    {
        // Walk a copy: appending a stream to itself must not see its own growth.
        const int32_t count = append->mParts.GetSize();
        for (int32_t i = 0; i < count; ++i)
        {
            Ptr<DataStream> part = append->mParts[i];
            if (mParts.Push(part) == nullptr)
                return false;
        }
        return true;
    }
    return mParts.Push(stream) != nullptr;
}

int32_t DataStreamAppendStream::FindPart(uint64_t& offset)
{
    const int32_t count = mParts.GetSize();
    ENGINE_ASSERT(count > 0); // an append stream always has its first part
    for (int32_t i = 0; i + 1 < count; ++i)
    {
        const uint64_t size = mParts[i]->GetSize();
        if (offset < size)
            return i;
        offset -= size;
    }
    return count - 1;
}

bool DataStreamAppendStream::ReadBlocking(DataStreamOp& op)
{
    op.mProcessed = 0;
    uint64_t offset = op.mOffset;
    const int32_t index = FindPart(offset);
    return ServeAcrossParts(mParts, index, offset, op.mSize,
                            [&op](DataStream* part, uint64_t partOffset, uint64_t length, bool, uint64_t& done) {
                                DataStreamOp read;
                                read.mpBuffer = static_cast<uint8_t*>(op.mpBuffer) + op.mProcessed;
                                read.mSize = static_cast<uint32_t>(length);
                                read.mOffset = partOffset;
                                const bool result = part->ReadBlocking(read);
                                op.mProcessed += read.mProcessed;
                                done = read.mProcessed;
                                return result;
                            });
}

bool DataStreamAppendStream::WriteBlocking(DataStreamOp& op)
{
    op.mProcessed = 0;
    return false;
}

void DataStreamAppendStream::GetInfo(DataStreamInfo& info, uint32_t flags)
{
    uint64_t total = 0;
    int32_t innerKind = -1;
    for (int32_t i = 0; i < mParts.GetSize(); ++i)
    {
        DataStreamInfo partInfo;
        mParts[i]->GetInfo(partInfo, flags);
        total += partInfo.mSize;
        if (i == 0)
            innerKind = partInfo.mInnerKind != -1 ? partInfo.mInnerKind : partInfo.mKind;
    }
    if (flags & DataStreamInfo::kWantSize)
        info.mSize = total;
    info.mKind = DataStreamInfo::kKindAppend;
    info.mInnerKind = innerKind;
}

bool DataStreamAppendStream::Copy(DataStreamCopyOp& op)
{
    op.mCopied = 0;
    uint64_t offset = op.mSrcOffset;
    const int32_t index = FindPart(offset);
    return ServeAcrossParts(mParts, index, offset, op.mSize,
                            [&op](DataStream* part, uint64_t partOffset, uint64_t length, bool isLast, uint64_t& done) {
                                DataStreamCopyOp piece;
                                piece.mpDest = op.mpDest;
                                piece.mDestOffset = op.mDestOffset + op.mCopied;
                                piece.mSrcOffset = partOffset;
                                piece.mSize = length;
                                piece.mbFinal = op.mbFinal && isLast;
                                piece.mPriority = op.mPriority;
                                piece.mDeadline = op.mDeadline;
                                const bool result = part->Copy(piece);
                                op.mCopied += piece.mCopied;
                                done = piece.mCopied;
                                return result;
                            });
}

Ptr<DataStream> DataStreamAppendStream::Append(const Ptr<DataStream>& other)
{
    return Create(mAddress, Ptr<DataStream>(this), other);
}
