#pragma once

// Platform buffer records: made from a buffer description on any thread (the device is
// free-threaded), written, read back and copied on the thread that drives the device context.

#include <cstdint>

struct GFXPlatformBuffer;
struct GFXPlatformBufferDesc;

// One write into the current copy of a buffer: `size` bytes of `data` at byte `offset`.
struct GFXPlatformBufferUpdate
{
    const void* mpData = nullptr;
    uint32_t mSize = 0;
    uint32_t mOffset = 0;
};

// Hands `size` bytes of mapped memory to `destination`.
using GFXMappedBytesCallback = void (*)(const void* mapped, void* destination, uint32_t size);

// One read of a buffer's current copy: the callback gets the mapped bytes from byte `offset`.
struct GFXPlatformBufferRead
{
    GFXMappedBytesCallback mpCallback = nullptr;
    void* mpDestination = nullptr;
    uint32_t mSize = 0;
    uint32_t mOffset = 0;
};

// The standard read callback: copies the bytes to the destination.
void CopyMappedBytes(const void* mapped, void* destination, uint32_t size);

// The Direct3D usage and CPU access of a buffer's resource usage (0 to 6; other values as 4) and
// bind flags.
struct GFXBufferUsageFacts
{
    uint32_t mD3DUsage = 0;
    uint32_t mCPUAccess = 0;
};
GFXBufferUsageFacts GetBufferUsageFacts(uint32_t resourceUsage, uint32_t bufferUsage);

// The byte width of the Direct3D buffer for `size` bytes: whole 256-byte steps for uniform
// buffers, 4-byte steps otherwise (0 when that does not fit 32 bits).
uint32_t GetPlatformBufferByteWidth(uint32_t bufferUsage, uint32_t size);

// A buffer with one copy, its views and its memory counted under the description's category; null
// when the device refuses the buffer (its byte width then counts as failed GPU allocation bytes),
// one of its views, or for a size of 0.
GFXPlatformBuffer* CreatePlatformBuffer(const GFXPlatformBufferDesc& desc);
// Releases the views and the buffer, takes the bytes out of the statistics and frees the record;
// null is ignored.
void DeletePlatformBuffer(GFXPlatformBuffer* buffer);
// Writes into the current copy, clipped to the copy's end (nothing to write succeeds). False when
// the buffer cannot be written (immutable, no context) or the map fails.
bool UpdatePlatformBuffer(GFXPlatformBuffer* buffer, const GFXPlatformBufferUpdate& update);
// Maps the buffer for reading and hands the current copy's bytes to the callback. False when the
// map fails or the range is not inside the copy.
bool MapBufferRead(GFXPlatformBuffer* buffer, const GFXPlatformBufferRead& read);
// Copies the source's Direct3D buffer into the destination's; nothing when either is missing.
void CopyPlatformBuffer(GFXPlatformBuffer* destination, const GFXPlatformBuffer* source);
