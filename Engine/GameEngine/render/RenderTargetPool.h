#pragma once

// The textures of released render targets, kept to be handed out again to the next request with
// exactly the same description. A free texture unused for ten frames that the GPU has finished with
// is deleted. One pool for the process: two lists, the free textures (oldest release first) and the
// textures handed out. No lock: it is used on the render thread, or on the game thread while that
// owns the device, and shut down after the render thread has stopped.

#include "core/object/ListNode.h"
#include "render/RenderTargetDesc.h"

#include <cstdint>

class QXTexture;

// One pooled texture, owned by the entry, with the usage and texture settings A and B of the
// description it was made from.
struct RenderTargetPoolEntry : ListNode<RenderTargetPoolEntry>
{
    RenderTargetPoolEntry() = default;
    // Deletes the texture.
    ~RenderTargetPoolEntry();
    RenderTargetPoolEntry(const RenderTargetPoolEntry&) = delete;
    RenderTargetPoolEntry& operator=(const RenderTargetPoolEntry&) = delete;

    QXTexture* mpTexture = nullptr;
    int32_t mUsage = -1;
    int32_t mTextureLayout = 0;
    int32_t mMultisample = 0;
};

// The surface format and sampling a render target usage gives its texture.
struct RenderTargetUsageFormat
{
    int32_t mSurfaceFormat = 10;
    int32_t mGamma = 0;      // 1 sRGB
    int32_t mAccessMode = 1; // 2 write-only depth-stencil
    int32_t mFilter = -1;    // sampler filter field: 0 point, 1 linear, -1 left as the default sampler has it
};

class RenderTargetPool
{
public:
    // Frames a free texture is kept after its last use.
    static constexpr uint32_t kKeepFrames = 10;

    // The oldest free texture matching the description (usage, settings A, B and C, width, height,
    // depth, array size and mip count, all exactly), named `name` and moved to the used list; without
    // one a new texture. Null when the texture cannot be made.
    static QXTexture* Acquire(const RenderTargetDesc& desc, const char* name);
    // A new entry with a new texture made from the description, in no list; null when the device
    // texture cannot be made.
    static RenderTargetPoolEntry* CreateEntry(const RenderTargetDesc& desc, const char* name);
    // Makes the texture's device texture from the description unless it has one already.
    static bool CreateTexture(QXTexture& texture, const RenderTargetDesc& desc);
    // Moves the used entry holding the texture to the tail of the free list; false (nothing changed)
    // for a texture the pool has not handed out.
    static bool ReleaseTexture(const QXTexture* texture);
    // Takes the used entry holding the texture out of the pool; the caller owns it (deleting it
    // deletes the texture). Null for a texture the pool has not handed out.
    static RenderTargetPoolEntry* DetachTexture(const QXTexture* texture);
    // Deletes, oldest release first, every free texture last used at least ten frames before `frame`
    // (unsigned difference) that the GPU no longer uses.
    static void ReleaseUnused(uint32_t frame);
    // Deletes every entry, used ones first.
    static void Shutdown();
    // One console line per free texture: "Render Target <usage> (<width>x<height>)".
    static void Dump();

    // Stamps a texture with the frame that uses it and the GPU fence of the work being recorded:
    // the age is counted from the frame, the deletion waits for the fence.
    static void MarkUsed(QXTexture* texture, uint32_t frame);

    static RenderTargetUsageFormat GetUsageFormat(int32_t usage);
    static int32_t GetFreeCount();
    static int32_t GetUsedCount();
};
