#pragma once

#include <cstddef>
#include <cstdint>

// Heap identifier named by every tagged allocation (-3 to 6; see GetHeapName). The general heap
// accepts it and places every block in its own heap whatever the value; sub-heaps record it.
using HeapID = int32_t;

// Owner-recorded allocation category (-1 to 22).
enum AllocationCategory : int32_t
{
    eErrorAlloc = -1,
    eLuaAlloc = 0,
    eGraphicsAlloc = 1,
    eTextureAlloc = 2,
    eEffectAlloc = 3,
    eMeshAlloc = 4,
    eContainerAlloc = 5,
    ePoolAlloc = 6,
    eStringAlloc = 7,
    eUnknownCachedResource = 8,
    eAnimation = 9,
    eAudio = 10,
    eChore = 11,
    eSceneAlloc = 12,
    eDlgAlloc = 13,
    ePropertySet = 14,
    eSkeletonAlloc = 15,
    eFontAlloc = 16,
    eLanguageAlloc = 17,
    eInputMapperAlloc = 18,
    eActingAlloc = 19,
    eBundleAlloc = 20,
    eMiscAlloc = 21,
    eOverhead = 22,
};

// What the parameterised allocation receives: the heap identifier and the alignment.
struct AllocParams
{
    HeapID heap = -1;
    uint64_t alignment = 16;
};

// The 16 bytes immediately before every block of the general heap.
struct BlockHeader
{
    int32_t offset;     // from the header back to the start of the underlying block (zero or negative)
    uint32_t alignment; // as requested
    uint32_t size;      // requested size in bytes
    uint32_t magic;     // kMagic; never tested
    static constexpr uint32_t kMagic = 0x8912FEDCu;
};
static_assert(sizeof(BlockHeader) == 16, "BlockHeader must be 16 bytes");

// The engine's general heap. Every operation may be called from any thread; allocation failures
// give null (no exception, no message). Blocks are smaller than 4 GiB; alignments are powers of two.
class MainHeap
{
public:
    static void* Alloc(size_t size, size_t alignment);
    static void* AllocTagged(HeapID heap, size_t size, size_t alignment);
    // Null is accepted.
    static void Free(void* block);
    // Null block: allocates newSize with alignment 8. On failure gives null and the old block stays
    // valid with its contents; the block keeps its alignment when it moves.
    static void* Realloc(void* block, size_t newSize);
    // The requested size recorded for the block; 0 for null.
    static uint32_t GetBlockSize(const void* block);
    // Bytes currently handed out (sum of requested sizes).
    static uint64_t GetAllocatedBytes();
    // The memory budget computed from the machine's memory when the heap was created.
    static uint64_t GetHeapSize();
};

// Makes the heap (with its arena of small blocks where the kernel offers huge pages) and computes
// the budget unless that has been done.
void EnsureMainHeap();

// The budget rule: 1 GiB when the memory query failed or the smaller of physical memory and address
// space is below 512 MiB; otherwise that figure minus 512 MiB, kept within 1 GiB and 12 GiB.
uint64_t ComputeMainHeapBudget(bool queryOk, uint64_t totalPhysical, uint64_t totalVirtual);

void* MainHeapAlloc(size_t size, AllocParams params);
// Alignment 16.
void* MainHeapAllocTagged(size_t size, HeapID heap);
void MainHeapFree(void* block);

const char* GetHeapName(HeapID heap);
const char* GetAllocationCategoryName(AllocationCategory category);
