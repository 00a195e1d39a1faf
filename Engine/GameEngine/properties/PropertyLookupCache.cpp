#include "properties/PropertyLookupCache.h"

#include <atomic>

#include "core/Assert.h"
#include "core/thread/ThreadContext.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"

// The records and sets follow the key, so that an answer reads two lines of the table at most.
struct alignas(64) PropertyLookupCache::Entry
{
    const PropertySet* mpSet = nullptr;
    uint64_t mCrc = 0;
    // 0 never matches: the generation starts at 1.
    uint64_t mGeneration = 0;
    PropertySet::KeyInfo* mpInfo = nullptr;
    int32_t mCount = 0;
    // Zero like the rest, so that the table below is zero-filled data rather than 32 KB a static
    // constructor writes before main.
    PropertyLookupCache::Path::Hop mHops[PropertyLookupCache::kMaxRecords] = {};
};

namespace
{
using Entry = PropertyLookupCache::Entry;

std::atomic<uint64_t> sGeneration{1};

constexpr size_t kEntries = 256;
constinit Entry sEntries[kEntries];
uint64_t sAnswered = 0;

Entry& EntryFor(const PropertySet* pSet, uint64_t crc)
{
    // Key CRCs are well mixed already; the address is spread by a multiplication.
    const uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pSet));
    return sEntries[((address * 0x9E3779B97F4A7C15ull) >> 56 ^ crc) & (kEntries - 1)];
}

// Whether the entry still answers for the set's key: the generation is the same and each record
// holds the set it held. The records get the frame stamp the walk would give them.
bool Answers(const Entry& entry, const PropertySet* pSet, uint64_t crc, uint64_t generation)
{
    if (entry.mpSet != pSet || entry.mCrc != crc || entry.mGeneration != generation)
        return false;
    // The generation vouches for the parent lists, and so for the handles that keep these
    // records alive.
    const int32_t count = entry.mCount;
    for (int32_t i = 0; i < count; ++i)
    {
        HandleObjectInfo* record = entry.mHops[i].mpRecord;
        if (record->GetObject() != entry.mHops[i].mpSet)
            return false;
        record->TouchFrame();
    }
    return true;
}

// The set the key was found in: the last one the walk went through.
PropertySet* OwnerOf(const Entry& entry, PropertySet* pStart)
{
    if (entry.mpInfo == nullptr)
        return nullptr;
    return entry.mCount == 0 ? pStart : entry.mHops[entry.mCount - 1].mpSet;
}
} // namespace

uint64_t PropertyLookupCache::GetAnsweredCount()
{
    return sAnswered;
}

uint64_t PropertyLookupCache::GetGeneration()
{
    return sGeneration.load(std::memory_order_acquire);
}

void PropertyLookupCache::AdvanceGeneration()
{
    sGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void PropertySet::ForgetRememberedLookups()
{
    mbOnLookupPath = false;
    PropertyLookupCache::AdvanceGeneration();
}

PropertySet::KeyInfo* PropertySet::FindKeyInfoRemembered(Symbol key, PropertySet** ppOwner)
{
    ENGINE_ASSERT(IsMainThread());
    const uint64_t crc = key.GetCRC();
    Entry& entry = EntryFor(this, crc);
    if (!Answers(entry, this, crc, PropertyLookupCache::GetGeneration()))
        return RememberLookup(crc, entry, ppOwner);
    ++sAnswered;
    if (ppOwner != nullptr)
        *ppOwner = OwnerOf(entry, this);
    return entry.mpInfo;
}

PropertySet::KeyInfo* PropertySet::RememberLookup(uint64_t crc, PropertyLookupCache::Entry& entry,
                                                  PropertySet** ppOwner)
{
    const uint64_t generation = PropertyLookupCache::GetGeneration();
    PropertyLookupCache::Path path;
    PropertySet* owner = nullptr;
    KeyInfo* info = FindInHierarchy(crc, &owner, 0, &path);
    if (ppOwner != nullptr)
        *ppOwner = owner;
    // A walk that loaded a set, or changed one it went through, has advanced the generation.
    if (!path.mRememberable || PropertyLookupCache::GetGeneration() != generation)
    {
        entry.mGeneration = 0;
        return info;
    }
    entry.mpSet = this;
    entry.mCrc = crc;
    entry.mGeneration = generation;
    entry.mpInfo = info;
    entry.mCount = path.mCount;
    for (int32_t i = 0; i < path.mCount; ++i)
        entry.mHops[i] = path.mHops[i];
    return info;
}
