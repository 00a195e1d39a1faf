#pragma once

// The render thread's table of the textures behind a frame's render target ids: one entry per id of
// the frame (built-in and frame-local), built from the frame's targets before the passes run.
// Textures come from the render target pool when a pass first needs them, are counted down as the
// passes that use them finish and go back to the pool when no use is left; a target's texture may
// also be kept as its "previous" texture while a new current one is drawn. A texture-backed target
// belongs to somebody else and never goes to the pool. Entries live on the heap the table is built
// on; the table is used on the render thread only.

#include "render/RenderTargetDesc.h"

#include <cstdint>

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
                                   uint32_t frame);
    Entry* Find(int32_t id) const;

    Entry* mpEntries = nullptr;
    int32_t mCount = 0;
};

// Builds the table for the frame: one entry per id of the frame's targets, the built-in ones sized
// from the render view with their planned uses from the frame's counts, the frame-local ones with
// their description, uses, read-back request and, for a texture-backed target, its texture. False
// (an empty table) when the heap has no room.
bool UpdateFrameTargets(FrameTargetTable& table, LinearHeap& heap, const RenderFrameTargets& targets, uint32_t frame);
