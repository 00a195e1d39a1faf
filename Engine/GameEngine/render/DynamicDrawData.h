#pragma once

// The pool of vertex states with vertex and index buffers that geometry rebuilt every frame writes
// into (particles, skinning output, debug and line drawing). A frame takes a compatible entry (same
// layout, big enough), writes its data through the frame's update list, keeps the entry in its own
// list while it is built and drawn, and hands the list back when it has been drawn. Entries unused
// for 900 frames, or for 8 frames when memory runs short, are freed. New buffers are made a third
// larger than asked, rounded up to 16 elements, so growing geometry soon stops making buffers.
// The render thread's own passes keep entries apart from the frames' (render/PoolSide.h). The part
// of a CPU-written buffer past the vertices (and indices) asked for is zeroed, so what reaches the
// GPU depends only on what was written.

#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "render/QXGFXBuffer.h"
#include "render/QXGFXVertexState.h"

#include <cstdint>

class RenderFrameUpdateList;

// Index kinds of an entry.
enum : int32_t
{
    eDynamicDrawIndex_None = 0,
    eDynamicDrawIndex_SharedQuads = 1, // the static quad index buffer
    eDynamicDrawIndex_Own16 = 2,       // an index buffer of the entry's own, 16-bit indices
};

struct DynamicDrawEntry : ListNode<DynamicDrawEntry, 0>
{
    // Drops the references to the buffers and the state (each slot emptied first).
    void ReleaseResources();

    Ptr<QXGFXBuffer> mpVertexBuffer;
    Ptr<QXGFXBuffer> mpIndexBuffer;
    Ptr<QXGFXVertexState> mpVertexState;
    int32_t mIndexKind = 0;
    int32_t mInstanced = 0;
    int32_t mLayoutKey = 0;
    int32_t mLastUsedFrame = 0;
    int32_t mVertexCapacity = 0;
    int32_t mIndexCapacity = 0;
    uint8_t mGPUWritten = 0;
    uint8_t mSide = 0; // the pool side it was made for and goes back to
};

using DynamicDrawList = LinkedList<DynamicDrawEntry, 0>;

struct DynamicDrawRequest
{
    const GFXPlatformVertexAttributeDesc* mpDescs = nullptr;
    uint32_t mDescCount = 0;
    uint32_t mMemoryCategory = 0;
    int32_t mIndexKind = 0;
    int32_t mInstanced = 0;
    int32_t mLayoutKey = 0;
    uint32_t mVertexCount = 0;
    uint32_t mIndexCount = 0;
    uint8_t mGPUWritten = 0;
};

struct DynamicDrawResult
{
    QXGFXVertexState* mpVertexState = nullptr;
    QXGFXBuffer* mpVertexBuffer = nullptr;
    QXGFXBuffer* mpIndexBuffer = nullptr;
    void* mpVertexData = nullptr; // null for GPU-written data
    void* mpIndexData = nullptr;
    uint32_t mVertexStride = 0;
    uint32_t mVertexCapacity = 0;
    uint32_t mIndexCapacity = 0;
};

class DynamicDrawData
{
public:
    static constexpr int32_t kUnusedFrames = 900;
    static constexpr int32_t kUnusedFramesWhenShort = 8;
    // Entries above this vertex capacity are never handed out again.
    static constexpr int32_t kLargestReusedCapacity = 16777215;

    // Makes the pool once; false when there is no memory for it.
    static bool Create();
    // Deletes every pooled entry, then the pool.
    static void Destroy();
    static bool Exists();
    // Deletes every pooled entry, keeping the pool.
    static void ReleaseBuffers();

    // The shared quad index buffer and the static quad vertex state that quad-indexed and
    // instanced entries draw with; the static render resources give them when they are made and
    // null when they are released.
    static void SetStaticQuadResources(QXGFXBuffer* quadIndexBuffer, QXGFXVertexState* quadVertexState);

    // An entry for the request, pooled or new, appended to the frame's list, with its buffers'
    // new contents queued in the update list (for CPU-written data). False only when a new entry
    // cannot be made (no memory).
    static bool Allocate(DynamicDrawList& frameList, RenderFrameUpdateList& updateList,
                         const DynamicDrawRequest& request, DynamicDrawResult& result);
    // Allocate with the preset's descriptors and their hash as layout key; false for an unknown
    // preset as well.
    static bool AllocateWithPreset(DynamicDrawList& frameList, RenderFrameUpdateList& updateList,
                                   DynamicDrawResult& result, int32_t presetKind, uint32_t vertexCount,
                                   int32_t indexKind);
    // Appends the frame's entries, in order, to the pool (each to its side's); the frame list ends
    // empty.
    static void ReturnBuffers(DynamicDrawList& frameList);
    // Frees, from the head of each side's pool, the entries unused for at least `minimumAge` frames before
    // `frame`, stopping once `byteLimit` bytes (0: no limit) are gathered; answers the bytes freed.
    static uint64_t Purge(int32_t frame, int32_t minimumAge, uint64_t byteLimit);
    // Once per render-thread pass, with its completed frame number.
    static void EndFrame(int32_t frame);
    // For the object cache's eviction: entries unused for 8 frames before the frame being built.
    static uint64_t PurgeForMemory(uint64_t bytes);
    // Releases every entry of the list and frees it.
    static void DeleteList(DynamicDrawList& list);

    // The descriptors of a layout preset (count 0 for a kind not listed).
    static const GFXPlatformVertexAttributeDesc* GetLayoutPreset(int32_t kind, uint32_t& count);

    // Entries waiting in the pool, on both sides or on one.
    static int32_t GetPooledCount();
    static int32_t GetPooledCount(uint8_t side);
};

// A frame heap's record of the dynamic vertices its draws took: the heap's reset destroys it, handing
// them back to the pool once the frame has been drawn (or dropped).
struct FrameDynamicDraws
{
    FrameDynamicDraws() = default;
    FrameDynamicDraws(const FrameDynamicDraws&) = delete;
    FrameDynamicDraws& operator=(const FrameDynamicDraws&) = delete;
    ~FrameDynamicDraws() { DynamicDrawData::ReturnBuffers(mList); }
    DynamicDrawList mList;
};

// Vertex-state operations for the static render resources and immediate drawing.
// A vertex buffer laid out as the preset says (not per instance); null for an unknown preset.
QXGFXBuffer* AddPresetVertexBuffer(QXGFXVertexState& state, uint32_t vertexCount, int32_t presetKind,
                                   uint32_t resourceUsage);
// A new preset vertex buffer (resource usage 0) and its CPU copy to fill.
void* AllocatePresetVertexData(QXGFXVertexState& state, int32_t presetKind, uint32_t vertexCount);
// The state's first vertex buffer (a new preset one when it has none), with new contents of
// `vertexCount` elements queued for this frame: their block to fill.
void* GetDynamicVertexBuffer(QXGFXVertexState& state, RenderFrameUpdateList& updateList, int32_t presetKind,
                             uint32_t vertexCount);
// The index buffer of the slot (a 16-bit one of `count` indices, resource usage 0, made when the
// slot is empty) and its CPU copy; the state then has one index buffer. Null for a slot past the
// four.
void* EnsureIndexBufferData(QXGFXVertexState& state, uint32_t slot, uint32_t count);
void* AllocateIndexData(QXGFXVertexState& state, uint32_t count);
// Uploads the CPU copy of a vertex buffer slot or of the first vertex or index buffer; true
// without a buffer or a copy.
bool UploadBufferData(QXGFXVertexState& state, uint32_t slot);
bool UploadVertexData(QXGFXVertexState& state);
bool UploadIndexData(QXGFXVertexState& state);
