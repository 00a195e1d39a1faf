#pragma once

// Our stand-in for the Oodle data compression calls the engine makes, over zstd. The compressed
// format is this engine's own: one byte naming the compressor, then a zstd frame. Data compressed
// by the original library cannot be read with it.

#include <cstddef>
#include <cstdint>

using OodleAllocFn = void* (*)(int64_t size, int32_t alignment);
using OodleFreeFn = void (*)(void* block);

// The compressor value the engine compresses with, and the one this stand-in reports.
constexpr int32_t OodleLZ_Compressor_Engine = 8;
constexpr int32_t OodleLZ_Compressor_Invalid = -1;

// Compresses rawLength bytes into compressed (room for OodleLZ_GetCompressedBufferSizeNeeded
// bytes); the compressed length, 0 on failure. options, dictionaryBase and longRangeMatcher must
// be null.
int64_t OodleLZ_Compress(int32_t compressor, const void* raw, int64_t rawLength, void* compressed, int32_t level,
                         const void* options, const void* dictionaryBase, const void* longRangeMatcher);

// Decodes into raw (rawLength bytes expected); the bytes decoded, 0 on failure. The decoder works
// in decoderMemory when it is at least OodleLZDecoder_MemorySizeNeeded bytes, else in memory from
// the installed allocators.
int64_t OodleLZ_Decompress(const void* compressed, int64_t compressedLength, void* raw, int64_t rawLength,
                           int32_t fuzzSafe, int32_t checkCrc, int32_t verbosity, void* decodeBufferBase,
                           int64_t decodeBufferSize, void* callback, void* callbackUserData, void* decoderMemory,
                           int64_t decoderMemorySize, int32_t threadPhase);

int64_t OodleLZ_GetCompressedBufferSizeNeeded(int64_t rawLength);
// The output room a decode of rawLength bytes needs: rawLength here.
int64_t OodleLZ_GetDecodeBufferSize(int64_t rawLength, int32_t corruptionPossible);
// The compressor named by compressed data; OodleLZ_Compressor_Invalid for data not of this format.
int32_t OodleLZ_GetChunkCompressor(const void* compressed, int32_t* independent);
int32_t OodleLZDecoder_MemorySizeNeeded(int32_t compressor, int64_t rawLength);
void OodlePlugins_SetAllocators(OodleAllocFn alloc, OodleFreeFn free);
