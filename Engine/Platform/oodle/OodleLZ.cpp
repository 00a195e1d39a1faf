#define ZSTD_STATIC_LINKING_ONLY
#include "oodle/OodleLZ.h"

#include <atomic>
#include <cstring>
#include <zstd.h>

namespace
{

constexpr int kHeaderBytes = 1;
constexpr int kZstdLevel = 1;

std::atomic<OodleAllocFn> sAlloc{nullptr};
std::atomic<OodleFreeFn> sFree{nullptr};

} // namespace

int64_t OodleLZ_Compress(int32_t compressor, const void* raw, int64_t rawLength, void* compressed, int32_t,
                         const void* options, const void* dictionaryBase, const void* longRangeMatcher)
{
    if (compressor != OodleLZ_Compressor_Engine || raw == nullptr || compressed == nullptr || rawLength <= 0 ||
        options != nullptr || dictionaryBase != nullptr || longRangeMatcher != nullptr)
        return 0;
    auto* out = static_cast<uint8_t*>(compressed);
    out[0] = static_cast<uint8_t>(compressor);
    const size_t capacity = ZSTD_compressBound(static_cast<size_t>(rawLength));
    const size_t n = ZSTD_compress(out + kHeaderBytes, capacity, raw, static_cast<size_t>(rawLength), kZstdLevel);
    if (ZSTD_isError(n))
        return 0;
    return static_cast<int64_t>(n) + kHeaderBytes;
}

int64_t OodleLZ_Decompress(const void* compressed, int64_t compressedLength, void* raw, int64_t rawLength, int32_t,
                           int32_t, int32_t, void*, int64_t, void*, void*, void* decoderMemory,
                           int64_t decoderMemorySize, int32_t)
{
    if (compressed == nullptr || raw == nullptr || compressedLength <= kHeaderBytes || rawLength <= 0)
        return 0;
    const auto* in = static_cast<const uint8_t*>(compressed);
    if (in[0] != OodleLZ_Compressor_Engine)
        return 0;
    const size_t need = ZSTD_estimateDCtxSize();
    ZSTD_DCtx* context = nullptr;
    void* ownBlock = nullptr;
    if (decoderMemory != nullptr && decoderMemorySize >= static_cast<int64_t>(need))
    {
        context = ZSTD_initStaticDCtx(decoderMemory, static_cast<size_t>(decoderMemorySize));
    }
    else if (OodleAllocFn alloc = sAlloc.load(std::memory_order_acquire))
    {
        ownBlock = alloc(static_cast<int64_t>(need), 8);
        if (ownBlock != nullptr)
            context = ZSTD_initStaticDCtx(ownBlock, need);
    }
    size_t n;
    if (context != nullptr)
    {
        n = ZSTD_decompressDCtx(context, raw, static_cast<size_t>(rawLength), in + kHeaderBytes,
                                static_cast<size_t>(compressedLength - kHeaderBytes));
    }
    else
    {
        n = ZSTD_decompress(raw, static_cast<size_t>(rawLength), in + kHeaderBytes,
                            static_cast<size_t>(compressedLength - kHeaderBytes));
    }
    if (ownBlock != nullptr)
    {
        if (OodleFreeFn free = sFree.load(std::memory_order_acquire))
            free(ownBlock);
    }
    return ZSTD_isError(n) ? 0 : static_cast<int64_t>(n);
}

int64_t OodleLZ_GetCompressedBufferSizeNeeded(int64_t rawLength)
{
    if (rawLength < 0)
        return 0;
    return static_cast<int64_t>(ZSTD_compressBound(static_cast<size_t>(rawLength))) + kHeaderBytes;
}

int64_t OodleLZ_GetDecodeBufferSize(int64_t rawLength, int32_t)
{
    return rawLength;
}

int32_t OodleLZ_GetChunkCompressor(const void* compressed, int32_t* independent)
{
    if (independent != nullptr)
        *independent = 1;
    if (compressed == nullptr)
        return OodleLZ_Compressor_Invalid;
    const auto* in = static_cast<const uint8_t*>(compressed);
    return in[0] == OodleLZ_Compressor_Engine ? OodleLZ_Compressor_Engine : OodleLZ_Compressor_Invalid;
}

int32_t OodleLZDecoder_MemorySizeNeeded(int32_t, int64_t)
{
    return static_cast<int32_t>(ZSTD_estimateDCtxSize());
}

void OodlePlugins_SetAllocators(OodleAllocFn alloc, OodleFreeFn free)
{
    sAlloc.store(alloc, std::memory_order_release);
    sFree.store(free, std::memory_order_release);
}
