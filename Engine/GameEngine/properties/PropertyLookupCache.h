#pragma once

// Where recent lookups of a key through a set's parents ended, so that scripts reading the same
// key of the same set frame after frame skip the walk. An entry holds the result of one plain walk
// (the key record, or that there is none), the lookup generation it was made in, and the records
// of the parents the walk went through with the sets they held then. It answers only while the
// generation is unchanged and each of those records still holds the same set, and it stamps the
// records' frame as the walk would have.
//
// A set that a remembered walk went through is marked; a change to a marked set's keys or parents,
// and its destruction, advance the generation (PropertySet::ForgetLookupsThrough), which forgets
// every entry at once. Unmarked sets change freely: no entry depends on them. A record that comes
// to hold another set is caught by the check of the sets. A walk that met a parent without a set
// (which the walk tries to load every time), that went through more records than an entry holds,
// or during which the generation advanced is not remembered.
//
// The table is the main thread's, as the scripts that read it are; the generation may advance on
// any thread.

#include <cstdint>

class HandleObjectInfo;
class PropertySet;

namespace PropertyLookupCache
{
// The most parent records a remembered walk may go through.
constexpr int32_t kMaxRecords = 4;

// The parents a walk went through, in walk order.
struct Path
{
    int32_t mCount = 0;
    bool mRememberable = true;
    struct Hop
    {
        HandleObjectInfo* mpRecord;
        PropertySet* mpSet;
    } mHops[kMaxRecords];

    // The walk asked the record (null for a handle without one) for its set and got `pSet`.
    void Note(HandleObjectInfo* pRecord, PropertySet* pSet)
    {
        if (pRecord == nullptr || pSet == nullptr || mCount == kMaxRecords)
        {
            mRememberable = false;
            return;
        }
        mHops[mCount++] = Hop{pRecord, pSet};
    }
};

// One remembered walk (defined with the table).
struct Entry;

uint64_t GetGeneration();
void AdvanceGeneration();
// How many lookups an entry has answered so far (main thread).
uint64_t GetAnsweredCount();
} // namespace PropertyLookupCache
