#pragma once

// The pools of GPU resources that passes and render objects need for one frame only: GPU buffers,
// parameter buffers and textures. A frame being built takes them with the acquire calls below and
// keeps them in its own three lists (no lock: one thread builds a frame); when the render thread
// is done with the frame, the lists go back into the pools, stamped with the frame number from
// which their resources may be handed out again. A later request that matches exactly takes a
// pooled resource instead of making a new one, so steady frames make no device objects. The render
// thread's own passes take from pools of their own (render/PoolSide.h). The pools live from the GFX
// resource manager's creation to its destruction.

#include "core/object/ListNode.h"
#include "render/TextureSurfaceLayout.h"
#include "render/UniformBufferPools.h"

#include <cstdint>

class QXEffectParameterBuffer;
class QXGFXBuffer;
class QXTexture;
class RenderFrameUpdateList;

enum GFXTransientKind : int32_t
{
    eGFXTransient_Buffer = 0,
    eGFXTransient_ParameterBuffer = 1,
    eGFXTransient_Texture = 2,
    eGFXTransient_KindCount = 3,
};

// A pooled resource: its kind's record derives from this. The reuse frame is the first frame
// number whose update list may take it.
struct GFXTransientNode : ListNode<GFXTransientNode, 0>
{
    explicit GFXTransientNode(GFXTransientKind kind);
    virtual ~GFXTransientNode() = default;

    GFXTransientKind mKind;
    int32_t mReuseFrame = 0;
    uint8_t mSide; // the pool side it was made for and goes back to
};

using GFXTransientList = LinkedList<GFXTransientNode, 0>;

// The transient resources one frame took, by kind. They are also the frame's uniform-buffer pools:
// the chunks of its uniform upload space are transient parameter buffers.
struct GFXTransientFrameLists : UniformBufferPools
{
    GFXTransientFrameLists() = default;
    // Resources still listed go back to the pools as they are.
    ~GFXTransientFrameLists() override;
    GFXTransientFrameLists(const GFXTransientFrameLists&) = delete;
    GFXTransientFrameLists& operator=(const GFXTransientFrameLists&) = delete;

    // A transient parameter buffer of `words` words with the block of its contents for the
    // list's frame.
    bool AcquireChunk(RenderFrameUpdateList& list, uint32_t words, UniformUploadChunk& chunk) override;

    GFXTransientList mLists[eGFXTransient_KindCount];
};

// Mode bits of a buffer request.
enum : uint32_t
{
    eTransientBuffer_CPUFills = 1,
    eTransientBuffer_GPUFills = 2,
};

struct TransientBufferRequest
{
    uint32_t mBufferFormat = 0; // element format; 0 for raw or structured data
    uint32_t mMode = 0;
    uint32_t mBufferUsage = 0; // bind flags
    uint32_t mCount = 0;
    uint32_t mStride = 0; // 0: the size of mBufferFormat
};

struct TransientBufferResult
{
    QXGFXBuffer* mpBuffer = nullptr;
    void* mpData = nullptr; // the block to fill, when the CPU fills the buffer
};

struct TransientParameterBufferResult
{
    QXEffectParameterBuffer* mpBuffer = nullptr;
    void* mpData = nullptr;
    uint32_t mSize = 0; // in 32-bit words
};

// A texture for this frame: every value must match for a pooled texture to be handed out again.
struct TransientTextureRequest
{
    int32_t mKind = 2; // the upload's surface kind
    int32_t mSurfaceFormat = -1;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mSlices = 1;
};

struct TransientTextureResult
{
    QXTexture* mpTexture = nullptr;
    // Where the whole texture's texels go (mpData the block to fill), laid out for its format.
    TextureSurfaceLayout mLayout;
};

class GFXTransientPools
{
public:
    // The pools, or null before CreateGFXTransientPools and after DestroyGFXTransientPools.
    static GFXTransientPools* Get();

    // Moves the frame's three lists into the pools as they are (with no pools, their resources are
    // released instead); the lists end empty.
    static void ReturnFrameLists(GFXTransientFrameLists& lists);
    // The same after raising every returned node's reuse frame to at least `frame`.
    static void ReturnFrameListsAfter(GFXTransientFrameLists& lists, int32_t frame);

    // How many resources of the kind wait in its pools, on both sides or on one.
    int32_t GetPooledCount(GFXTransientKind kind);
    int32_t GetPooledCount(GFXTransientKind kind, uint8_t side);

    // The first node of the kind pooled on the calling thread's side whose reuse frame is not above `frame` and that
    // `matches` accepts (given the node and `key`), taken out of the pool; null when none.
    GFXTransientNode* Take(GFXTransientKind kind, int32_t frame,
                           bool (*matches)(const GFXTransientNode& node, const void* key), const void* key);

private:
    friend bool CreateGFXTransientPools();
    friend void DestroyGFXTransientPools();

    GFXTransientPools();
    ~GFXTransientPools();
    void Append(GFXTransientKind kind, GFXTransientList& list);

    struct Impl;
    Impl* mpImpl;
};

// Start-up with the GFX resource manager; false when there is no memory for the pools.
bool CreateGFXTransientPools();
// Releases every pooled resource (the last references go through the deferred deletion) and the
// pools.
void DestroyGFXTransientPools();

// The transient lists of the frame the update list belongs to; null when its pools are not a
// frame's transient lists.
GFXTransientFrameLists* GetTransientFrameLists(RenderFrameUpdateList& updateList);

// A GPU buffer for this frame: a pooled one that matches the request exactly, else a new one. When
// the CPU fills it (mode bit 0), the result's block receives the contents (through a staging twin
// copied into the buffer when the GPU fills it as well). False only when a new buffer or its
// record cannot be made.
bool AcquireTransientBuffer(GFXTransientFrameLists& lists, RenderFrameUpdateList& updateList,
                            const TransientBufferRequest& request, TransientBufferResult& result);
// A parameter buffer of `words` 32-bit words (written straight to the GPU, memory category
// "Streaming Uniform") with the block of its new contents. False when it cannot be made, or when
// its bytes would not fit 32 bits.
bool AcquireTransientParameterBuffer(GFXTransientFrameLists& lists, RenderFrameUpdateList& updateList, uint32_t words,
                                     TransientParameterBufferResult& result);
// A texture of the request's size and format, pooled or new (an empty texture whose device texture
// the upload makes), with the block that the update list uploads whole when it is applied. False
// when the upload cannot be queued (no memory, or a format without a size); the texture still
// belongs to the frame and returns to the pool with it.
bool AcquireTransientTexture(GFXTransientFrameLists& lists, RenderFrameUpdateList& updateList,
                             const TransientTextureRequest& request, TransientTextureResult& result);
