#include "streams/Compression.h"

#include "core/memory/AsyncHeap.h"
#include "core/memory/MainHeap.h"
#include "core/memory/ThreadTempAlloc.h"
#include "oodle/OodleLZ.h"

#include <cstring>
#include <libdeflate.h>
#include <zlib.h>

namespace
{

constexpr int kDeflateLevel = 1;
constexpr int kDeflateWindowBits = -15; // raw deflate, 32 KiB window
constexpr int kDeflateMemLevel = 9;
constexpr int32_t kOodleLevel = 2;

// Scratch-buffer memory first, else a block of the call's async-heap group.
void* ScratchOrGroup(AsyncHeapGroup* group, uint64_t size, uint32_t alignment)
{
    if (void* block = ThreadTempAlloc(size, alignment))
        return block;
    return AsyncHeap::AllocInGroup(group, size, alignment);
}

// Restores the scratch mark and frees the group's blocks on every path out of a call.
class CallMemory
{
public:
    CallMemory() : mMark(ThreadTempGetMark()) {}
    ~CallMemory()
    {
        AsyncHeap::FreeGroup(&mGroup);
        ThreadTempSetMark(mMark);
    }
    CallMemory(const CallMemory&) = delete;
    CallMemory& operator=(const CallMemory&) = delete;

    AsyncHeapGroup* Group() { return &mGroup; }

private:
    uint32_t mMark;
    AsyncHeapGroup mGroup;
};

// One inflater per thread, made on the thread's first inflate.
struct ThreadInflater
{
    libdeflate_decompressor* mpDecompressor = nullptr;
    ~ThreadInflater()
    {
        if (mpDecompressor != nullptr)
            libdeflate_free_decompressor(mpDecompressor);
    }
};

void* OodleAlloc(int64_t size, int32_t alignment)
{
    return MainHeapAlloc(static_cast<size_t>(size),
                         AllocParams{-1, static_cast<uint64_t>(alignment < 8 ? 8 : alignment)});
}

void OodleFree(void* block)
{
    MainHeapFree(block);
}

} // namespace

void* ZlibScratchAlloc(void* opaque, unsigned items, unsigned size)
{
    const uint64_t bytes = static_cast<uint64_t>(items) * size;
    return ScratchOrGroup(static_cast<AsyncHeapGroup*>(opaque), bytes, 4);
}

void ZlibScratchFree(void*, void*) {}

bool CompressDeflate(void* destination, uint32_t* destinationLength, const void* source, uint32_t sourceLength)
{
    if (destination == nullptr || destinationLength == nullptr || (source == nullptr && sourceLength != 0))
        return false;
    CallMemory memory;
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    stream.avail_in = sourceLength;
    stream.next_out = static_cast<Bytef*>(destination);
    stream.avail_out = *destinationLength;
    stream.zalloc = ZlibScratchAlloc;
    stream.zfree = ZlibScratchFree;
    stream.opaque = memory.Group();
    if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, kDeflateWindowBits, kDeflateMemLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return false;
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
    {
        deflateEnd(&stream);
        return false;
    }
    *destinationLength = static_cast<uint32_t>(stream.total_out);
    return deflateEnd(&stream) == Z_OK;
}

bool DecompressDeflate(void* destination, uint32_t destinationLength, const void* source, uint32_t sourceLength)
{
    if (destination == nullptr || source == nullptr)
        return false;
    static thread_local ThreadInflater inflater;
    if (inflater.mpDecompressor == nullptr)
    {
        inflater.mpDecompressor = libdeflate_alloc_decompressor();
        if (inflater.mpDecompressor == nullptr)
            return false;
    }
    // No actual-length argument: anything but exactly destinationLength bytes is a failure.
    return libdeflate_deflate_decompress(inflater.mpDecompressor, source, sourceLength, destination, destinationLength,
                                         nullptr) == LIBDEFLATE_SUCCESS;
}

bool CompressOodle(void* destination, uint32_t* compressedLength, const void* source, uint32_t sourceLength)
{
    if (compressedLength == nullptr)
        return false;
    const int64_t n = OodleLZ_Compress(OodleLZ_Compressor_Engine, source, sourceLength, destination, kOodleLevel,
                                       nullptr, nullptr, nullptr);
    *compressedLength = static_cast<uint32_t>(n);
    return n != 0;
}

bool DecompressOodle(void* destination, uint32_t rawLength, const void* source, uint32_t sourceLength)
{
    OodlePlugins_SetAllocators(OodleAlloc, OodleFree);
    CallMemory memory;
    if (destination == nullptr || source == nullptr)
        return false;
    const int32_t compressor = OodleLZ_GetChunkCompressor(source, nullptr);
    if (compressor == OodleLZ_Compressor_Invalid)
        return false;
    const int32_t decoderSize = OodleLZDecoder_MemorySizeNeeded(compressor, rawLength);
    void* decoderMemory =
        decoderSize > 0 ? ScratchOrGroup(memory.Group(), static_cast<uint64_t>(decoderSize), 8) : nullptr;
    void* output = destination;
    if ((reinterpret_cast<uintptr_t>(destination) & 15) != 0)
    {
        output = ScratchOrGroup(memory.Group(), rawLength, 16);
        if (output == nullptr)
            return false;
    }
    const int64_t n = OodleLZ_Decompress(source, sourceLength, output, rawLength, 1, 0, 0, nullptr, 0, nullptr, nullptr,
                                         decoderMemory, decoderMemory != nullptr ? decoderSize : 0, 3);
    if (output != destination && n > 0)
        std::memcpy(destination, output, static_cast<size_t>(n < rawLength ? n : rawLength));
    return n == static_cast<int64_t>(rawLength);
}
