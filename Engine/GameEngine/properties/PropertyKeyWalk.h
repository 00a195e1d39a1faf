#pragma once

// A walk over the key records a property set shows through its parents, in ascending key order,
// each key once with the record a lookup through parents answers. Callers that read every key of a
// set each frame use it instead of gathering the key names and looking each one up again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "properties/PropertySet.h"

namespace PropertyKeyWalk
{
// Where the walk stands in one set's key index.
struct Cursor
{
    const PropertySet::KeyEntry* mpNext;
    const PropertySet::KeyEntry* mpEnd;
};

// The cursors of the sets that have keys, in lookup order. Room for 16 inline; more go to the heap.
class Cursors
{
public:
    Cursors() = default;
    Cursors(const Cursors&) = delete;
    Cursors& operator=(const Cursors&) = delete;

    Cursor* Data() { return mpCursors; }
    size_t Count() const { return mCount; }
    void Add(const Cursor& cursor);

private:
    static constexpr size_t kInline = 16;
    Cursor mInline[kInline];
    std::vector<Cursor> mHeap;
    Cursor* mpCursors = mInline;
    size_t mCount = 0;
};

// The cursors of the set (and, with includeParents, of its parents: each set once, in the order a
// lookup through parents first reaches it, depth first, within the parent depth limit), each index
// sorted first.
void Collect(PropertySet& set, bool includeParents, Cursors& cursors);
} // namespace PropertyKeyWalk

// Calls visit(PropertySet::KeyInfo&) once for every key of the set (and, with includeParents, of its
// parents), in ascending key order, with the set's own record, else that of the first parent holding
// the key in lookup order. The key indexes are read as they stand: the visit must neither add nor
// remove keys of the sets walked. Allocates nothing unless the hierarchy holds more than 16 sets.
template <class Visit>
void ForEachKeyInfo(PropertySet& set, bool includeParents, Visit&& visit)
{
    PropertyKeyWalk::Cursors walk;
    PropertyKeyWalk::Collect(set, includeParents, walk);
    PropertyKeyWalk::Cursor* cursors = walk.Data();
    size_t count = walk.Count();
    // A merge of the sorted indexes: the least CRC of all, answered by the first set in lookup order
    // that holds it, then past that CRC in every set. A set that runs out leaves without changing
    // the order of the others; the last one left is walked on its own.
    while (count > 1)
    {
        size_t first = 0;
        uint64_t crc = cursors[0].mpNext->mCrc;
        for (size_t i = 1; i < count; ++i)
        {
            if (cursors[i].mpNext->mCrc < crc)
            {
                first = i;
                crc = cursors[i].mpNext->mCrc;
            }
        }
        visit(*cursors[first].mpNext->mpInfo);
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i)
        {
            if (cursors[i].mpNext->mCrc == crc && ++cursors[i].mpNext == cursors[i].mpEnd)
                continue;
            if (kept != i)
                cursors[kept] = cursors[i];
            ++kept;
        }
        count = kept;
    }
    if (count == 1)
        for (const PropertySet::KeyEntry* entry = cursors[0].mpNext; entry != cursors[0].mpEnd; ++entry)
            visit(*entry->mpInfo);
}
