#pragma once

#include <cstddef>

// The edge up to which an allocator's fresh region has been made resident ahead of its carving.
//
// An allocator over a region of fresh memory carves its blocks from the low end upwards while the
// region is young, each split writing the next free block's record just past the block it hands
// out: every new page it reaches costs a fault trap of its own, which costs far more than making a
// few pages resident in one call ahead of it. After each block the allocator hands out, the edge
// makes a small window past the block's end resident when the block reaches near the edge. Blocks
// inside what is resident already (reused ones), and blocks outside the region, cost a compare.
class RegionGrowthEdge
{
public:
    // The window made resident ahead of the highest block carved so far.
    static constexpr size_t kWindowBytes = 16 * 1024;

    // The region whose pages are fresh: nothing of it is taken for resident yet.
    void Reset(char* begin, char* end)
    {
        mBegin = begin;
        mEnd = end;
        mResidentTop = begin;
    }

    // The region grew at its end: the added pages are fresh too.
    void ExtendTo(char* end)
    {
        if (end > mEnd)
            mEnd = end;
    }

    // After a block of `bytes` at `block` was handed out.
    void AfterCarve(const void* block, size_t bytes)
    {
        const char* blockEnd = static_cast<const char*>(block) + bytes;
        if (blockEnd + kWindowBytes / 2 > mResidentTop && blockEnd > mBegin && blockEnd <= mEnd)
            MoveAhead(blockEnd);
    }

    // Resident up to here (for tests and figures).
    const char* ResidentTop() const { return mResidentTop; }

private:
    void MoveAhead(const char* blockEnd);

    char* mBegin = nullptr;
    char* mEnd = nullptr;
    char* mResidentTop = nullptr;
};
