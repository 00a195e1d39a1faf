#include "core/memory/RegionGrowthEdge.h"

#include "os/PagePopulate.h"

void RegionGrowthEdge::MoveAhead(const char* blockEnd)
{
    // The region is the allocator's own writable memory.
    char* from = blockEnd > mResidentTop ? const_cast<char*>(blockEnd) : mResidentTop;
    const size_t room = static_cast<size_t>(mEnd - from);
    char* to = from + (room < kWindowBytes ? room : kWindowBytes);
    // A refusal (a kernel without the call) leaves the pages to fault in as they are reached.
    if (to > from && os::PopulatePagesForWrite(from, static_cast<size_t>(to - from)))
        mResidentTop = to;
}
