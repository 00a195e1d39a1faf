#pragma once

// The render targets of one frame by id: ids 0 to 49 are the built-in targets (sized from the render
// view), ids from 50 up the frame-local targets a pass adds for this frame only. The frame counts the
// uses of each target so that the frame target table knows when a target's textures may go back to
// the render target pool, and computes the size and clear values of a pass from its targets.
// Everything lives on the frame's linear heap and dies with it; one thread uses a frame's targets.

#include "render/RenderTargetDesc.h"

#include <cstdint>

class FrameTargetTable;
class LinearHeap;
class QXTexture;
class RenderFrameUpdateList;
class RenderTargetIDSet;
struct RenderTargetReadBack;

// The ids a pass or view refers to this frame, in the order they were added (an id may stand twice,
// -1 stands like any other). Nodes live on the frame heap.
struct RenderTargetRefList
{
    struct Node
    {
        Node* mpOlder = nullptr;
        Node* mpNewer = nullptr;
        int32_t mID = -1;
    };

    uint32_t mCount = 0;
    Node* mpOldest = nullptr;
    Node* mpNewest = nullptr;

    // Gives back one use of every listed id, oldest first; the list itself stays as it is.
    void ReleaseUses(FrameTargetTable& table) const;
};

class RenderFrameTargets
{
public:
    static constexpr int32_t kBuiltInCount = 50;
    static constexpr int32_t kMaxNameBytes = 1024;

    struct Node
    {
        Node* mpPrev = nullptr;
        Node* mpNext = nullptr;
        const char* mpName = nullptr;
        int32_t mID = -1;
        RenderTargetDesc mDesc;
        RenderTargetReadBack* mpReadBack = nullptr;
        QXTexture* mpTexture = nullptr;
        int32_t mUseCount = 0;
    };

    explicit RenderFrameTargets(LinearHeap& heap);
    RenderFrameTargets(const RenderFrameTargets&) = delete;
    RenderFrameTargets& operator=(const RenderFrameTargets&) = delete;

    // A frame-local target: the description copied (a mip count of 0 becomes the full chain down to
    // the block size of RGBA8), the next id returned; -1 when the frame heap has no room.
    int32_t AddTarget(const RenderTargetDesc& desc);
    // A single-level 2D target with the default clear values.
    int32_t AddSimpleTarget(int32_t width, int32_t height, int32_t usage, int32_t textureSetting);
    // As AddTarget, raising the request's counter; the target starts with one use.
    int32_t AddCountedTarget(RenderTargetReadBack* readBack, const RenderTargetDesc& desc);
    // A target drawn into an existing texture, which stays its owner's; the target starts with one
    // use and the texture is asked to be resident (on the given update list, else the current one).
    int32_t AddTextureTarget(RenderFrameUpdateList* updates, QXTexture* texture, const RenderTargetDesc& desc);
    // Names a frame-local target (printf-style, cut to 1023 bytes); other ids are ignored.
    void SetTargetName(int32_t id, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Names a frame-local target with text that outlives the frame (a literal): the text itself is
    // kept, not copied, so that a target named the same every frame costs no copy. Other ids and a
    // null text are ignored.
    void SetLiteralTargetName(int32_t id, const char* text);

    // One more use; -1, built-in ids count in their own count, unknown ids are ignored.
    void AddUse(int32_t id);
    // AddUse for every entry of the set that names a target.
    void MarkUsed(const RenderTargetIDSet& targets);
    bool IsUsed(int32_t id) const;

    // The target's description into `desc`; for a built-in id only the size, usage, clear values,
    // setting A, array size and mip count are set. False (desc unchanged) for an unknown id.
    bool GetTargetDesc(int32_t id, RenderTargetDesc& desc) const;
    // Size of the target's mip level (0 x 0 for an unknown id).
    void GetMipSize(int32_t id, int32_t mip, int32_t& width, int32_t& height) const;
    // The largest width and height of the set's targets at their mip levels (0 when none).
    void ComputePassSize(const RenderTargetIDSet& targets, int32_t& width, int32_t& height) const;
    // The clear colour of the last colour target with a description, the clear depth and stencil of
    // the depth target; values without a target stay as passed in.
    void GetPassClearValues(const RenderTargetIDSet& targets, float color[4], float& depth, uint32_t& stencil) const;

    // Adds the id at the newest end of the list (a node from the heap) and counts a use of it.
    // False when the heap has no room.
    static bool AddTargetToList(LinearHeap& heap, RenderTargetRefList& list, RenderFrameTargets& targets, int32_t id);

    int32_t GetBuiltInUseCount(int32_t id) const { return id >= 0 && id < kBuiltInCount ? mBuiltInUses[id] : 0; }
    int32_t GetNextID() const { return mNextID; }
    const Node* GetFirstTarget() const { return mpFirst; }
    const Node* FindTarget(int32_t id) const;

private:
    Node* Find(int32_t id) const;
    int32_t Append(const RenderTargetDesc& desc);

    LinearHeap& mHeap;
    int32_t mBuiltInUses[kBuiltInCount] = {};
    uint32_t mCount = 0;
    Node* mpFirst = nullptr;
    Node* mpLast = nullptr;
    int32_t mNextID = kBuiltInCount;
};
