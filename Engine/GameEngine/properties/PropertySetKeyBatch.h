#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/text/String.h"
#include "properties/PropertyBucketSort.h"
#include "properties/PropertyKeySlots.h"
#include "properties/PropertySet.h"

// The keys a read stores into one set (a JSON import, a stored set, a benchmark's builder). A set
// nobody can watch while the read runs (no key callbacks, no children, no redirect) gets its new
// keys made, filled and notified one by one in the order read, as the ordinary calls do, but they
// are appended to its key index unsorted and sorted into it together by Merge (a sorted insert per
// key would move the index once per key, which grows with the square of the keys); until then the
// batch finds them itself, so a key read twice is the same key, as with the ordinary calls. Any
// other set takes each key through the ordinary calls. The owner calls Merge before anything else
// looks at the set's keys.
class PropertySetKeyBatch
{
public:
    explicit PropertySetKeyBatch(PropertySet* pSet)
        : mpSet(pSet), mSorted(SettledKeyCount(pSet)),
          mBatched(pSet->mpOldestCallbacks == nullptr && pSet->mChildList.empty() && pSet->ResolveRedirect() == nullptr)
    {
        // The keys made here bypass the set's slot table: it is rebuilt by Merge, and until
        // then the set finds its keys through the index.
        if (mBatched)
            pSet->DropKeySlots();
    }

    // Makes room for about `keys` new keys, so that the index and the slot table are not
    // reallocated (and their fresh pages touched) again and again as they grow.
    // The estimate counts nested members too, so it is capped, and an index left mostly empty is
    // given back when the set's container closes.
    void Reserve(size_t keys)
    {
        constexpr size_t kMaxReserved = size_t(1) << 20;
        keys = std::min(keys, kMaxReserved);
        if (!mBatched || keys == 0)
            return;
        mReserved = true;
        PropertySet::KeyMap& map = mpSet->mKeyMap;
        map.reserve(map.size() + keys);
        mSlots.Reserve(keys, map.data(), mSorted, map.size());
    }

    // Stores a copy of the value in the key, made when missing, as SetKeyValueIfAbsent with force.
    // `plain` tells that the type is a plain value type (PropertySet::IsPlainValueType).
    void Store(Symbol key, const void* pValue, MetaClassDescription* pType, bool plain)
    {
        if (!mBatched)
        {
            mpSet->SetKeyValueIfAbsent(key, pValue, pType, true);
            return;
        }
        bool created = false;
        PropertySet::KeyInfo* info = FindOrCreate(key, &created);
        if (info == nullptr)
            return;
        if (created && plain)
            StoreFresh(info, pValue, pType);
        else
            info->SetValue(mpSet, pValue, pType);
    }

    // Store for a String the reader has just decoded: a key this batch makes takes the text
    // over instead of a copy of it (a fresh key has no old value to compare with, so storing an
    // empty String and then moving the text in ends the same as storing a copy).
    void StoreString(Symbol key, String&& value, MetaClassDescription* type, bool plain)
    {
        if (!mBatched)
        {
            mpSet->SetKeyValueIfAbsent(key, &value, type, true);
            return;
        }
        bool created = false;
        PropertySet::KeyInfo* info = FindOrCreate(key, &created);
        if (info == nullptr)
            return;
        if (!created)
        {
            info->SetValue(mpSet, &value, type);
            return;
        }
        if (plain)
            StoreFresh(info, nullptr, type);
        else
            info->SetValue(mpSet, nullptr, type);
        if (info->mValue.GetType() == type)
            *static_cast<String*>(info->mValue.GetValuePtr()) = std::move(value);
    }

    // The key made when missing and given a default value of the type, as
    // FindKeyInfo(key, eFind_Create) and KeyInfo::SetValue(owner, nullptr, type) do, for a reader
    // that then reads the value in place. Null when the key pool is exhausted.
    PropertySet::KeyInfo* Reset(Symbol key, MetaClassDescription* pType, bool plain)
    {
        if (!mBatched)
        {
            PropertySet* owner = nullptr;
            PropertySet::KeyInfo* info = mpSet->FindKeyInfo(key, PropertySet::eFind_Create, &owner);
            if (info != nullptr)
                info->SetValue(owner, nullptr, pType);
            return info;
        }
        bool created = false;
        PropertySet::KeyInfo* info = FindOrCreate(key, &created);
        if (info == nullptr)
            return nullptr;
        if (created && plain)
            StoreFresh(info, nullptr, pType);
        else
            info->SetValue(mpSet, nullptr, pType);
        return info;
    }

    // Asks the memory for the slot where the key made next will be looked up: its name is known a
    // value ahead of the Store, so the slot table (too large for the nearest cache in a big
    // import) is read while the value is being parsed.
    void Prefetch(uint64_t crc) const { mSlots.Prefetch(crc); }

    // The embedded set stored in the key after Store (null when there is none).
    PropertySet* GetPropertySet(Symbol key)
    {
        if (!mBatched)
            return mpSet->GetKeyValuePropertySet(key, false);
        PropertySet::KeyInfo* info = Find(key.GetCRC());
        return info != nullptr ? info->mValue.GetPropertySet() : nullptr;
    }

    // Sorts the keys made so far into the set's index.
    void Merge()
    {
        PropertySet::KeyMap& map = mpSet->mKeyMap;
        if (!mBatched)
            return;
        if (map.size() != mSorted)
        {
            mpSet->ForgetLookupsThrough();
            const auto middle = map.begin() + static_cast<ptrdiff_t>(mSorted);
            SortByCrc(&*middle, map.size() - mSorted);
            std::inplace_merge(map.begin(), middle, map.end(), ByCrc);
            mSorted = map.size();
        }
        mSlots.Clear();
        if (mReserved && map.capacity() > map.size() * 2 + 64)
            map.shrink_to_fit();
        mReserved = false;
        mpSet->RebuildKeySlots();
    }

private:
    // KeyInfo::SetValue for a key this batch has just made (its value is empty: nothing to compare
    // with or let go of) and a plain value type (no embedded record to register, no container
    // delegate to bind); the notification, in a set nobody watches, is the dirty mark its
    // creation has already set.
    void StoreFresh(PropertySet::KeyInfo* pInfo, const void* pValue, MetaClassDescription* pType)
    {
        pInfo->mValue.SetType(pValue, pType);
        mpSet->KeepRecordOfChange();
    }

    // The batch appends after the keys in order: keys the set itself has not sorted in yet are
    // sorted in first.
    static size_t SettledKeyCount(PropertySet* pSet)
    {
        pSet->SettleKeys();
        return pSet->mKeyMap.size();
    }

    static bool ByCrc(const PropertySet::KeyEntry& a, const PropertySet::KeyEntry& b) { return a.mCrc < b.mCrc; }

    // Key CRCs are spread evenly: a large batch is sorted by buckets (a comparison sort of the
    // whole batch costs several times as much).
    void SortByCrc(PropertySet::KeyEntry* pFirst, size_t count)
    {
        if (count < 256 ||
            !BucketSortByKey(
                pFirst, count, [](const PropertySet::KeyEntry& entry) { return entry.mCrc; }, mScratch, mBucketStarts))
            std::sort(pFirst, pFirst + count, ByCrc);
    }

    PropertySet::KeyInfo* Find(uint64_t crc)
    {
        const PropertySet::KeyMap& map = mpSet->mKeyMap;
        const auto sortedEnd = map.begin() + static_cast<ptrdiff_t>(mSorted);
        const auto at =
            std::lower_bound(map.begin(), sortedEnd, crc,
                             [](const PropertySet::KeyEntry& entry, uint64_t value) { return entry.mCrc < value; });
        if (at != sortedEnd && at->mCrc == crc)
            return at->mpInfo;
        const int64_t index = mSlots.Find(crc, map.data());
        return index >= 0 ? map[static_cast<size_t>(index)].mpInfo : nullptr;
    }

    PropertySet::KeyInfo* FindOrCreate(Symbol key, bool* pCreated = nullptr)
    {
        const uint64_t crc = key.GetCRC();
        if (PropertySet::KeyInfo* info = Find(crc))
            return info;
        PropertySet::KeyInfo* info = PropertySet::KeyInfo::Create(key);
        if (info == nullptr)
            return nullptr;
        if (mpSet->mPropertyFlags.Test(PropertySet::ePropFlag_Excluded))
            info->mFlags = PropertySet::KeyInfo::eKeyFlag_CreatedInExcluded;
        PropertySet::KeyMap& map = mpSet->mKeyMap;
        mpSet->ForgetLookupsThrough();
        map.push_back(PropertySet::KeyEntry{crc, info});
        if (!mSlots.Reserve(map.size() - mSorted, map.data(), mSorted, map.size()))
            mSlots.Place(crc, map.size() - 1);
        // What NotifyModified does for a set without callbacks, children or redirect.
        if (mpSet->mPropertyFlags.Test(PropertySet::ePropFlag_RunTime))
            mpSet->mModifiedFlags |= PropertySet::eMod_Dirty;
        if (pCreated != nullptr)
            *pCreated = true;
        return info;
    }

    PropertySet* mpSet;
    // The index is sorted up to here; the keys after it were made by this batch, and the slot
    // table holds their positions for finding them by CRC.
    size_t mSorted;
    bool mBatched;
    // Whether Reserve made room that the next Merge may find unused.
    bool mReserved = false;
    PropertyKeySlots mSlots;
    // Working space of SortByCrc.
    std::vector<uint32_t> mBucketStarts;
    std::vector<PropertySet::KeyEntry> mScratch;
};
