#include "d3d11/recording/RecycledBlocks.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define RECYCLED_BLOCKS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RECYCLED_BLOCKS_ASAN 1
#endif
#endif

#ifdef RECYCLED_BLOCKS_ASAN
#include <sanitizer/asan_interface.h>
// A kept block is off limits until it is taken again, so that a pointer into a released
// resource's bytes is still caught.
#define RECYCLED_BLOCK_HIDE(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define RECYCLED_BLOCK_SHOW(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define RECYCLED_BLOCK_HIDE(block, size) ((void)(block), (void)(size))
#define RECYCLED_BLOCK_SHOW(block, size) ((void)(block), (void)(size))
#endif

namespace d3d11rec
{
namespace
{
struct KeptBlock
{
    void* block;
    size_t size;
};

// Resources are made and released on any thread, as the device allows.
struct Recycler
{
    std::mutex lock;
    std::vector<KeptBlock> kept; // oldest first
    size_t bytes = 0;
};

Recycler& GetRecycler()
{
    // Never destroyed: resources released while the process ends still hand their blocks back.
    static Recycler* recycler = new Recycler;
    return *recycler;
}
} // namespace

void* TakeRecycledBlock(size_t size)
{
    if (size < kRecycledBlockMinBytes)
        return nullptr;
    Recycler& recycler = GetRecycler();
    std::lock_guard<std::mutex> guard(recycler.lock);
    for (size_t i = recycler.kept.size(); i-- > 0;)
        if (recycler.kept[i].size == size)
        {
            void* block = recycler.kept[i].block;
            recycler.kept.erase(recycler.kept.begin() + static_cast<std::ptrdiff_t>(i));
            recycler.bytes -= size;
            RECYCLED_BLOCK_SHOW(block, size);
            return block;
        }
    return nullptr;
}

void RecycleBlock(void* block, size_t size)
{
    if (block == nullptr)
        return;
    if (size >= kRecycledBlockMinBytes && size <= kRecycledBytesLimit)
    {
        Recycler& recycler = GetRecycler();
        std::lock_guard<std::mutex> guard(recycler.lock);
        // The oldest blocks make room: the newest are the likeliest to be asked for next and to be
        // in cache.
        while (recycler.bytes + size > kRecycledBytesLimit && !recycler.kept.empty())
        {
            const KeptBlock oldest = recycler.kept.front();
            recycler.kept.erase(recycler.kept.begin());
            recycler.bytes -= oldest.size;
            RECYCLED_BLOCK_SHOW(oldest.block, oldest.size);
            std::free(oldest.block);
        }
        recycler.kept.push_back({block, size});
        recycler.bytes += size;
        RECYCLED_BLOCK_HIDE(block, size);
        return;
    }
    std::free(block);
}

void FreeRecycledBlocks()
{
    Recycler& recycler = GetRecycler();
    std::vector<KeptBlock> kept;
    {
        std::lock_guard<std::mutex> guard(recycler.lock);
        kept.swap(recycler.kept);
        recycler.bytes = 0;
    }
    for (const KeptBlock& entry : kept)
    {
        RECYCLED_BLOCK_SHOW(entry.block, entry.size);
        std::free(entry.block);
    }
}

size_t RecycledBytes()
{
    Recycler& recycler = GetRecycler();
    std::lock_guard<std::mutex> guard(recycler.lock);
    return recycler.bytes;
}
} // namespace d3d11rec
