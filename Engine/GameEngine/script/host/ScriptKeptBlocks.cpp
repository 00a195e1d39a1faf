#include "script/host/ScriptKeptBlocks.h"

#include "core/memory/MainHeap.h"

namespace
{
// A state holds a handful of large arrays; the budget bounds what waits between close and boot.
constexpr size_t kMaxKeptBlocks = 16;
constexpr size_t kMaxKeptBytes = 2u << 20;

struct KeptBlock
{
    void* block;
    size_t size;
};

struct KeptBlocks
{
    KeptBlock blocks[kMaxKeptBlocks] = {};
    size_t count = 0;
    size_t bytes = 0;
    bool keeping = false;
};

KeptBlocks gKept;
} // namespace

void ScriptKeptBlocks::SetKeeping(bool keeping)
{
    gKept.keeping = keeping;
}

bool ScriptKeptBlocks::Offer(void* block, size_t blockSize)
{
    if (!gKept.keeping || block == nullptr || gKept.count == kMaxKeptBlocks || gKept.bytes + blockSize > kMaxKeptBytes)
        return false;
    gKept.blocks[gKept.count++] = {block, blockSize};
    gKept.bytes += blockSize;
    return true;
}

void* ScriptKeptBlocks::Take(size_t size, size_t* blockSize)
{
    size_t best = gKept.count;
    for (size_t i = 0; i < gKept.count; ++i)
    {
        const size_t candidate = gKept.blocks[i].size;
        if (candidate >= size && candidate / 2 <= size && (best == gKept.count || candidate < gKept.blocks[best].size))
            best = i;
    }
    if (best == gKept.count)
        return nullptr;
    const KeptBlock taken = gKept.blocks[best];
    gKept.blocks[best] = gKept.blocks[--gKept.count];
    gKept.bytes -= taken.size;
    *blockSize = taken.size;
    return taken.block;
}

void ScriptKeptBlocks::Release()
{
    for (size_t i = 0; i < gKept.count; ++i)
        MainHeap::Free(gKept.blocks[i].block);
    gKept.count = 0;
    gKept.bytes = 0;
}

size_t ScriptKeptBlocks::GetCount()
{
    return gKept.count;
}
