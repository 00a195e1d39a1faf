#include "sound/MessageHandlerTable.h"

#include <algorithm>

void MessageHandlerTable::Register(void* owner, const MessageHandlerRow* rows, size_t count)
{
    mpOwner = owner;
    mRows.reserve(mRows.size() + count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t id = Symbol(rows[i].name).GetCRC();
        auto at = std::lower_bound(mRows.begin(), mRows.end(), id,
                                   [](const Entry& entry, uint64_t key) { return entry.id < key; });
        if (at != mRows.end() && at->id == id)
            continue;
        mRows.insert(at, Entry{id, rows[i].handler});
    }
}
