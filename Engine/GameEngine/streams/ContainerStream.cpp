#include "streams/ContainerStream.h"

#include "core/diag/Diagnostics.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/MainHeap.h"
#include "core/memory/VHAllocator.h"
#include "streams/DataStream.h"
#include "streams/DataStreamContainerImpl.h"
#include "streams/DataStreamReader.h"
#include "streams/DataStream_Container.h"
#include "streams/StreamJobs.h"
#include "streams/StreamTransferJobs.h"

#include <cinttypes>
#include <cstring>
#include <new>

namespace
{

using namespace ContainerFormat;

uint32_t ReadU32(DataStreamReader& reader)
{
    uint32_t value = 0;
    uint32_t count = 0;
    if (!reader.Read(&value, 4, &count) || count != 4)
        return 0;
    return value;
}

uint64_t ReadU64(DataStreamReader& reader)
{
    uint64_t value = 0;
    uint32_t count = 0;
    if (!reader.Read(&value, 8, &count) || count != 8)
        return 0;
    return value;
}

// Hands on the whole zero-padded window of a read (a short last window stays W bytes, so that it
// is never taken for a compressed chunk).
class WindowPadJob : public Job
{
public:
    explicit WindowPadJob(uint32_t windowSize)
        : Job(eJobFlag_StoreDependency | eJobFlag_KeepDependency, eStreamJobClass_Memory), mWindowSize(windowSize)
    {
    }
    Job* Execute(JobWorker*) override
    {
        const int32_t state = GetDependencyState(this);
        const DataStreamOp* source = GetDependencyResult(this);
        if (state != 0 || source == nullptr)
        {
            SetState(state != 0 ? state : 2);
            return nullptr;
        }
        mResult = *source;
        mResult.mpAllocator = nullptr;
        mResult.mSize = mWindowSize;
        mResult.mProcessed = mWindowSize;
        SetState(0);
        return nullptr;
    }
    void* GetResult() override { return &mResult; }

    uint32_t mWindowSize;
    DataStreamOp mResult;
};

struct WindowSlot
{
    JobHandle<DataStreamOp> mHandle;
    void* mpBuffer = nullptr;
    uint32_t mIndex = 0;
};

bool WriteBytes(DataStream* dest, uint64_t offset, const void* data, uint32_t size, JobWorker* worker)
{
    DataStreamOp op;
    op.mpBuffer = const_cast<void*>(data);
    op.mSize = size;
    op.mOffset = offset;
    op.mpWorker = worker;
    return dest->Write(op) && op.mProcessed == size;
}

uint64_t WritePlain(const ContainerWriteParams& params, uint64_t size, JobWorker* worker)
{
    uint8_t header[kPlainHeaderSize];
    const uint32_t magic = Magic('N');
    std::memcpy(header, &magic, 4);
    std::memcpy(header + 4, &size, 8);
    if (!WriteBytes(params.mpDest.Get(), params.mDestOffset, header, kPlainHeaderSize, worker))
        return 0;
    const uint64_t copied =
        size == 0 ? 0 : params.mpSource->CopyToStream(params.mpDest, params.mDestOffset + kPlainHeaderSize, 0, size);
    return copied == size ? kPlainHeaderSize + copied : 0;
}

// The category of the reader's refusals.
constexpr const char kLog[] = "ContainerStream";

} // namespace

Ptr<DataStream> OpenContainerStream(const Ptr<DataStream>& source, uint64_t offset, uint64_t* storedLength)
{
    if (!source)
        return nullptr;
    const uint64_t streamSize = source->GetSize();
    if (offset >= streamSize)
        return RefuseDataWith(Ptr<DataStream>(), kLog, "offset %" PRIu64 " is past the stream's end", offset);
    const uint64_t available = streamSize - offset;
    DataStreamReader reader(source, offset);
    const uint32_t magic = ReadU32(reader);

    Ptr<DataStreamContainerImpl> impl(new DataStreamContainerImpl);
    if (!impl)
        return nullptr;
    impl->mpSourceStream = source;
    impl->mpReadStream = source;
    uint64_t length = 0;
    if (magic == Magic('N'))
    {
        length = ReadU64(reader);
        // The payload must lie inside the stream.
        if (available < kPlainHeaderSize || length > available - kPlainHeaderSize)
            return RefuseDataWith(Ptr<DataStream>(), kLog, "payload of %" PRIu64 " bytes exceeds the stream", length);
        impl->mBaseOffset = offset + kPlainHeaderSize;
        impl->mPayloadLength = length;
    }
    else
    {
        uint32_t type = 0;
        if (magic == Magic('z') || magic == Magic('e'))
            type = ReadU32(reader);
        else if (magic != Magic('Z') && magic != Magic('E'))
            return RefuseDataWith(Ptr<DataStream>(), kLog, "unknown magic 0x%08x", magic);
        if (type >= 2)
            return RefuseDataWith(Ptr<DataStream>(), kLog, "unknown compression type %u", type);
        const uint32_t w = ReadU32(reader);
        if (w - 1 > kMaxWindowSize - 1)
            return RefuseDataWith(Ptr<DataStream>(), kLog, "window size %u is out of range", w);
        const uint32_t n = ReadU32(reader);
        if (n - 1 > kMaxChunkCount - 1)
            return RefuseDataWith(Ptr<DataStream>(), kLog, "chunk count %u is out of range", n);
        // The table must be inside the stream before room is made for it.
        const uint64_t tableStart = reader.GetPosition() - offset;
        const uint64_t headerSize = tableStart + 8ull * (n + 1);
        if (headerSize > available)
            return RefuseDataWith(Ptr<DataStream>(), kLog, "chunk table of %u chunks exceeds the stream", n);
        if (!impl->mChunkOffsets.Resize(static_cast<int32_t>(n + 1)) ||
            !impl->mCacheEntries.Resize(static_cast<int32_t>(n)))
            return nullptr;
        uint8_t* table = static_cast<uint8_t*>(MainHeapAlloc(8ull * (n + 1), AllocParams{}));
        if (table == nullptr)
            return nullptr;
        uint32_t count = 0;
        const bool read = reader.Read(table, 8 * (n + 1), &count) && count == 8 * (n + 1);
        bool valid = read;
        uint32_t checked = 0;
        for (; valid && checked <= n; ++checked)
        {
            uint64_t o = 0;
            std::memcpy(&o, table + 8ull * checked, 8);
            impl->mChunkOffsets[static_cast<int32_t>(checked)] = o;
            // Chunks lie after the header and inside the stream, in order, each 1 to W bytes.
            if (checked == 0)
                valid = o >= headerSize && o <= available;
            else
            {
                const uint64_t previous = impl->mChunkOffsets[static_cast<int32_t>(checked - 1)];
                valid = o > previous && o - previous <= w && o <= available;
            }
        }
        MainHeapFree(table);
        if (!read)
            return RefuseDataWith(Ptr<DataStream>(), kLog, "chunk table cannot be read");
        if (!valid)
            return RefuseDataWith(Ptr<DataStream>(), kLog, "chunk offset %u is misplaced", checked - 1);
        for (uint32_t i = 0; i < n; ++i)
            impl->mCacheEntries[static_cast<int32_t>(i)] = nullptr;
        impl->mBaseOffset = offset;
        impl->mCompressionType = type;
        impl->mWindowSize = w;
        impl->mbEnciphered = magic == Magic('E') || magic == Magic('e');
        length = impl->mChunkOffsets[static_cast<int32_t>(n)];
    }
    DataStreamContainerImpl::RevertToSource(impl.Get());
    Ptr<DataStream> view = DataStream_Container::Create(source->GetAddress(), impl.Get(), 0, 0);
    if (view && storedLength != nullptr)
        *storedLength = length;
    return view;
}

uint64_t WriteContainerStream(const ContainerWriteParams& params, JobWorker* worker)
{
    if (!params.mpDest || !params.mpSource)
        return 0;
    const uint64_t size = params.mpSource->GetSize();
    if (!params.mbCompress && !params.mbEncipher)
        return WritePlain(params, size, worker);

    const uint32_t w = params.mWindowSize;
    JobScheduler* scheduler = JobScheduler::Get();
    VHAllocator* heap = GetAsyncHeapAllocator();
    if (w == 0 || w > kMaxWindowSize || params.mCompressionType > 1 || size == 0 || scheduler == nullptr ||
        heap == nullptr)
        return 0;
    const uint64_t n64 = (size + w - 1) / w;
    if (n64 > kMaxChunkCount)
        return 0;
    const uint32_t n = static_cast<uint32_t>(n64);
    const bool typed = params.mbCompress && params.mCompressionType != 0;
    const uint64_t headerSize = 20 + 8ull * n + (typed ? 4 : 0);

    uint64_t* offsets = static_cast<uint64_t*>(MainHeapAlloc(8ull * (n + 1), AllocParams{}));
    WindowSlot* ring = static_cast<WindowSlot*>(MainHeapAlloc(sizeof(WindowSlot) * kMaxWindowsInFlight, AllocParams{}));
    bool ok = offsets != nullptr && ring != nullptr;
    if (ring != nullptr)
        for (int32_t i = 0; i < kMaxWindowsInFlight; ++i)
            new (ring + i) WindowSlot();

    uint64_t position = headerSize;
    uint32_t issued = 0;
    uint32_t completed = 0;
    while (ok && completed < n)
    {
        while (issued < n && issued - completed < uint32_t(kMaxWindowsInFlight))
        {
            WindowSlot& slot = ring[issued % kMaxWindowsInFlight];
            slot.mIndex = issued;
            slot.mpBuffer = heap->Alloc(static_cast<int32_t>(w), 16);
            if (slot.mpBuffer == nullptr)
            {
                ok = false;
                break;
            }
            const uint64_t start = uint64_t(issued) * w;
            const uint32_t part = static_cast<uint32_t>(size - start < w ? size - start : w);
            if (part < w)
                std::memset(static_cast<uint8_t*>(slot.mpBuffer) + part, 0, w - part);
            DataStreamOp read;
            read.mpBuffer = slot.mpBuffer;
            read.mSize = part;
            read.mOffset = start;
            read.mpWorker = worker;
            JobHandle<DataStreamOp> handle = params.mpSource->AsyncRead(read);
            if (params.mbCompress)
            {
                CompressJobParams compress;
                compress.mCompressionType = static_cast<int32_t>(params.mCompressionType);
                compress.mInputSize = w;
                handle = SubmitCompressJob(handle, compress, 0);
            }
            else if (!handle.IsEmpty())
            {
                handle = JobHandle<DataStreamOp>(scheduler->EnqueueJob(handle, new (std::nothrow) WindowPadJob(w)));
            }
            if (params.mbEncipher)
                handle = SubmitEncryptJob(handle, CipherJobParams{}, 0);
            slot.mHandle = handle;
            ++issued;
        }
        if (!ok || completed == issued)
            break;

        WindowSlot& slot = ring[completed % kMaxWindowsInFlight];
        const int32_t state = slot.mHandle.IsEmpty() ? 2 : scheduler->Wait(slot.mHandle, worker);
        const DataStreamOp* result = slot.mHandle.GetResult();
        // A window whose jobs failed fails the whole write; a stored chunk is 1 to W bytes.
        if (state != 0 || result == nullptr || result->mProcessed == 0 || result->mProcessed > w ||
            !WriteBytes(params.mpDest.Get(), params.mDestOffset + position, result->mpBuffer, result->mProcessed,
                        worker))
            ok = false;
        else
        {
            offsets[completed] = position;
            position += result->mProcessed;
        }
        slot.mHandle.Release();
        heap->Free(slot.mpBuffer);
        slot.mpBuffer = nullptr;
        ++completed;
    }

    // Windows still in flight finish before their buffers go back.
    if (ring != nullptr)
    {
        for (uint32_t i = completed; i < issued; ++i)
        {
            WindowSlot& slot = ring[i % kMaxWindowsInFlight];
            scheduler->Wait(slot.mHandle, worker);
            slot.mHandle.Release();
            heap->Free(slot.mpBuffer);
        }
        for (int32_t i = 0; i < kMaxWindowsInFlight; ++i)
        {
            if (ring[i].mpBuffer != nullptr && ring[i].mIndex >= issued)
                heap->Free(ring[i].mpBuffer);
            ring[i].~WindowSlot();
        }
        MainHeapFree(ring);
    }

    uint64_t written = 0;
    if (ok)
    {
        offsets[n] = position;
        uint8_t* header = static_cast<uint8_t*>(MainHeapAlloc(headerSize, AllocParams{}));
        if (header != nullptr)
        {
            uint8_t* p = header;
            const uint32_t magic = Magic(static_cast<char>((params.mbEncipher ? 'E' : 'Z') | (typed ? 0x20 : 0)));
            std::memcpy(p, &magic, 4);
            p += 4;
            if (typed)
            {
                std::memcpy(p, &params.mCompressionType, 4);
                p += 4;
            }
            std::memcpy(p, &w, 4);
            std::memcpy(p + 4, &n, 4);
            std::memcpy(p + 8, offsets, 8ull * (n + 1));
            if (WriteBytes(params.mpDest.Get(), params.mDestOffset, header, static_cast<uint32_t>(headerSize), worker))
                written = position;
            MainHeapFree(header);
        }
    }
    if (offsets != nullptr)
        MainHeapFree(offsets);
    return written;
}

namespace
{

DataStream_Container* AsContainer(const Ptr<DataStream>& stream)
{
    return dynamic_cast<DataStream_Container*>(stream.Get());
}

} // namespace

uint32_t GetContainerCompressionType(const Ptr<DataStream>& stream)
{
    DataStream_Container* container = AsContainer(stream);
    return container != nullptr ? container->mpImpl->mCompressionType : 2;
}

bool IsContainerEnciphered(const Ptr<DataStream>& stream)
{
    DataStream_Container* container = AsContainer(stream);
    return container != nullptr && container->mpImpl->mbEnciphered;
}

bool IsContainerCompressed(const Ptr<DataStream>& stream)
{
    DataStream_Container* container = AsContainer(stream);
    if (container == nullptr)
        return false;
    const DataStreamContainerImpl* impl = container->mpImpl.Get();
    const uint32_t n = impl->GetChunkCount();
    return impl->mWindowSize != 0 && impl->mChunkOffsets[static_cast<int32_t>(n)] < uint64_t(impl->mWindowSize) * n;
}

uint64_t GetContainerCompressedSize(const Ptr<DataStream>& stream, uint64_t offset, uint64_t length)
{
    DataStream_Container* container = AsContainer(stream);
    if (container == nullptr)
        return length;
    const DataStreamContainerImpl* impl = container->mpImpl.Get();
    const uint64_t w = impl->mWindowSize;
    if (w == 0)
        return length;
    if (length == 0)
        return 0;
    const uint64_t start = offset + container->mOffset;
    uint64_t i = start / w;
    uint64_t e = start % w;
    const uint64_t n = impl->GetChunkCount();
    uint64_t sum = 0;
    while (i < n)
    {
        const uint64_t m = length < w - e ? length : w - e;
        const uint64_t stored =
            impl->mChunkOffsets[static_cast<int32_t>(i + 1)] - impl->mChunkOffsets[static_cast<int32_t>(i)];
        sum += m * stored / w;
        if (m == length)
            break;
        e = 0;
        i += 1;
        length -= m;
    }
    return sum;
}

bool StartContainerDiskCaching(const Ptr<DataStream>& stream, int32_t mode)
{
    DataStream_Container* container = AsContainer(stream);
    if (container == nullptr)
        return false;
    container->mpImpl->StartDiskCaching(mode);
    return true;
}

void StopContainerDiskCaching(const Ptr<DataStream>& stream)
{
    if (DataStream_Container* container = AsContainer(stream))
        container->mpImpl->StopDiskCaching();
}

bool IsContainerDiskCachingPending(const Ptr<DataStream>& stream)
{
    DataStream_Container* container = AsContainer(stream);
    return container != nullptr && container->mpImpl->IsDiskCachingPending();
}

bool ResumeContainerDiskCaching(const Ptr<DataStream>& stream)
{
    DataStream_Container* container = AsContainer(stream);
    return container != nullptr && container->mpImpl->ResumeDiskCaching();
}
