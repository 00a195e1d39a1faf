#include "d3d11/recording/RecycledBlocks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// calloc rather than an aligned allocation and memset: a large block arrives as zero pages nobody
// has touched. The block starts on the first line boundary past the allocation's start (16 to 64
// bytes in, as the allocation is 16-byte aligned), with the allocation's address just before it.
// AddressSanitizer builds allocate the block's exact size on a line instead, so that a write one
// byte past it is caught.
void* AllocateBlock(size_t size)
{
#ifdef RECYCLED_BLOCKS_ASAN
    void* block = nullptr;
    if (posix_memalign(&block, kBlockAlignment, size != 0 ? size : 1) != 0)
        return nullptr;
    std::memset(block, 0, size);
    return block;
#else
    if (size > SIZE_MAX - kBlockAlignment)
        return nullptr;
    auto* raw = static_cast<uint8_t*>(std::calloc(size + kBlockAlignment, 1));
    if (raw == nullptr)
        return nullptr;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(raw) + kBlockAlignment) & ~uintptr_t{kBlockAlignment - 1};
    uint8_t* block = raw + (start - reinterpret_cast<uintptr_t>(raw));
    std::memcpy(block - sizeof(raw), &raw, sizeof(raw));
    return block;
#endif
}

void FreeBlock(void* block)
{
#ifdef RECYCLED_BLOCKS_ASAN
    std::free(block);
#else
    if (block == nullptr)
        return;
    uint8_t* raw = nullptr;
    std::memcpy(&raw, static_cast<uint8_t*>(block) - sizeof(raw), sizeof(raw));
    std::free(raw);
#endif
}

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
            FreeBlock(oldest.block);
        }
        recycler.kept.push_back({block, size});
        recycler.bytes += size;
        RECYCLED_BLOCK_HIDE(block, size);
        return;
    }
    FreeBlock(block);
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
        FreeBlock(entry.block);
    }
}

size_t RecycledBytes()
{
    Recycler& recycler = GetRecycler();
    std::lock_guard<std::mutex> guard(recycler.lock);
    return recycler.bytes;
}
} // namespace d3d11rec
