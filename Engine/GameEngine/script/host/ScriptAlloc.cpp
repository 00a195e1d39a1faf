#include "core/memory/MainHeap.h"
#include "script/host/LuaSmallBlockPool.h"
#include "script/host/ScriptKeptBlocks.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr size_t kSmallBlockLimit = 4096;
constexpr HeapID kScriptHeapTag = -2;
constexpr size_t kHeapAlignment = 16;

void* AllocFromHeap(size_t size)
{
    // A block the last state let go of, when one fits: it came from the same heap with the same
    // tag and alignment.
    size_t keptSize = 0;
    if (void* kept = ScriptKeptBlocks::Take(size, &keptSize))
    {
        GetScriptManagerState().heapByteCount += static_cast<int64_t>(keptSize);
        return kept;
    }
    void* block = MainHeap::AllocTagged(kScriptHeapTag, size, kHeapAlignment);
    if (block != nullptr)
        GetScriptManagerState().heapByteCount += MainHeap::GetBlockSize(block);
    return block;
}

} // namespace

void* ScriptManager::Alloc(void*, void* block, size_t oldSize, size_t newSize)
{
    // Without a block Lua passes the kind of object in oldSize, not a size: never answer null for
    // that by mistaking it for an unchanged size.
    if (block != nullptr && newSize == oldSize)
        return block;
    if (newSize == 0)
    {
        Free(block);
        return nullptr;
    }
    if (block == nullptr)
        oldSize = 0;
    if (block != nullptr && !LuaSmallBlockPool::Contains(block))
    {
        void* moved = Alloc(nullptr, nullptr, 0, newSize);
        if (moved == nullptr)
            return nullptr;
        std::memcpy(moved, block, std::min(oldSize, newSize));
        Free(block);
        return moved;
    }
    if (newSize < kSmallBlockLimit)
    {
        if (void* resized = LuaSmallBlockPool::Realloc(block, newSize))
            return resized;
    }
    void* moved = AllocFromHeap(newSize);
    if (moved == nullptr)
        return nullptr;
    if (block != nullptr)
    {
        std::memcpy(moved, block, std::min(oldSize, newSize));
        LuaSmallBlockPool::Free(block);
    }
    return moved;
}

void ScriptManager::Free(void* block)
{
    if (block == nullptr)
        return;
    if (LuaSmallBlockPool::Contains(block))
    {
        LuaSmallBlockPool::Free(block);
        return;
    }
    const size_t blockSize = MainHeap::GetBlockSize(block);
    GetScriptManagerState().heapByteCount -= static_cast<int64_t>(blockSize);
    if (!ScriptKeptBlocks::Offer(block, blockSize))
        MainHeap::Free(block);
}

int64_t ScriptManager::GetHeapByteCount()
{
    return GetScriptManagerState().heapByteCount;
}
