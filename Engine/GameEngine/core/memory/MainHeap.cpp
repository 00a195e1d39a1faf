#include "core/memory/MainHeap.h"

#include "core/memory/HugePageArena.h"
#include "os/HugePages.h"
#include "os/PrivateHeap.h"
#include "os/SystemInfo.h"

#include <atomic>
#include <cstring>
#include <new>

namespace
{

// Constant-initialised, so that allocations made by static constructors that run before this file's
// own initialisers find a consistent state.
bool gHeapCreated = false;
std::atomic<uint64_t> gBudget{0};
// Changed under the heap lock only; read without it, so that the per-frame memory figures do not
// take the lock.
std::atomic<uint64_t> gAllocatedBytes{0};

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kMiB = uint64_t{1} << 20;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MAIN_HEAP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MAIN_HEAP_SANITIZED 1
#endif
#endif

// Small blocks live in huge-page chunks where the kernel offers huge pages; everything else, and
// every block of a sanitizer build (whose own allocator must see each block to check it), in the
// private heap. Address space only: a chunk becomes resident when its first block is written.
HugePageArena gSmallBlocks;
constexpr size_t kSmallBlockReserveBytes = size_t{1} << 30;

class HeapLockGuard
{
public:
    HeapLockGuard() { os::PrivateHeapLock(); }
    ~HeapLockGuard() { os::PrivateHeapUnlock(); }
    HeapLockGuard(const HeapLockGuard&) = delete;
    HeapLockGuard& operator=(const HeapLockGuard&) = delete;
};

// Under the heap lock.
void AddAllocatedBytes(uint64_t added, uint64_t removed)
{
    gAllocatedBytes.store(gAllocatedBytes.load(std::memory_order_relaxed) + added - removed, std::memory_order_release);
}

void EnsureMainHeapLocked()
{
    if (gHeapCreated)
        return;
    os::MemoryStatus status;
    const bool ok = os::QueryMemoryStatus(status);
    gBudget.store(ComputeMainHeapBudget(ok, status.totalPhysical, status.totalVirtual), std::memory_order_release);
#ifndef MAIN_HEAP_SANITIZED
    if (os::HugePagesServeRequests())
        gSmallBlocks.Create(kSmallBlockReserveBytes);
#endif
    gHeapCreated = true;
}

// The underlying blocks, under the heap lock: small ones from the arena while it has room, the rest
// from the private heap. A failure injected into the private heap fails the arena's requests too.
void* RawAlloc(size_t size)
{
    if (gSmallBlocks.IsCreated() && size < HugePageArena::kBlockLimit)
    {
        if (os::PrivateHeapTakeInjectedFailure())
            return nullptr;
        if (void* block = gSmallBlocks.Alloc(size))
            return block;
    }
    return os::PrivateHeapAlloc(size);
}

void RawFree(void* start)
{
    if (gSmallBlocks.Owns(start))
        gSmallBlocks.Free(start);
    else
        os::PrivateHeapFree(start);
}

// As realloc: the contents kept from the start up to the smaller size; on failure null, with the old
// block unchanged. A block of the private heap stays there.
void* RawRealloc(void* start, size_t size)
{
    if (!gSmallBlocks.Owns(start))
        return os::PrivateHeapRealloc(start, size);
    if (os::PrivateHeapTakeInjectedFailure())
        return nullptr;
    if (void* moved = gSmallBlocks.Realloc(start, size))
        return moved;
    // Grown to the limit or past it, or the arena is full: the private heap takes it.
    void* moved = os::PrivateHeapAlloc(size);
    if (moved == nullptr)
        return nullptr;
    const size_t held = HugePageArena::BlockSize(start);
    std::memcpy(moved, start, held < size ? held : size);
    gSmallBlocks.Free(start);
    return moved;
}

// Headers are read and written bytewise: a block with alignment below 4 may put its header at an
// address that is not a multiple of 4.
BlockHeader ReadHeader(const void* block)
{
    BlockHeader header;
    std::memcpy(&header, static_cast<const unsigned char*>(block) - sizeof(BlockHeader), sizeof(header));
    return header;
}

void WriteHeader(void* block, const void* start, uint32_t alignment, uint32_t size)
{
    unsigned char* headerAddress = static_cast<unsigned char*>(block) - sizeof(BlockHeader);
    BlockHeader header;
    header.offset = static_cast<int32_t>(static_cast<const unsigned char*>(start) - headerAddress);
    header.alignment = alignment;
    header.size = size;
    header.magic = BlockHeader::kMagic;
    std::memcpy(headerAddress, &header, sizeof(header));
}

bool ValidRequest(size_t size, size_t alignment)
{
    return (alignment & (alignment - 1)) == 0 && alignment <= (size_t{1} << 30) && size <= 0xFFFFFFFFu;
}

// The block starts alignment + 15 bytes in, rounded down to the alignment: at least 16 bytes in,
// leaving room for the header.
unsigned char* AlignedBlock(void* start, size_t alignment)
{
    const uintptr_t raw = reinterpret_cast<uintptr_t>(start) + alignment + 15;
    return reinterpret_cast<unsigned char*>(raw & ~(static_cast<uintptr_t>(alignment) - 1));
}

void* AllocLocked(size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    if (!ValidRequest(size, alignment))
        return nullptr;
    void* start = RawAlloc(size + alignment + 15);
    if (start == nullptr)
        return nullptr;
    unsigned char* block = AlignedBlock(start, alignment);
    WriteHeader(block, start, static_cast<uint32_t>(alignment), static_cast<uint32_t>(size));
    AddAllocatedBytes(size, 0);
    return block;
}

// The heap exists from static initialisation on, whoever allocates first.
struct MainHeapInitializer
{
    MainHeapInitializer() { EnsureMainHeap(); }
} gMainHeapInitializer;

} // namespace

uint64_t ComputeMainHeapBudget(bool queryOk, uint64_t totalPhysical, uint64_t totalVirtual)
{
    if (!queryOk)
        return kGiB;
    const uint64_t memory = totalPhysical < totalVirtual ? totalPhysical : totalVirtual;
    if (memory < 512 * kMiB)
        return kGiB;
    uint64_t budget = memory - 512 * kMiB;
    if (budget < kGiB)
        budget = kGiB;
    if (budget > 12 * kGiB)
        budget = 12 * kGiB;
    return budget;
}

void EnsureMainHeap()
{
    HeapLockGuard lock;
    EnsureMainHeapLocked();
}

void* MainHeap::Alloc(size_t size, size_t alignment)
{
    HeapLockGuard lock;
    EnsureMainHeapLocked();
    return AllocLocked(size, alignment);
}

void* MainHeap::AllocTagged(HeapID /*heap*/, size_t size, size_t alignment)
{
    return Alloc(size, alignment);
}

void MainHeap::Free(void* block)
{
    HeapLockGuard lock;
    EnsureMainHeapLocked();
    if (block == nullptr)
        return;
    const BlockHeader header = ReadHeader(block);
    AddAllocatedBytes(0, header.size);
    RawFree(static_cast<unsigned char*>(block) - sizeof(BlockHeader) + header.offset);
}

void* MainHeap::Realloc(void* block, size_t newSize)
{
    HeapLockGuard lock;
    EnsureMainHeapLocked();
    if (block == nullptr)
        return AllocLocked(newSize, 8);

    const BlockHeader header = ReadHeader(block);
    const size_t alignment = header.alignment == 0 ? 1 : header.alignment;
    if (!ValidRequest(newSize, alignment))
        return nullptr;
    unsigned char* oldStart = static_cast<unsigned char*>(block) - sizeof(BlockHeader) + header.offset;
    const size_t oldDistance = static_cast<size_t>(static_cast<unsigned char*>(block) - oldStart);

    void* newStart = RawRealloc(oldStart, newSize + alignment + 15);
    if (newStart == nullptr)
        return nullptr; // the old block and the running total stay as they were

    unsigned char* newBlock = AlignedBlock(newStart, alignment);
    const size_t newDistance = static_cast<size_t>(newBlock - static_cast<unsigned char*>(newStart));
    if (newDistance != oldDistance)
    {
        // The platform kept the contents at their old distance from the start, but the aligned
        // position in the moved block differs: bring the data to where the new pointer is.
        const size_t kept = header.size < newSize ? header.size : newSize;
        std::memmove(newBlock, static_cast<unsigned char*>(newStart) + oldDistance, kept);
    }
    WriteHeader(newBlock, newStart, header.alignment, static_cast<uint32_t>(newSize));
    AddAllocatedBytes(newSize, header.size);
    return newBlock;
}

uint32_t MainHeap::GetBlockSize(const void* block)
{
    if (block == nullptr)
        return 0;
    return ReadHeader(block).size;
}

// The budget is never 0 once the heap exists, so a budget read tells whether it must be made.
uint64_t MainHeap::GetAllocatedBytes()
{
    if (gBudget.load(std::memory_order_acquire) == 0)
        EnsureMainHeap();
    return gAllocatedBytes.load(std::memory_order_acquire);
}

uint64_t MainHeap::GetHeapSize()
{
    uint64_t budget = gBudget.load(std::memory_order_acquire);
    if (budget == 0)
    {
        EnsureMainHeap();
        budget = gBudget.load(std::memory_order_acquire);
    }
    return budget;
}

void* MainHeapAlloc(size_t size, AllocParams params)
{
    return MainHeap::AllocTagged(params.heap, size, static_cast<size_t>(params.alignment));
}

void* MainHeapAllocTagged(size_t size, HeapID heap)
{
    return MainHeap::AllocTagged(heap, size, 16);
}

void MainHeapFree(void* block)
{
    MainHeap::Free(block);
}

const char* GetHeapName(HeapID heap)
{
    switch (heap)
    {
    case -3: return "Heap GP1Preferred";
    case -2: return "Heap GP2Preferred";
    case -1: return "Heap All";
    case 0: return "Heap GP1";
    case 1: return "Heap GP2";
    case 2: return "Heap Texture";
    case 3: return "Heap Framebuffer";
    case 4: return "Heap RenderBuffers";
    case 5: return "Heap Geometry";
    case 6: return "Heap Shader";
    default: return "Heap Unknown";
    }
}

const char* GetAllocationCategoryName(AllocationCategory category)
{
    static const char* const kNames[] = {
        "eErrorAlloc",  "eLuaAlloc",       "eGraphicsAlloc", "eTextureAlloc",  "eEffectAlloc",
        "eMeshAlloc",   "eContainerAlloc", "ePoolAlloc",     "eStringAlloc",   "eUnknownCachedResource",
        "eAnimation",   "eAudio",          "eChore",         "eSceneAlloc",    "eDlgAlloc",
        "ePropertySet", "eSkeletonAlloc",  "eFontAlloc",     "eLanguageAlloc", "eInputMapperAlloc",
        "eActingAlloc", "eBundleAlloc",    "eMiscAlloc",     "eOverhead",
    };
    const int32_t index = static_cast<int32_t>(category) + 1;
    if (index < 0 || index >= static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0])))
        return "Unknown alloc type";
    return kNames[index];
}

// The program's global allocation operators all go through the general heap. They return null when
// memory is exhausted instead of throwing (the build compiles with -fcheck-new so that new-expressions
// test the result).
void* operator new(std::size_t size)
{
    return MainHeap::Alloc(size, 16);
}

void* operator new[](std::size_t size)
{
    return MainHeap::Alloc(size, 16);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return MainHeap::Alloc(size, 16);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return MainHeap::Alloc(size, 16);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return MainHeap::Alloc(size, static_cast<size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return MainHeap::Alloc(size, static_cast<size_t>(alignment));
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return MainHeap::Alloc(size, static_cast<size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return MainHeap::Alloc(size, static_cast<size_t>(alignment));
}

void operator delete(void* block) noexcept
{
    MainHeap::Free(block);
}

void operator delete[](void* block) noexcept
{
    MainHeap::Free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    MainHeap::Free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    MainHeap::Free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    MainHeap::Free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    MainHeap::Free(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    MainHeap::Free(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    MainHeap::Free(block);
}

void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    MainHeap::Free(block);
}

void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    MainHeap::Free(block);
}

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    MainHeap::Free(block);
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    MainHeap::Free(block);
}
