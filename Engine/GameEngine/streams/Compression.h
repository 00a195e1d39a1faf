#pragma once

// Whole-buffer compression of container windows: type 0 is raw deflate (no zlib header or
// checksum), type 1 the Oodle stand-in. Working memory comes from the calling thread's scratch
// buffer first and from the asynchronous heap otherwise, freed when the call returns. Safe to call
// from several threads at once.

#include <cstdint>

// Deflates source into destination; *destinationLength is the capacity on entry and the
// compressed length on success. False (length unchanged) when the output does not fit.
bool CompressDeflate(void* destination, uint32_t* destinationLength, const void* source, uint32_t sourceLength);
// True when inflating source gives exactly destinationLength bytes.
bool DecompressDeflate(void* destination, uint32_t destinationLength, const void* source, uint32_t sourceLength);
// destination holds OodleLZ_GetCompressedBufferSizeNeeded(sourceLength) bytes.
bool CompressOodle(void* destination, uint32_t* compressedLength, const void* source, uint32_t sourceLength);
// True when decoding source gives exactly rawLength bytes; destination need not be aligned.
bool DecompressOodle(void* destination, uint32_t rawLength, const void* source, uint32_t sourceLength);

// zlib's allocation hooks over the scratch buffer; opaque is the call's AsyncHeapGroup.
void* ZlibScratchAlloc(void* opaque, unsigned items, unsigned size);
void ZlibScratchFree(void* opaque, void* block);
