#include "resources/HandleObjectInfoTable.h"

#include "address/ResourceConcreteLocation.h"

#include "address/ResourceAddress.h"
#include "core/Assert.h"
#include "core/memory/StdAllocator.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "os/CriticalSection.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheCandidateVisit.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace
{
// How many entries ahead of its visit a walk asks for a record's memory.
constexpr size_t kTableWalkFetchAhead = 8;

struct ShardEntry
{
    uint64_t mCrc;
    HandleObjectInfo* mpRecord;
};

std::atomic<HandleObjectInfoTable*> gTable{nullptr};

// Enters on construction, leaves on destruction.
class ShardGuard
{
public:
    explicit ShardGuard(CriticalSection& lock) : mLock(lock) { mLock.Enter(); }
    ~ShardGuard() { mLock.Leave(); }
    ShardGuard(const ShardGuard&) = delete;
    ShardGuard& operator=(const ShardGuard&) = delete;

private:
    CriticalSection& mLock;
};

HandleObjectInfo* EmptyRecord()
{
    return HandleObjectInfo::GetSharedEmptyRecord();
}
} // namespace

struct HandleObjectInfoShard
{
    // Erasing a record that is still in the unordered tail searches the tail from its end (the
    // newest records go first most often) while it is this short; a longer tail is merged first.
    static constexpr size_t kTailSearchLimit = 32;

    CriticalSection mLock;
    // Every listed record: mEntries[0, mSorted) ordered by name CRC, equal names in insertion
    // order; after it the records listed since, in insertion order. Listing appends, so that many
    // records listed in a row (a scene's agents and their sets) cost no shifting of the ordered
    // part; whatever needs the order (walks, cursors, the record after another) merges the tail in
    // first (Settle), which keeps the order a sorted insert would have given. Outside walks only:
    // while a walk of the shard runs, the tail is empty and a record is inserted in its place.
    // An erased record leaves a hole (its CRC kept, the record null) rather than moving the rest of
    // the array, so that letting go of many records costs no more than listing them; the holes are
    // squeezed out once they are half the array, never while a walk of the shard runs.
    std::vector<ShardEntry, StdAllocator<ShardEntry>> mEntries;
    size_t mSorted = 0;
    size_t mHoles = 0;
    int32_t mWalks = 0;
    // The same records in an open-addressing index by name CRC (linear probing, at most half
    // full, erasure by backward shift): lookups touch one slot run and the record. Records of one
    // name keep their insertion order along the probe run, as in mEntries.
    std::vector<ShardEntry, StdAllocator<ShardEntry>> mIndex;
    size_t mIndexMask = 0;

    size_t Home(uint64_t crc) const { return static_cast<size_t>(crc >> 3) & mIndexMask; }

    // Both search the ordered part only.
    size_t LowerBound(uint64_t crc) const
    {
        const auto sortedEnd = mEntries.begin() + static_cast<ptrdiff_t>(mSorted);
        return static_cast<size_t>(std::lower_bound(mEntries.begin(), sortedEnd, crc,
                                                    [](const ShardEntry& e, uint64_t key) { return e.mCrc < key; }) -
                                   mEntries.begin());
    }
    size_t UpperBound(uint64_t crc) const
    {
        const auto sortedEnd = mEntries.begin() + static_cast<ptrdiff_t>(mSorted);
        return static_cast<size_t>(std::upper_bound(mEntries.begin(), sortedEnd, crc,
                                                    [](uint64_t key, const ShardEntry& e) { return key < e.mCrc; }) -
                                   mEntries.begin());
    }
    size_t LiveCount() const { return mEntries.size() - mHoles; }
    size_t TailSize() const { return mEntries.size() - mSorted; }

    // Merges the tail into the ordered part. The test is inline: every walk asks once per shard,
    // and the tail is empty most of the time.
    void Settle()
    {
        if (mSorted != mEntries.size())
            MergeTail();
    }
    // Both library algorithms keep equal keys in their order (the ordered part before the tail) and
    // fall back to slower in-place work rather than fail when they get no buffer.
    [[gnu::noinline]] void MergeTail()
    {
        ENGINE_ASSERT(mWalks == 0);
        const auto byCrc = [](const ShardEntry& a, const ShardEntry& b) { return a.mCrc < b.mCrc; };
        const auto sortedEnd = mEntries.begin() + static_cast<ptrdiff_t>(mSorted);
        std::stable_sort(sortedEnd, mEntries.end(), byCrc);
        std::inplace_merge(mEntries.begin(), sortedEnd, mEntries.end(), byCrc);
        mSorted = mEntries.size();
    }

    // Index of the record, or the entry count when it is not listed here.
    size_t IndexOf(const HandleObjectInfo* pRecord)
    {
        if (TailSize() > kTailSearchLimit)
            Settle();
        const uint64_t crc = pRecord->GetName().GetCRC();
        for (size_t i = LowerBound(crc); i < mSorted && mEntries[i].mCrc == crc; ++i)
            if (mEntries[i].mpRecord == pRecord)
                return i;
        for (size_t i = mEntries.size(); i > mSorted; --i)
            if (mEntries[i - 1].mpRecord == pRecord)
                return i - 1;
        return mEntries.size();
    }

    // Calls visit(record) for the records of one name in insertion order until it answers true;
    // answers that record or null.
    template <class Visit>
    HandleObjectInfo* FindFirst(uint64_t crc, Visit visit) const
    {
        if (mIndex.empty())
            return nullptr;
        for (size_t i = Home(crc);; i = (i + 1) & mIndexMask)
        {
            const ShardEntry& slot = mIndex[i];
            if (slot.mpRecord == nullptr)
                return nullptr;
            if (slot.mCrc == crc && (slot.mpRecord->mFlags & HandleObjectInfo::eFlag_InTable) != 0 &&
                visit(slot.mpRecord))
                return slot.mpRecord;
        }
    }

    void PlaceInIndex(const ShardEntry& entry)
    {
        size_t i = Home(entry.mCrc);
        while (mIndex[i].mpRecord != nullptr)
            i = (i + 1) & mIndexMask;
        mIndex[i] = entry;
    }

    // Rebuilt from mEntries (which keeps equal names in insertion order).
    bool RebuildIndex(size_t slots)
    {
        try
        {
            std::vector<ShardEntry, StdAllocator<ShardEntry>> fresh(slots, ShardEntry{0, nullptr});
            mIndex.swap(fresh);
        }
        catch (const std::exception&)
        {
            return false;
        }
        mIndexMask = slots - 1;
        for (const ShardEntry& entry : mEntries)
            if (entry.mpRecord != nullptr)
                PlaceInIndex(entry);
        return true;
    }

    void EraseFromIndex(const HandleObjectInfo* pRecord, uint64_t crc)
    {
        if (mIndex.empty())
            return;
        size_t i = Home(crc);
        while (mIndex[i].mpRecord != pRecord)
        {
            if (mIndex[i].mpRecord == nullptr)
                return;
            i = (i + 1) & mIndexMask;
        }
        // Backward shift: pull later members of the probe run into the hole when their home
        // allows it, so no lookup ever stops early at a hole.
        size_t j = i;
        for (;;)
        {
            j = (j + 1) & mIndexMask;
            if (mIndex[j].mpRecord == nullptr)
                break;
            const size_t home = Home(mIndex[j].mCrc);
            const bool movable = (j > i) ? (home <= i || home > j) : (home <= i && home > j);
            if (movable)
            {
                mIndex[i] = mIndex[j];
                i = j;
            }
        }
        mIndex[i] = ShardEntry{0, nullptr};
    }

    // After every record with an equal key. False when storage could not grow.
    bool Insert(HandleObjectInfo* pRecord)
    {
        if (mWalks != 0)
            return InsertOrdered(pRecord);
        const uint64_t crc = pRecord->GetName().GetCRC();
        try
        {
            mEntries.push_back(ShardEntry{crc, pRecord});
        }
        catch (const std::exception&)
        {
            return false;
        }
        if (!AddToIndex(ShardEntry{crc, pRecord}))
        {
            mEntries.pop_back();
            return false;
        }
        return true;
    }

    // The new entry goes into the index, which grows when it would be more than half full; false
    // (the old index untouched) when it cannot grow.
    bool AddToIndex(const ShardEntry& entry)
    {
        if (LiveCount() * 2 > mIndex.size())
            return RebuildIndex(mIndex.empty() ? 64 : mIndex.size() * 2);
        PlaceInIndex(entry);
        return true;
    }

    // In its place in the ordered part, for inserts while a walk runs (which keeps the tail empty).
    bool InsertOrdered(HandleObjectInfo* pRecord)
    {
        ENGINE_ASSERT(TailSize() == 0);
        const uint64_t crc = pRecord->GetName().GetCRC();
        size_t at = UpperBound(crc);
        // A hole right before or at the place takes the record without moving the array: every
        // entry before it has a key no greater, every entry after it a key greater.
        bool filledHole = false;
        if (at > 0 && mEntries[at - 1].mpRecord == nullptr)
        {
            --at;
            filledHole = true;
        }
        else if (at < mEntries.size() && mEntries[at].mpRecord == nullptr)
        {
            filledHole = true;
        }
        const ShardEntry hole = filledHole ? mEntries[at] : ShardEntry{0, nullptr};
        if (filledHole)
        {
            mEntries[at] = ShardEntry{crc, pRecord};
            --mHoles;
        }
        else
        {
            try
            {
                mEntries.insert(mEntries.begin() + static_cast<ptrdiff_t>(at), ShardEntry{crc, pRecord});
            }
            catch (const std::exception&)
            {
                return false;
            }
            ++mSorted;
        }
        if (!AddToIndex(ShardEntry{crc, pRecord}))
        {
            // The old index never held the new record.
            if (filledHole)
            {
                mEntries[at] = hole;
                ++mHoles;
            }
            else
            {
                mEntries.erase(mEntries.begin() + static_cast<ptrdiff_t>(at));
                --mSorted;
            }
            return false;
        }
        return true;
    }
    // Leaves a hole; indices of the other entries stay valid.
    void EraseAt(size_t index)
    {
        const ShardEntry entry = mEntries[index];
        mEntries[index].mpRecord = nullptr;
        ++mHoles;
        EraseFromIndex(entry.mpRecord, entry.mCrc);
        if (mWalks == 0 && mHoles * 2 > mEntries.size())
            RemoveUnlisted();
    }
    // The first record at or after the index, or null.
    HandleObjectInfo* RecordFrom(size_t index) const
    {
        for (; index < mEntries.size(); ++index)
            if (mEntries[index].mpRecord != nullptr)
                return mEntries[index].mpRecord;
        return nullptr;
    }
    // Removes the holes and every entry whose record no longer carries the in-table flag, in one
    // pass that keeps the order of the rest (and where the ordered part ends).
    void RemoveUnlisted()
    {
        size_t kept = 0;
        size_t keptSorted = 0;
        for (size_t i = 0; i < mEntries.size(); ++i)
        {
            const ShardEntry entry = mEntries[i];
            if (entry.mpRecord != nullptr)
            {
                if ((entry.mpRecord->mFlags & HandleObjectInfo::eFlag_InTable) != 0)
                    mEntries[kept++] = entry;
                else
                    EraseFromIndex(entry.mpRecord, entry.mCrc);
            }
            if (i < mSorted)
                keptSorted = kept;
        }
        mEntries.resize(kept);
        mSorted = keptSorted;
        mHoles = 0;
    }
    // False for a record that is not listed here (or that a running walk has let go already).
    bool Erase(const HandleObjectInfo* pRecord)
    {
        if ((pRecord->mFlags & HandleObjectInfo::eFlag_InTable) == 0)
            return false;
        const size_t index = IndexOf(pRecord);
        if (index == mEntries.size())
            return false;
        EraseAt(index);
        return true;
    }
    void Clear()
    {
        mEntries.clear();
        mSorted = 0;
        mHoles = 0;
        mIndex.clear();
        mIndexMask = 0;
    }
};

HandleObjectInfoTable::HandleObjectInfoTable() : mShards(new (std::nothrow) HandleObjectInfoShard[kShardCount]) {}

HandleObjectInfoTable::~HandleObjectInfoTable()
{
    delete[] mShards;
}

namespace
{
// A location created a resource: a record that already names it (looked up without creating one)
// resolves its location, so that it sees the resource.
void ResolveRecordOfCreatedResource(const ResourceAddress& address)
{
    HandleObjectInfoTable* table = HandleObjectInfoTable::Get();
    if (table == nullptr)
        return;
    HandleBase record = table->Find(address);
    if (!record.IsEmpty())
        record.GetHandleObjectInfo()->ResolveLocation();
}

// A location was mounted or unmounted: every record lets the change relocate it.
void RelocateRecordsAfterMount()
{
    if (HandleObjectInfoTable* table = HandleObjectInfoTable::Get())
        table->ForEach(
            [](HandleObjectInfo* pRecord, void*) {
                pRecord->RelocateAfterMount();
                return static_cast<int32_t>(HandleObjectInfoTable::eWalk_Continue);
            },
            nullptr);
}
} // namespace

bool HandleObjectInfoTable::Initialize()
{
    if (gTable.load(std::memory_order_acquire) != nullptr)
        return true;
    HandleObjectInfoTable* table = new (std::nothrow) HandleObjectInfoTable();
    if (table == nullptr || table->mShards == nullptr)
    {
        delete table;
        return false;
    }
    // The object cache makes the shared empty record when it exists; until then the table does.
    if (HandleObjectInfo::GetSharedEmptyRecord() == nullptr)
        table->mbOwnsEmptyRecord = HandleObjectInfo::CreateSharedEmptyRecord() != nullptr;
    gTable.store(table, std::memory_order_release);
    SetResourceCreatedHook(&ResolveRecordOfCreatedResource);
    SetResourceMappingChangedHook(&RelocateRecordsAfterMount);
    return true;
}

void HandleObjectInfoTable::Shutdown()
{
    HandleObjectInfoTable* table = gTable.exchange(nullptr, std::memory_order_acq_rel);
    if (table == nullptr)
        return;
    SetResourceCreatedHook(nullptr);
    SetResourceMappingChangedHook(nullptr);
    for (int32_t i = 0; i < kShardCount; ++i)
    {
        HandleObjectInfoShard& shard = table->mShards[i];
        ShardGuard guard(shard.mLock);
        for (const ShardEntry& entry : shard.mEntries)
            if (entry.mpRecord != nullptr)
                entry.mpRecord->SetInTable(false);
        shard.Clear();
    }
    if (table->mbOwnsEmptyRecord)
        HandleObjectInfo::ReleaseSharedEmptyRecord();
    delete table;
}

HandleObjectInfoTable* HandleObjectInfoTable::Get()
{
    return gTable.load(std::memory_order_acquire);
}

HandleObjectInfo* HandleObjectInfoTable::FindInShard(HandleObjectInfoShard& shard, const ResourceAddress& address)
{
    const uint64_t crc = address.GetResourceName().GetCRC();
    const int32_t scheme = address.GetScheme();
    if (scheme == ResourceAddress::eScheme_VHCache)
        return shard.FindFirst(
            crc, [](const HandleObjectInfo* r) { return (r->mFlags & HandleObjectInfo::eFlag_CacheRecord) != 0; });
    if (scheme == ResourceAddress::eScheme_Locator)
    {
        // Cache records also carry the located-by-name bit; a locator lookup must not answer one,
        // or a name cached first would hide the resource of the same name.
        return shard.FindFirst(crc, [](const HandleObjectInfo* r) {
            return (r->mFlags & (HandleObjectInfo::eFlag_CacheRecord | HandleObjectInfo::eFlag_LocatedByName)) ==
                   HandleObjectInfo::eFlag_LocatedByName;
        });
    }
    if (shard.FindFirst(crc, [](const HandleObjectInfo*) { return true; }) == nullptr)
        return nullptr;
    const ResourceAddress wanted = address.GetConcreteLocation()->Resolve();
    return shard.FindFirst(crc, [&wanted](HandleObjectInfo* r) {
        r->ResolveLocation();
        return r->GetResourceAddress() == wanted;
    });
}

HandleObjectInfo* HandleObjectInfoTable::InsertInShard(HandleObjectInfoShard& shard, const ResourceAddress& address,
                                                       void* pObject, MetaClassDescription* pType, uint32_t extraFlags)
{
    if (address.GetResourceName().IsEmpty())
        return EmptyRecord();
    return PlaceInShard(shard, address, FindInShard(shard, address), pObject, pType, extraFlags);
}

HandleObjectInfo* HandleObjectInfoTable::PlaceInShard(HandleObjectInfoShard& shard, const ResourceAddress& address,
                                                      HandleObjectInfo* pFound, void* pObject,
                                                      MetaClassDescription* pType, uint32_t extraFlags)
{
    if (address.GetResourceName().IsEmpty())
        return EmptyRecord();
    HandleObjectInfo* record = pFound;
    const bool created = record == nullptr;
    if (created)
    {
        record = HandleObjectInfo::Create(address, pType, pObject);
        if (record == nullptr)
            return EmptyRecord();
        // Counted from here on: dropping this reference frees a record that could not be listed.
        record->ModifyRefCount(1);
        if (record->GetName().IsEmpty() || !shard.Insert(record))
        {
            record->ModifyRefCount(-1);
            return EmptyRecord();
        }
        record->SetInTable(true);
    }
    else
    {
        record->SetObject(pObject);
    }
    record->AddFlags(extraFlags);
    if (record->GetObject() != nullptr)
    {
        record->AddFlags(HandleObjectInfo::eFlag_Loaded);
        // A found record ran the attach operation in SetObject already; running it twice would
        // register the object's embedded resources twice.
        if (created)
            RunHandleObjectSet(record->GetObject(), pType, record);
    }
    else
    {
        record->AddFlags(HandleObjectInfo::eFlag_LoadOnAccess);
    }
    return record;
}

HandleObjectInfo* HandleObjectInfoTable::FindOrCreate(const ResourceAddress& address, MetaClassDescription* pType)
{
    const uint64_t crc = address.GetResourceName().GetCRC();
    HandleObjectInfo* result = nullptr;
    if (crc == 0)
    {
        result = EmptyRecord();
        if (result != nullptr)
            result->ModifyRefCount(1);
        return result;
    }
    HandleObjectInfoShard& shard = mShards[ShardOf(crc)];
    ShardGuard guard(shard.mLock);
    result = FindInShard(shard, address);
    if (result == nullptr)
        result = PlaceInShard(shard, address, nullptr, nullptr, pType, 0);
    else if (pType != nullptr && pType != result->GetType())
        result = EmptyRecord();
    if (result != nullptr)
        result->ModifyRefCount(1);
    return result;
}

HandleBase HandleObjectInfoTable::FindOrCreateHandle(const ResourceAddress& address, MetaClassDescription* pType)
{
    HandleBase handle;
    handle.Adopt(FindOrCreate(address, pType));
    return handle;
}

HandleBase HandleObjectInfoTable::Find(const ResourceAddress& address)
{
    const uint64_t crc = address.GetResourceName().GetCRC();
    if (crc == 0 || address.GetScheme() == ResourceAddress::eScheme_None)
        return HandleBase(EmptyRecord());
    HandleObjectInfoShard& shard = mShards[ShardOf(crc)];
    ShardGuard guard(shard.mLock);
    HandleObjectInfo* record = FindInShard(shard, address);
    return HandleBase(record != nullptr ? record : EmptyRecord());
}

HandleBase HandleObjectInfoTable::FindByObject(const void* pObject)
{
    for (int32_t i = 0; i < kShardCount; ++i)
    {
        HandleObjectInfoShard& shard = mShards[i];
        ShardGuard guard(shard.mLock);
        // In key order: of two records holding the object, the first in a walk answers.
        if (shard.mWalks == 0)
            shard.Settle();
        for (const ShardEntry& entry : shard.mEntries)
            if (entry.mpRecord != nullptr && entry.mpRecord->GetObject() == pObject)
                return HandleBase(entry.mpRecord);
    }
    return HandleBase(EmptyRecord());
}

bool HandleObjectInfoTable::Contains(const ResourceAddress& address)
{
    const uint64_t crc = address.GetResourceName().GetCRC();
    if (crc == 0)
        return false;
    HandleObjectInfoShard& shard = mShards[ShardOf(crc)];
    ShardGuard guard(shard.mLock);
    return FindInShard(shard, address) != nullptr;
}

HandleBase HandleObjectInfoTable::InsertObject(const ResourceAddress& address, void* pObject,
                                               MetaClassDescription* pType)
{
    const uint64_t crc = address.GetResourceName().GetCRC();
    if (crc == 0)
        return HandleBase(EmptyRecord());
    HandleObjectInfoShard& shard = mShards[ShardOf(crc)];
    ShardGuard guard(shard.mLock);
    return HandleBase(InsertInShard(shard, address, pObject, pType, 0));
}

HandleBase HandleObjectInfoTable::FindOrInsert(const ResourceAddress& address, void* pObject,
                                               MetaClassDescription* pType)
{
    const uint64_t crc = address.GetResourceName().GetCRC();
    if (crc == 0 || address.GetScheme() == ResourceAddress::eScheme_None)
        return HandleBase(EmptyRecord());
    HandleObjectInfoShard& shard = mShards[ShardOf(crc)];
    ShardGuard guard(shard.mLock);
    HandleObjectInfo* record = FindInShard(shard, address);
    if (record == nullptr)
        record = PlaceInShard(shard, address, nullptr, pObject, pType, 0);
    return HandleBase(record);
}

HandleBase HandleObjectInfoTable::FindOrInsertMade(const ResourceAddress& address, MetaClassDescription* pType,
                                                   void* (*pMake)(void*), void* pContext, void** ppMade)
{
    *ppMade = nullptr;
    if (address.GetScheme() == ResourceAddress::eScheme_None)
        return HandleBase(EmptyRecord());
    const uint64_t crc = address.GetResourceName().GetCRC();
    if (crc == 0)
    {
        *ppMade = pMake(pContext);
        return HandleBase(EmptyRecord());
    }
    HandleObjectInfoShard& shard = mShards[ShardOf(crc)];
    ShardGuard guard(shard.mLock);
    if (HandleObjectInfo* record = FindInShard(shard, address))
        return HandleBase(record);
    *ppMade = pMake(pContext);
    if (*ppMade == nullptr)
        return HandleBase(EmptyRecord());
    return HandleBase(InsertInShard(shard, address, *ppMade, pType, 0));
}

HandleBase HandleObjectInfoTable::AddTemporary(void* pObject, MetaClassDescription* pType, bool keepWhenUnreferenced,
                                               Symbol name)
{
    if (name.IsEmpty())
        name = GenerateTemporaryResourceName(pObject, pType);
    const ResourceAddress address(name, ResourceAddress::eScheme_VHCache);
    HandleObjectInfoShard& shard = mShards[ShardOf(name.GetCRC())];
    HandleBase handle;
    {
        ShardGuard guard(shard.mLock);
        handle = HandleBase(InsertInShard(shard, address, pObject, pType,
                                          keepWhenUnreferenced ? 0u : HandleObjectInfo::eFlag_ExternalObject));
    }
    return handle;
}

HandleBase HandleObjectInfoTable::CreateRecord(Symbol name, void* pObject, MetaClassDescription* pType, bool owned)
{
    HandleObjectInfo* record = HandleObjectInfo::Create(ResourceAddress(name), pType, pObject, true);
    if (record == nullptr)
        return HandleBase(EmptyRecord());
    if (!owned)
        record->AddFlags(HandleObjectInfo::eFlag_ExternalObject);
    return HandleBase(record);
}

bool HandleObjectInfoTable::RemoveUnreferenced(HandleObjectInfo* pRecord)
{
    if (pRecord == nullptr || pRecord->GetRefCount() != 1)
        return false;
    const bool unloaded = pRecord->Unload();
    bool erased = false;
    {
        HandleObjectInfoShard& shard = mShards[ShardOf(pRecord->GetName().GetCRC())];
        ShardGuard guard(shard.mLock);
        // Another thread may have found the record and taken a reference since the first test;
        // lookups take theirs under this lock, so the count read here is the one that decides.
        if (pRecord->GetRefCount() != 1)
            return false;
        if (!unloaded && pRecord->GetObject() != nullptr)
            RunHandleObjectCleared(pRecord->GetObject(), pRecord->GetType(), pRecord);
        erased = shard.Erase(pRecord);
        if (erased)
            pRecord->SetInTable(false);
    }
    // Only a listed record carries the table's reference.
    if (erased)
        pRecord->ModifyRefCount(-1);
    return erased;
}

bool HandleObjectInfoTable::ReleaseAndRemove(HandleBase& handle)
{
    HandleObjectInfo* record = handle.Detach();
    if (record == nullptr)
        return true;
    const int32_t remaining = record->ModifyRefCount(-1);
    // At 0 the record is gone (an unlisted record freed, or one the table dropped by itself).
    if (remaining <= 0)
        return false;
    return !RemoveUnreferenced(record);
}

void HandleObjectInfoTable::Unlink(HandleObjectInfo* pRecord)
{
    HandleObjectInfoShard& shard = mShards[ShardOf(pRecord->GetName().GetCRC())];
    ShardGuard guard(shard.mLock);
    if (shard.Erase(pRecord))
        pRecord->SetInTable(false);
}

void HandleObjectInfoTable::RenameRecord(HandleObjectInfo* pRecord, Symbol newName)
{
    const int32_t oldShard = ShardOf(pRecord->GetName().GetCRC());
    const int32_t newShard = ShardOf(newName.GetCRC());
    mShards[oldShard].mLock.Enter();
    if (!mShards[oldShard].Erase(pRecord))
    {
        mShards[oldShard].mLock.Leave();
        return;
    }
    pRecord->SetName(newName);
    if (oldShard != newShard)
    {
        mShards[oldShard].mLock.Leave();
        mShards[newShard].mLock.Enter();
    }
    if (!mShards[newShard].Insert(pRecord))
    {
        // No room to list it again: the table lets it go and drops its reference.
        pRecord->SetInTable(false);
        mShards[newShard].mLock.Leave();
        pRecord->ModifyRefCount(-1);
        return;
    }
    mShards[newShard].mLock.Leave();
}

void HandleObjectInfoTable::Rename(const ResourceAddress& address, Symbol newName)
{
    const uint64_t crc = address.GetResourceName().GetCRC();
    if (crc == 0 || address.GetScheme() == ResourceAddress::eScheme_None)
        return;
    HandleObjectInfoShard& shard = mShards[ShardOf(crc)];
    HandleObjectInfo* record = nullptr;
    {
        ShardGuard guard(shard.mLock);
        record = FindInShard(shard, address);
        if (record != nullptr)
            record->ModifyRefCount(1); // held across the move
    }
    if (record == nullptr)
        return;
    RenameRecord(record, newName);
    record->ModifyRefCount(-1);
}

template <class Visit>
bool HandleObjectInfoTable::WalkShard(int32_t shardIndex, size_t start, Visit& visit, uint64_t* pStoppedAt)
{
    HandleObjectInfoShard& shard = mShards[shardIndex];
    // Records a callback asks to erase leave the table at once (their in-table flag, which every
    // erasure tests) but stay in the shard's arrays until the walk of the shard ends, when one
    // compaction removes them all: erasing them one by one would move the rest of the sorted array
    // each time.
    HandleObjectInfo* stackErased[64];
    std::vector<HandleObjectInfo*, StdAllocator<HandleObjectInfo*>> moreErased;
    size_t erasedCount = 0;
    bool stopped = false;
    if (shard.mWalks == 0)
        shard.Settle();
    ++shard.mWalks;
    for (size_t i = start; i < shard.mEntries.size(); ++i)
    {
        // The records lie in the pool in no relation to the name order: each visit's record is
        // asked for a few visits ahead, so that their reads overlap rather than wait in turn. A
        // record's fields span two cache lines.
        if (i + kTableWalkFetchAhead < shard.mEntries.size())
            if (const auto* ahead = reinterpret_cast<const char*>(shard.mEntries[i + kTableWalkFetchAhead].mpRecord))
            {
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
            }
        HandleObjectInfo* record = shard.mEntries[i].mpRecord;
        if (record == nullptr || (record->mFlags & HandleObjectInfo::eFlag_InTable) == 0)
            continue; // erased earlier in this walk
        const uint64_t crc = shard.mEntries[i].mCrc;
        // Unknown answers go on to the next record rather than visiting this one forever.
        const int32_t action = visit(record);
        if (action == eWalk_EraseContinue || action == eWalk_EraseStop)
        {
            record->SetInTable(false);
            if (erasedCount < 64)
            {
                stackErased[erasedCount++] = record;
            }
            else
            {
                try
                {
                    moreErased.push_back(record);
                }
                catch (const std::exception&)
                {
                    // No room to defer it: erased now (a hole, so the walk goes on from here).
                    shard.EraseAt(shard.IndexOf(record));
                    record->ModifyRefCount(-1);
                }
            }
        }
        if (action == eWalk_Stop || action == eWalk_EraseStop)
        {
            *pStoppedAt = crc;
            stopped = true;
            break;
        }
    }
    --shard.mWalks;
    if (erasedCount != 0 || (shard.mWalks == 0 && shard.mHoles * 2 > shard.mEntries.size()))
    {
        shard.RemoveUnlisted();
        for (size_t k = 0; k < erasedCount; ++k)
            stackErased[k]->ModifyRefCount(-1);
        for (HandleObjectInfo* record : moreErased)
            record->ModifyRefCount(-1);
    }
    return stopped;
}

namespace
{
// The walk's visit for a callback and its user data.
struct TableCallbackVisit
{
    HandleObjectInfoTable::Callback callback;
    void* pUserData;
    int32_t operator()(HandleObjectInfo* pRecord) const { return callback(pRecord, pUserData); }
};

struct EvictionCandidateVisit
{
    ObjCacheEvictionPool& pool;
    int32_t operator()(HandleObjectInfo* pRecord) const { return pool.VisitCandidate(pRecord); }
};
} // namespace

void HandleObjectInfoTable::ForEach(Callback callback, void* pUserData)
{
    TableCallbackVisit visit{callback, pUserData};
    for (int32_t i = 0; i < kShardCount; ++i)
    {
        ShardGuard guard(mShards[i].mLock);
        uint64_t stoppedAt = 0;
        if (WalkShard(i, 0, visit, &stoppedAt))
            return;
    }
}

namespace
{
int32_t VisitorCallback(HandleObjectInfo* pRecord, void* pUserData)
{
    return static_cast<HandleObjectInfoTable::Visitor*>(pUserData)->Visit(pRecord);
}
} // namespace

void HandleObjectInfoTable::ForEachVisitor(Visitor& visitor)
{
    ForEach(&VisitorCallback, &visitor);
}

template <class Visit>
bool HandleObjectInfoTable::WalkFrom(Cursor& cursor, Visit& visit)
{
    for (int32_t i = cursor.mShard < 0 ? 0 : cursor.mShard; i < kShardCount; ++i)
    {
        HandleObjectInfoShard& shard = mShards[i];
        ShardGuard guard(shard.mLock);
        if (shard.mWalks == 0)
            shard.Settle();
        size_t start = 0;
        if (i == cursor.mShard)
        {
            start = shard.UpperBound(cursor.mCrc);
            if (start >= shard.mEntries.size())
                start = 0;
        }
        uint64_t stoppedAt = 0;
        if (WalkShard(i, start, visit, &stoppedAt))
        {
            cursor.mShard = i;
            cursor.mCrc = stoppedAt;
            return false;
        }
    }
    cursor.mShard = kShardCount;
    cursor.mCrc = 0;
    return true;
}

bool HandleObjectInfoTable::ForEachFrom(Cursor& cursor, Callback callback, void* pUserData)
{
    TableCallbackVisit visit{callback, pUserData};
    return WalkFrom(cursor, visit);
}

bool HandleObjectInfoTable::ForEachFromForEviction(Cursor& cursor, ObjCacheEvictionPool& pool)
{
    EvictionCandidateVisit visit{pool};
    return WalkFrom(cursor, visit);
}

int32_t HandleObjectInfoTable::GetCount()
{
    int32_t count = 0;
    for (int32_t i = 0; i < kShardCount; ++i)
    {
        ShardGuard guard(mShards[i].mLock);
        count += static_cast<int32_t>(mShards[i].LiveCount());
    }
    return count;
}

HandleObjectInfo* HandleObjectInfoTable::EraseAndNext(int32_t shardIndex, HandleObjectInfo* pRecord)
{
    if (shardIndex < 0 || shardIndex >= kShardCount || pRecord == nullptr)
        return nullptr;
    HandleObjectInfoShard& shard = mShards[shardIndex];
    HandleObjectInfo* next = nullptr;
    bool erased = false;
    {
        ShardGuard guard(shard.mLock);
        // The record that follows is the next in key order.
        if (shard.mWalks == 0)
            shard.Settle();
        const size_t index = shard.IndexOf(pRecord);
        if (index < shard.mEntries.size())
        {
            next = shard.RecordFrom(index + 1);
            shard.EraseAt(index);
            erased = true;
            pRecord->SetInTable(false);
        }
    }
    if (erased)
        pRecord->ModifyRefCount(-1);
    return next;
}
