#pragma once

// The input layouts of the effect cache: one Direct3D input layout per (vertex shader, vertex
// state, index buffer slot), made on first use, answered from a table sorted by a 32-bit hash, and
// pruned a few entries per render loop pass once unused for a while. A failed creation is kept as
// a null layout, answered as such until its entry is pruned. Used by the render thread alone.

#include "containers/DArray.h"

#include <cstdint>

class QXGFXVertexState;
struct GFXPlatformInputLayout;
struct GFXPlatformProgram;
struct GFXPlatformShader;

struct QXEffectCacheVertexState
{
    const GFXPlatformShader* mpVertexShader; // the key: the vertex shader of the platform program
    const QXGFXVertexState* mpVertexState;
    GFXPlatformInputLayout* mpInputLayout; // null when the creation failed
    int32_t mLastUsedFence;
    uint32_t mHash; // low 32 bits of (shader XOR state address), plus the slot
    uint8_t mIndexSlot;
};

class EffectInputLayoutTable
{
public:
    // Pruning starts above this many entries and looks at this many per pass; an entry unused for
    // this many fences goes.
    static constexpr int32_t kPruneThreshold = 511;
    static constexpr int32_t kPruneBatch = 32;
    static constexpr uint32_t kPruneAge = 120;

    EffectInputLayoutTable() = default;
    // Deletes every input layout.
    ~EffectInputLayoutTable();
    EffectInputLayoutTable(const EffectInputLayoutTable&) = delete;
    EffectInputLayoutTable& operator=(const EffectInputLayoutTable&) = delete;

    static uint32_t Hash(const GFXPlatformShader* vertexShader, const QXGFXVertexState* state, uint32_t slot);

    // The layout of the program's vertex shader for the state's buffers and index buffer `slot`
    // (none when that slot is empty), made on first use; the entry's last use becomes `fence`. Null
    // without a vertex shader, or when the creation failed.
    GFXPlatformInputLayout* GetInputLayout(const QXGFXVertexState* state, uint32_t slot,
                                           const GFXPlatformProgram* program, int32_t fence);
    // Deletes the layouts made for a dying vertex state, or for a vertex shader being released,
    // keeping the order of the others.
    void ReleaseInputLayouts(const QXGFXVertexState* state);
    void RemoveInputLayoutsOfShader(const GFXPlatformShader* vertexShader);
    // One pass of pruning with the completed GPU fence.
    void Prune(uint32_t completedFence);
    void Clear();

    int32_t GetCount() const { return mEntries.GetSize(); }
    const QXEffectCacheVertexState& GetEntry(int32_t index) const { return mEntries[index]; }
    int32_t GetPruneCursor() const { return mPruneCursor; }

private:
    void RemoveAt(int32_t index);

    DArray<QXEffectCacheVertexState> mEntries; // sorted by hash, unsigned
    int32_t mPruneCursor = 0;
    // Where the last look-up found or put its entry: a pass's draws mostly repeat it. A hint only:
    // the entry there answers when it is the one asked for, whatever moved since.
    int32_t mLastFound = -1;
};
