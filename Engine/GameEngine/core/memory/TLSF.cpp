#include "core/memory/TLSF.h"

#include "core/Assert.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kAlignSizeLog2 = 3;
constexpr size_t kAlignSize = size_t(1) << kAlignSizeLog2;

constexpr int kSlIndexCountLog2 = 5;
constexpr int kSlIndexCount = 1 << kSlIndexCountLog2;
constexpr int kFlIndexMax = 32;
constexpr int kFlIndexShift = kSlIndexCountLog2 + kAlignSizeLog2;
constexpr int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
constexpr size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

static_assert(kFlIndexCount == 25, "25 first-level classes");
static_assert(kSmallBlockSize == 256, "sizes below 256 bytes share the first class");

// Size word flags.
constexpr size_t kBlockFreeBit = size_t(1) << 0;
constexpr size_t kBlockPrevFreeBit = size_t(1) << 1;

// A block record. The previous-physical pointer is valid only while that previous block is free
// (it overlaps the previous block's last bytes otherwise); the free links exist only while this
// block is free (they overlap the user's bytes otherwise).
struct TlsfBlockHeader
{
    TlsfBlockHeader* prevPhys;
    size_t size;
    TlsfBlockHeader* nextFree;
    TlsfBlockHeader* prevFree;
};

// Only the size word is paid by a used block; the user pointer follows it.
constexpr size_t kBlockHeaderOverhead = sizeof(size_t);
constexpr size_t kBlockStartOffset = offsetof(TlsfBlockHeader, size) + sizeof(size_t);
constexpr size_t kBlockSizeMin = sizeof(TlsfBlockHeader) - sizeof(TlsfBlockHeader*);
constexpr size_t kBlockSizeMax = size_t(1) << kFlIndexMax;
// A remainder split off a block must hold a whole free record.
constexpr size_t kMinSplitRemainder = sizeof(TlsfBlockHeader);
constexpr size_t kPoolOverhead = 2 * kBlockHeaderOverhead;

static_assert(kBlockStartOffset == 16, "user pointer 16 bytes after the record");
static_assert(kBlockSizeMin == 24, "smallest block");

struct Control
{
    TlsfBlockHeader blockNull;
    unsigned int flBitmap;
    unsigned int slBitmap[kFlIndexCount];
    TlsfBlockHeader* blocks[kFlIndexCount][kSlIndexCount];
};

static_assert(sizeof(Control) == 6536, "control structure size");

int FindFirstSet(unsigned int word)
{
    return __builtin_ctz(word);
}
int FindLastSet(size_t word)
{
    return 63 - __builtin_clzll(static_cast<unsigned long long>(word));
}

char* Bytes(void* p)
{
    return static_cast<char*>(p);
}

size_t BlockSize(const TlsfBlockHeader* block)
{
    return block->size & ~(kBlockFreeBit | kBlockPrevFreeBit);
}
void BlockSetSize(TlsfBlockHeader* block, size_t size)
{
    block->size = size | (block->size & (kBlockFreeBit | kBlockPrevFreeBit));
}
bool BlockIsLast(const TlsfBlockHeader* block)
{
    return BlockSize(block) == 0;
}
bool BlockIsFree(const TlsfBlockHeader* block)
{
    return (block->size & kBlockFreeBit) != 0;
}
void BlockSetFree(TlsfBlockHeader* block)
{
    block->size |= kBlockFreeBit;
}
void BlockSetUsed(TlsfBlockHeader* block)
{
    block->size &= ~kBlockFreeBit;
}
bool BlockIsPrevFree(const TlsfBlockHeader* block)
{
    return (block->size & kBlockPrevFreeBit) != 0;
}
void BlockSetPrevFree(TlsfBlockHeader* block)
{
    block->size |= kBlockPrevFreeBit;
}
void BlockSetPrevUsed(TlsfBlockHeader* block)
{
    block->size &= ~kBlockPrevFreeBit;
}

TlsfBlockHeader* BlockFromPtr(const void* ptr)
{
    return reinterpret_cast<TlsfBlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) - kBlockStartOffset);
}
void* BlockToPtr(TlsfBlockHeader* block)
{
    return Bytes(block) + kBlockStartOffset;
}
TlsfBlockHeader* OffsetToBlock(void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<TlsfBlockHeader*>(Bytes(ptr) + offset);
}

TlsfBlockHeader* BlockNext(TlsfBlockHeader* block)
{
    return OffsetToBlock(BlockToPtr(block), static_cast<ptrdiff_t>(BlockSize(block) - kBlockHeaderOverhead));
}
TlsfBlockHeader* BlockLinkNext(TlsfBlockHeader* block)
{
    TlsfBlockHeader* next = BlockNext(block);
    next->prevPhys = block;
    return next;
}
void BlockMarkAsFree(TlsfBlockHeader* block)
{
    TlsfBlockHeader* next = BlockLinkNext(block);
    BlockSetPrevFree(next);
    BlockSetFree(block);
}
void BlockMarkAsUsed(TlsfBlockHeader* block)
{
    TlsfBlockHeader* next = BlockNext(block);
    BlockSetPrevUsed(next);
    BlockSetUsed(block);
}

size_t AlignUp(size_t x, size_t align)
{
    return (x + (align - 1)) & ~(align - 1);
}
size_t AlignDown(size_t x, size_t align)
{
    return x - (x & (align - 1));
}
void* AlignPtr(void* ptr, size_t align)
{
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(ptr) + (align - 1)) & ~(uintptr_t(align) - 1);
    return reinterpret_cast<void*>(aligned);
}

// The size a request really takes: aligned, at least the smallest block; 0 when it cannot be served.
size_t AdjustRequestSize(size_t size, size_t align)
{
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    const size_t aligned = AlignUp(size, align);
    if (aligned >= kBlockSizeMax)
        return 0;
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

void MappingInsert(size_t size, int* fli, int* sli)
{
    int fl;
    int sl;
    if (size < kSmallBlockSize)
    {
        fl = 0;
        sl = static_cast<int>(size) / static_cast<int>(kSmallBlockSize / kSlIndexCount);
    }
    else
    {
        fl = FindLastSet(size);
        sl = static_cast<int>(size >> (fl - kSlIndexCountLog2)) ^ (1 << kSlIndexCountLog2);
        fl -= (kFlIndexShift - 1);
    }
    *fli = fl;
    *sli = sl;
}

// Rounds the request up to the start of the next list so that any block of the list found fits.
void MappingSearch(size_t size, int* fli, int* sli)
{
    if (size >= kSmallBlockSize)
    {
        const size_t round = (size_t(1) << (FindLastSet(size) - kSlIndexCountLog2)) - 1;
        size += round;
    }
    MappingInsert(size, fli, sli);
}

TlsfBlockHeader* SearchSuitableBlock(Control* control, int* fli, int* sli)
{
    int fl = *fli;
    int sl = *sli;
    unsigned int slMap = control->slBitmap[fl] & (~0u << sl);
    if (!slMap)
    {
        const unsigned int flMap = (fl + 1 < 32) ? (control->flBitmap & (~0u << (fl + 1))) : 0u;
        if (!flMap)
            return nullptr;
        fl = FindFirstSet(flMap);
        *fli = fl;
        slMap = control->slBitmap[fl];
    }
    sl = FindFirstSet(slMap);
    *sli = sl;
    return control->blocks[fl][sl];
}

void RemoveFreeBlock(Control* control, TlsfBlockHeader* block, int fl, int sl)
{
    TlsfBlockHeader* prev = block->prevFree;
    TlsfBlockHeader* next = block->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == block)
    {
        control->blocks[fl][sl] = next;
        if (next == &control->blockNull)
        {
            control->slBitmap[fl] &= ~(1u << sl);
            if (!control->slBitmap[fl])
                control->flBitmap &= ~(1u << fl);
        }
    }
}

void InsertFreeBlock(Control* control, TlsfBlockHeader* block, int fl, int sl)
{
    TlsfBlockHeader* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->blockNull;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->flBitmap |= (1u << fl);
    control->slBitmap[fl] |= (1u << sl);
}

void BlockRemove(Control* control, TlsfBlockHeader* block)
{
    int fl;
    int sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void BlockInsert(Control* control, TlsfBlockHeader* block)
{
    int fl;
    int sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    InsertFreeBlock(control, block, fl, sl);
}

bool BlockCanSplit(const TlsfBlockHeader* block, size_t size)
{
    return BlockSize(block) >= kMinSplitRemainder + size;
}

// Splits *block* after *size* bytes and returns the (free) remainder.
TlsfBlockHeader* BlockSplit(TlsfBlockHeader* block, size_t size)
{
    TlsfBlockHeader* remaining = OffsetToBlock(BlockToPtr(block), static_cast<ptrdiff_t>(size - kBlockHeaderOverhead));
    const size_t remainSize = BlockSize(block) - (size + kBlockHeaderOverhead);
    remaining->size = 0;
    BlockSetSize(remaining, remainSize);
    BlockSetSize(block, size);
    BlockMarkAsFree(remaining);
    return remaining;
}

TlsfBlockHeader* BlockAbsorb(TlsfBlockHeader* prev, TlsfBlockHeader* block)
{
    prev->size += BlockSize(block) + kBlockHeaderOverhead;
    BlockLinkNext(prev);
    return prev;
}

TlsfBlockHeader* BlockMergePrev(Control* control, TlsfBlockHeader* block)
{
    if (BlockIsPrevFree(block))
    {
        TlsfBlockHeader* prev = block->prevPhys;
        BlockRemove(control, prev);
        block = BlockAbsorb(prev, block);
    }
    return block;
}

TlsfBlockHeader* BlockMergeNext(Control* control, TlsfBlockHeader* block)
{
    TlsfBlockHeader* next = BlockNext(block);
    if (BlockIsFree(next))
    {
        BlockRemove(control, next);
        block = BlockAbsorb(block, next);
    }
    return block;
}

void BlockTrimFree(Control* control, TlsfBlockHeader* block, size_t size)
{
    if (BlockCanSplit(block, size))
    {
        TlsfBlockHeader* remaining = BlockSplit(block, size);
        BlockLinkNext(block);
        BlockSetPrevFree(remaining);
        BlockInsert(control, remaining);
    }
}

void BlockTrimUsed(Control* control, TlsfBlockHeader* block, size_t size)
{
    if (BlockCanSplit(block, size))
    {
        TlsfBlockHeader* remaining = BlockSplit(block, size);
        BlockSetPrevUsed(remaining);
        remaining = BlockMergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

TlsfBlockHeader* BlockTrimFreeLeading(Control* control, TlsfBlockHeader* block, size_t size)
{
    TlsfBlockHeader* remaining = block;
    if (BlockCanSplit(block, size))
    {
        remaining = BlockSplit(block, size - kBlockHeaderOverhead);
        BlockSetPrevFree(remaining);
        BlockLinkNext(block);
        BlockInsert(control, block);
    }
    return remaining;
}

TlsfBlockHeader* BlockLocateFree(Control* control, size_t size)
{
    if (!size)
        return nullptr;
    int fl = 0;
    int sl = 0;
    MappingSearch(size, &fl, &sl);
    // Rounding a request just below the largest size up can step past the last class.
    if (fl >= kFlIndexCount)
        return nullptr;
    TlsfBlockHeader* block = SearchSuitableBlock(control, &fl, &sl);
    if (block == nullptr || block == &control->blockNull)
        return nullptr;
    RemoveFreeBlock(control, block, fl, sl);
    return block;
}

void* BlockPrepareUsed(Control* control, TlsfBlockHeader* block, size_t size)
{
    if (!block)
        return nullptr;
    BlockTrimFree(control, block, size);
    BlockMarkAsUsed(block);
    return BlockToPtr(block);
}

bool IsAligned(const void* p, size_t align)
{
    return (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0;
}

void DefaultWalker(void* ptr, size_t size, int used, void*)
{
    std::printf("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", static_cast<unsigned int>(size),
                static_cast<void*>(BlockFromPtr(ptr)));
}

struct PoolCheck
{
    int prevFree = 0;
    int status = 0;
};

void CheckWalker(void* ptr, size_t size, int used, void* user)
{
    PoolCheck* check = static_cast<PoolCheck*>(user);
    const TlsfBlockHeader* block = BlockFromPtr(ptr);
    if (BlockIsPrevFree(block) != (check->prevFree != 0))
        --check->status;
    if ((!BlockIsFree(block)) != (used != 0))
        --check->status;
    if (size != BlockSize(block))
        --check->status;
    check->prevFree = used ? 0 : 1;
}
} // namespace

size_t tlsf_size()
{
    return sizeof(Control);
}
size_t tlsf_align_size()
{
    return kAlignSize;
}
size_t tlsf_block_size_min()
{
    return kBlockSizeMin;
}
size_t tlsf_block_size_max()
{
    return kBlockSizeMax;
}
size_t tlsf_pool_overhead()
{
    return kPoolOverhead;
}
size_t tlsf_alloc_overhead()
{
    return kBlockHeaderOverhead;
}

tlsf_t tlsf_create(void* memory)
{
    if (memory == nullptr || !IsAligned(memory, kAlignSize))
    {
        std::printf("tlsf_create: Memory must be aligned to %u bytes.\n", static_cast<unsigned int>(kAlignSize));
        return nullptr;
    }
    Control* control = static_cast<Control*>(memory);
    control->blockNull.prevPhys = nullptr;
    control->blockNull.size = 0;
    control->blockNull.nextFree = &control->blockNull;
    control->blockNull.prevFree = &control->blockNull;
    control->flBitmap = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        control->slBitmap[i] = 0;
        for (int j = 0; j < kSlIndexCount; ++j)
            control->blocks[i][j] = &control->blockNull;
    }
    return control;
}

tlsf_t tlsf_create_with_pool(void* memory, size_t bytes)
{
    if (bytes < tlsf_size())
        return nullptr;
    tlsf_t tlsf = tlsf_create(memory);
    if (!tlsf)
        return nullptr;
    if (!tlsf_add_pool(tlsf, Bytes(memory) + tlsf_size(), bytes - tlsf_size()))
        return nullptr;
    return tlsf;
}

pool_t tlsf_get_pool(tlsf_t tlsf)
{
    return tlsf ? Bytes(tlsf) + tlsf_size() : nullptr;
}

pool_t tlsf_add_pool(tlsf_t tlsf, void* memory, size_t bytes)
{
    if (tlsf == nullptr)
        return nullptr;
    if (memory == nullptr || !IsAligned(memory, kAlignSize))
    {
        std::printf("tlsf_add_pool: Memory must be aligned by %u bytes.\n", static_cast<unsigned int>(kAlignSize));
        return nullptr;
    }
    const size_t poolBytes = bytes < kPoolOverhead ? 0 : AlignDown(bytes - kPoolOverhead, kAlignSize);
    if (poolBytes < kBlockSizeMin || poolBytes > kBlockSizeMax)
    {
        std::printf("tlsf_add_pool: Memory size must be between 0x%x and 0x%x00 bytes.\n",
                    static_cast<unsigned int>(kPoolOverhead + kBlockSizeMin),
                    static_cast<unsigned int>(kBlockSizeMax / 256));
        return nullptr;
    }
    Control* control = static_cast<Control*>(tlsf);

    // The first block's record starts one word before the pool: its previous-physical pointer is
    // never read because the previous block counts as used.
    TlsfBlockHeader* block = OffsetToBlock(memory, -static_cast<ptrdiff_t>(kBlockHeaderOverhead));
    block->size = 0;
    BlockSetSize(block, poolBytes);
    BlockSetFree(block);
    BlockSetPrevUsed(block);
    BlockInsert(control, block);

    // Zero-size sentinel closing the pool.
    TlsfBlockHeader* next = BlockLinkNext(block);
    next->size = 0;
    BlockSetUsed(next);
    BlockSetPrevFree(next);
    return memory;
}

void* tlsf_malloc(tlsf_t tlsf, size_t bytes)
{
    if (!tlsf)
        return nullptr;
    Control* control = static_cast<Control*>(tlsf);
    const size_t adjust = AdjustRequestSize(bytes, kAlignSize);
    TlsfBlockHeader* block = BlockLocateFree(control, adjust);
    return BlockPrepareUsed(control, block, adjust);
}

void* tlsf_memalign(tlsf_t tlsf, size_t alignment, size_t bytes)
{
    if (!tlsf || alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment >= kBlockSizeMax)
        return nullptr;
    Control* control = static_cast<Control*>(tlsf);
    const size_t adjust = AdjustRequestSize(bytes, kAlignSize);
    if (!adjust)
        return nullptr;

    // A leading gap must be large enough to become a free block of its own.
    const size_t gapMinimum = sizeof(TlsfBlockHeader);
    const size_t sizeWithGap = AdjustRequestSize(adjust + alignment + gapMinimum, alignment);
    const size_t alignedSize = (alignment <= kAlignSize) ? adjust : sizeWithGap;
    if (!alignedSize)
        return nullptr;

    TlsfBlockHeader* block = BlockLocateFree(control, alignedSize);
    if (block)
    {
        void* ptr = BlockToPtr(block);
        void* aligned = AlignPtr(ptr, alignment);
        size_t gap = static_cast<size_t>(Bytes(aligned) - Bytes(ptr));
        if (gap && gap < gapMinimum)
        {
            const size_t gapRemain = gapMinimum - gap;
            const size_t offset = gapRemain > alignment ? gapRemain : alignment;
            aligned = AlignPtr(Bytes(aligned) + offset, alignment);
            gap = static_cast<size_t>(Bytes(aligned) - Bytes(ptr));
        }
        ENGINE_ASSERT(gap == 0 || gap >= gapMinimum);
        if (gap)
            block = BlockTrimFreeLeading(control, block, gap);
    }
    return BlockPrepareUsed(control, block, adjust);
}

void tlsf_free(tlsf_t tlsf, void* block)
{
    if (!tlsf || !block)
        return;
    Control* control = static_cast<Control*>(tlsf);
    TlsfBlockHeader* header = BlockFromPtr(block);
    BlockMarkAsFree(header);
    header = BlockMergePrev(control, header);
    header = BlockMergeNext(control, header);
    BlockInsert(control, header);
}

void* tlsf_realloc(tlsf_t tlsf, void* block, size_t bytes)
{
    if (!tlsf)
        return nullptr;
    if (block && bytes == 0)
    {
        tlsf_free(tlsf, block);
        return nullptr;
    }
    if (!block)
        return tlsf_malloc(tlsf, bytes);

    Control* control = static_cast<Control*>(tlsf);
    TlsfBlockHeader* header = BlockFromPtr(block);
    TlsfBlockHeader* next = BlockNext(header);
    const size_t curSize = BlockSize(header);
    const size_t combined = curSize + BlockSize(next) + kBlockHeaderOverhead;
    const size_t adjust = AdjustRequestSize(bytes, kAlignSize);
    if (!adjust)
        return nullptr;

    if (adjust > curSize && (!BlockIsFree(next) || adjust > combined))
    {
        void* moved = tlsf_malloc(tlsf, bytes);
        if (moved)
        {
            std::memcpy(moved, block, curSize < bytes ? curSize : bytes);
            tlsf_free(tlsf, block);
        }
        return moved;
    }

    if (adjust > curSize)
    {
        BlockMergeNext(control, header);
        BlockMarkAsUsed(header);
    }
    BlockTrimUsed(control, header, adjust);
    return block;
}

size_t tlsf_block_size(void* block)
{
    return block ? BlockSize(BlockFromPtr(block)) : 0;
}

void tlsf_walk_pool(pool_t pool, tlsf_walker walker, void* user)
{
    if (!pool)
        return;
    tlsf_walker visit = walker ? walker : DefaultWalker;
    TlsfBlockHeader* block = OffsetToBlock(pool, -static_cast<ptrdiff_t>(kBlockHeaderOverhead));
    while (block && !BlockIsLast(block))
    {
        visit(BlockToPtr(block), BlockSize(block), !BlockIsFree(block), user);
        block = BlockNext(block);
    }
}

int tlsf_check(tlsf_t tlsf)
{
    if (!tlsf)
        return -1;
    Control* control = static_cast<Control*>(tlsf);
    int status = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        for (int j = 0; j < kSlIndexCount; ++j)
        {
            const unsigned int flMap = control->flBitmap & (1u << i);
            const unsigned int slList = control->slBitmap[i];
            const unsigned int slMap = slList & (1u << j);
            const TlsfBlockHeader* block = control->blocks[i][j];

            if (!flMap && slMap)
                --status; // second-level bit set without its first-level bit
            if (!slMap)
            {
                if (block != &control->blockNull)
                    --status; // list without its bit
                continue;
            }
            if (!slList)
                --status;
            if (block == &control->blockNull)
                --status; // bit without a list
            while (block != &control->blockNull)
            {
                if (!BlockIsFree(block))
                    --status;
                if (BlockIsPrevFree(block))
                    --status; // free neighbours should have merged
                TlsfBlockHeader* next = BlockNext(const_cast<TlsfBlockHeader*>(block));
                if (BlockIsFree(next))
                    --status;
                if (!BlockIsPrevFree(next))
                    --status;
                if (BlockSize(block) < kBlockSizeMin)
                    --status;
                int fli;
                int sli;
                MappingInsert(BlockSize(block), &fli, &sli);
                if (fli != i || sli != j)
                    --status;
                block = block->nextFree;
            }
        }
    }
    return -status;
}

int tlsf_check_pool(pool_t pool)
{
    PoolCheck check;
    tlsf_walk_pool(pool, CheckWalker, &check);
    return -check.status;
}
