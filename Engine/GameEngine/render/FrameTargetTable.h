#pragma once

// The render thread's table of the textures behind a frame's render target ids: one entry per id of
// the frame (built-in and frame-local), built from the frame's targets before the passes run.
// Textures come from the render target pool when a pass first needs them, are counted down as the
// passes that use them finish and go back to the pool when no use is left; a target's texture may
// also be kept as its "previous" texture while a new current one is drawn. A texture-backed target
// belongs to somebody else and never goes to the pool. Entries live on the heap the table is built
// on; the table is used on the render thread only.

#include "core/math/Color.h"
#include "render/RenderTargetDesc.h"

#include <cstdint>

class FrameTargetBuiltIns;
class LinearHeap;
class QXTexture;
class RenderFrameTargets;
class RenderTargetIDSet;
struct ID3D11Resource;
struct RenderClearParams;
struct RenderTargetReadBack;
struct RenderViewport;

class FrameTargetTable
{
public:
    struct Entry
    {
        const char* mpName = nullptr;
        QXTexture* mpCurrent = nullptr;
        QXTexture* mpPrevious = nullptr;
        RenderTargetReadBack* mpReadBack = nullptr;
        RenderTargetDesc mDesc;
        int32_t mPlannedUses = 0;
        int32_t mRemainingUses = 0;
        bool mbPersistent = false;
    };

    FrameTargetTable() = default;
    FrameTargetTable(const FrameTargetTable&) = delete;
    FrameTargetTable& operator=(const FrameTargetTable&) = delete;

    // Every persistent entry's texture makes its shader-resource view and its target view.
    void RegisterTextureViews();
    // Remaining uses = planned uses, for every entry.
    void ResetUses();
    // The entry with its current texture, taken from the pool when it has none (a persistent entry
    // keeps its own), the texture stamped as used in the frame. Null for an id outside the table or
    // when no texture can be had.
    Entry* Acquire(int32_t id, uint32_t frame);
    // The previous texture when there is one, else the current one; null outside the table.
    QXTexture* GetTexture(int32_t id) const;
    // Acquire, then the texture's device resource.
    ID3D11Resource* GetResource(int32_t id, uint32_t frame);
    // Binds the textures of the set's entries that can be acquired, at their mip and slice, and
    // fills the clear colour of the last colour entry bound and the depth entry's clear depth and
    // stencil into `clear` and the set's size into `viewport`. Nothing is cleared.
    void BindTargetSet(RenderViewport& viewport, RenderClearParams& clear, const RenderTargetIDSet& targets,
                       uint32_t frame);
    // One use less; at exactly zero a non-persistent entry's textures go back to the pool. Ids
    // outside the table are ignored.
    void ReleaseUse(int32_t id);
    void ReleaseUses(const RenderTargetIDSet& targets);
    // Keeps the current texture as the previous one (the old previous one goes back to the pool);
    // the next Acquire takes a new current texture. Persistent entries are left alone.
    void ReleaseTexture(int32_t id);
    // End of the frame: persistent entries lose a use; an entry with a read-back request loses a use
    // and hands its texture's pool entry to the request; every other texture goes back to the pool.
    void ReleaseAll();

    int32_t GetCount() const { return mCount; }
    const Entry* GetEntry(int32_t id) const;

private:
    friend bool UpdateFrameTargets(FrameTargetTable& table, LinearHeap& heap, const RenderFrameTargets& targets,
                                   uint32_t frame, FrameTargetBuiltIns& builtIns);
    Entry* Find(int32_t id) const;

    Entry* mpEntries = nullptr;
    int32_t mCount = 0;
    // Whether any entry took a texture from the pool. Until one does, the built-in entries (never
    // persistent, never read back) hold nothing to give back at the end of the frame.
    bool mbPoolTextureTaken = false;
};

// The built-in entries (ids 0 to 49) of a frame's table as the render view size, the resolution
// scale, the background colour and the built-in target table make them: names and descriptions, no
// textures and no uses. Those seldom change from one frame to the next, so the render thread keeps
// one set across frames and has it made again only when one of them moved.
class FrameTargetBuiltIns
{
public:
    static constexpr int32_t kCount = 50;

    FrameTargetBuiltIns() = default;
    FrameTargetBuiltIns(const FrameTargetBuiltIns&) = delete;
    FrameTargetBuiltIns& operator=(const FrameTargetBuiltIns&) = delete;

    // Makes the entries again when the view size, scale, background colour or built-in table
    // changed since the last call (always on the first).
    void Refresh();
    const FrameTargetTable::Entry& GetEntry(int32_t id) const { return mEntries[id]; }
    // How many times the entries were made.
    uint32_t GetBuildCount() const { return mBuildCount; }

private:
    FrameTargetTable::Entry mEntries[kCount];
    Color mBackground;
    float mScale = 0.0f;
    int32_t mViewWidth = 0;
    int32_t mViewHeight = 0;
    uint32_t mTableGeneration = 0;
    uint32_t mBuildCount = 0;
};

// Builds the table for the frame: one entry per id of the frame's targets, the built-in ones as
// `builtIns` holds them (brought up to date first) with their planned uses from the frame's counts,
// the frame-local ones with their description, uses, read-back request and, for a texture-backed
// target, its texture. False (an empty table) when the heap has no room.
bool UpdateFrameTargets(FrameTargetTable& table, LinearHeap& heap, const RenderFrameTargets& targets, uint32_t frame,
                        FrameTargetBuiltIns& builtIns);
// The same with built-in entries made for this table alone.
bool UpdateFrameTargets(FrameTargetTable& table, LinearHeap& heap, const RenderFrameTargets& targets, uint32_t frame);
// For a frame whose graphs run nothing: no pass acquires, binds or releases a target, so no table is
// built. What building one would still do is done: every texture-backed target is stamped as used in
// the frame and makes its views. False, with nothing done, when a target carries a read-back request
// (only a table's end of frame hands it on): the frame then builds its table.
bool PrepareUndrawnFrameTargets(const RenderFrameTargets& targets, uint32_t frame);
