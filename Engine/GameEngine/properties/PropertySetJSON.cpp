// Import of a JSON document into a property set. Object members become keys; nested objects become
// embedded sets; arrays become embedded sets whose keys are the element positions "0", "1", ...;
// null is int32 0, integers int32 (a larger integer is a parse error), other numbers double,
// strings String. A document whose top level is a bare value has nowhere to go and is refused.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "containers/Deque.h"
#include "core/hashing/CRC.h"
#include "core/text/String.h"
#include "properties/PropertyBucketSort.h"
#include "properties/PropertySet.h"
#include "properties/PropertySetTypeSupport.h"
#include "streams/DataStream.h"
#include "streams/MetaStream_JSONTextParser.h"

// The keys an import stores into one set. A set nobody can watch while the import runs (no key
// callbacks, no children, no redirect) gets its new keys made, filled and notified one by one in
// document order, as the ordinary calls do, but they are appended to its key index unsorted and
// sorted into it together when the set's container closes (a sorted insert per key would move
// the index once per key); until then the batch finds them itself. Any other set takes each key
// through the ordinary calls.
class PropertySetKeyBatch
{
public:
    explicit PropertySetKeyBatch(PropertySet* pSet)
        : mpSet(pSet), mSorted(pSet->mKeyMap.size()),
          mBatched(pSet->mpOldestCallbacks == nullptr && pSet->mChildList.empty() && pSet->ResolveRedirect() == nullptr)
    {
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
        size_t slots = 64;
        while (slots < keys * 2)
            slots *= 2;
        if (slots > mSlots.size())
        {
            mSlots.assign(slots, Slot{});
            for (size_t i = mSorted; i < map.size(); ++i)
                Place(i);
        }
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

    // Asks the memory for the slot where the key made next will be looked up: its name is known a
    // value ahead of the Store, so the slot table (too large for the nearest cache in a big
    // import) is read while the value is being parsed.
    void Prefetch(uint64_t crc) const
    {
        if (!mSlots.empty())
            __builtin_prefetch(&mSlots[Home(crc)]);
    }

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
        mSlots.clear();
        if (mReserved && map.capacity() > map.size() * 2 + 64)
            map.shrink_to_fit();
        mReserved = false;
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
        if (mSlots.empty())
            return nullptr;
        const uint32_t tag = Tag(crc);
        for (size_t slot = Home(crc);; slot = (slot + 1) & (mSlots.size() - 1))
        {
            const Slot& entry = mSlots[slot];
            if (entry.mIndex < 0)
                return nullptr;
            if (entry.mTag == tag && map[static_cast<size_t>(entry.mIndex)].mCrc == crc)
                return map[static_cast<size_t>(entry.mIndex)].mpInfo;
        }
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
        // The slot table of the unsorted keys stays at most half full.
        const size_t unsorted = map.size() - mSorted;
        if (unsorted * 2 > mSlots.size())
        {
            size_t slots = mSlots.empty() ? 64 : mSlots.size() * 2;
            while (slots < unsorted * 2)
                slots *= 2;
            mSlots.assign(slots, Slot{});
            for (size_t i = mSorted; i < map.size(); ++i)
                Place(i);
        }
        else
        {
            Place(map.size() - 1);
        }
        // What NotifyModified does for a set without callbacks, children or redirect.
        if (mpSet->mPropertyFlags.Test(PropertySet::ePropFlag_RunTime))
            mpSet->mModifiedFlags |= PropertySet::eMod_Dirty;
        if (pCreated != nullptr)
            *pCreated = true;
        return info;
    }

    // The key CRC is already well mixed: its low bits pick the first slot.
    size_t Home(uint64_t crc) const { return static_cast<size_t>(crc) & (mSlots.size() - 1); }

    // The high half of the CRC, kept in the slot so that a probe past another key rarely has to
    // read the index.
    static uint32_t Tag(uint64_t crc) { return static_cast<uint32_t>(crc >> 32); }

    void Place(size_t index)
    {
        const uint64_t crc = mpSet->mKeyMap[index].mCrc;
        size_t slot = Home(crc);
        while (mSlots[slot].mIndex >= 0)
            slot = (slot + 1) & (mSlots.size() - 1);
        mSlots[slot] = Slot{Tag(crc), static_cast<int32_t>(index)};
    }

    PropertySet* mpSet;
    // The index is sorted up to here; the keys after it were made by this batch, and the slot
    // table (open addressing, index -1 free) holds their positions for finding them by CRC.
    struct Slot
    {
        uint32_t mTag = 0;
        int32_t mIndex = -1;
    };
    size_t mSorted;
    bool mBatched;
    // Whether Reserve made room that the next Merge may find unused.
    bool mReserved = false;
    std::vector<Slot> mSlots;
    // Working space of SortByCrc.
    std::vector<uint32_t> mBucketStarts;
    std::vector<PropertySet::KeyEntry> mScratch;
};

namespace
{
class PropertySetJSONReader final
{
public:
    PropertySetJSONReader(PropertySet& target, size_t expectedKeys)
        : mInt32(GetMetaClassDescription<int32_t>()), mBool(GetMetaClassDescription<bool>()),
          mDouble(GetMetaClassDescription<double>()), mString(GetMetaClassDescription<String>())
    {
        mSets.emplace_back(&target);
        mSets.back().Reserve(expectedKeys);
    }
    // Keys still waiting for the index (after a parse error) join it.
    ~PropertySetJSONReader()
    {
        for (PropertySetKeyBatch& batch : mSets)
            batch.Merge();
    }

    bool OnNull() { return Store(int32_t(0), mInt32); }
    bool OnBool(bool value) { return Store(value, mBool); }
    bool OnInt32(int32_t value) { return Store(value, mInt32); }
    bool OnDouble(double value) { return Store(value, mDouble); }
    bool OnString(const char* pText, size_t length, bool escaped)
    {
        if (mOpened.empty())
            return false;
        Symbol key;
        NextKey(key);
        mSets.back().StoreString(key, Decode(pText, length, escaped), mString.mpType, mString.mbPlain);
        return true;
    }
    bool OnKey(const char* pText, size_t length, bool escaped)
    {
        mPendingKey = length != 0 ? KeyName(pText, length, escaped) : Symbol("Zero length JSON Key String");
        mHasPendingKey = true;
        mSets.back().Prefetch(mPendingKey.GetCRC());
        return true;
    }
    bool OnStartObject() { return Open(); }
    bool OnEndObject() { return Close(); }
    bool OnStartArray()
    {
        if (!Open())
            return false;
        mCounters.push_back(0);
        return true;
    }
    bool OnEndArray()
    {
        if (mCounters.empty())
            return false;
        mCounters.pop_back();
        return Close();
    }

private:
    // A type the reader stores, and whether it is a plain value type, asked once per import.
    struct ValueType
    {
        explicit ValueType(MetaClassDescription* pType) : mpType(pType), mbPlain(PropertySet::IsPlainValueType(pType))
        {
        }
        MetaClassDescription* mpType;
        bool mbPlain;
    };

    // The parser hands over raw text; escapes are decoded here (the decoded text is never longer).
    static String Decode(const char* pText, size_t length, bool escaped)
    {
        if (!escaped)
            return String(pText, length);
        std::vector<char> decoded(length);
        return String(decoded.data(), JSONTextParser::Unescape(pText, length, decoded.data()));
    }

    // The name of a key as Symbol(String) takes it from the decoded text: up to its first zero byte.
    Symbol KeyName(const char* pText, size_t length, bool escaped)
    {
        if (escaped)
        {
            mDecoded.resize(length);
            length = JSONTextParser::Unescape(pText, length, mDecoded.data());
            pText = mDecoded.data();
        }
        if (const void* zero = std::memchr(pText, 0, length))
            length = static_cast<size_t>(static_cast<const char*>(zero) - pText);
        return Symbol(CRC64LowerCase(0, pText, length));
    }

    // The key of the next value: the member name, else the next array position; false for the
    // outermost container, which has neither.
    bool NextKey(Symbol& key)
    {
        if (mHasPendingKey)
        {
            key = mPendingKey;
            mHasPendingKey = false;
            return true;
        }
        if (!mCounters.empty())
        {
            key = Symbol(String(static_cast<int32_t>(mCounters.back()++)));
            return true;
        }
        return false;
    }

    template <class T>
    bool Store(const T& value, const ValueType& type)
    {
        // A bare top-level value has no key and no set to go into.
        if (mOpened.empty())
            return false;
        Symbol key;
        NextKey(key);
        mSets.back().Store(key, &value, type.mpType, type.mbPlain);
        return true;
    }

    bool Open()
    {
        Symbol symbol;
        if (!NextKey(symbol))
        {
            // The outermost container: its members go into the target set itself.
            mOpened.push_back(false);
            return true;
        }
        PropertySetKeyBatch& into = mSets.back();
        PropertySet fresh;
        into.Store(symbol, &fresh, GetMetaClassDescription<PropertySet>(), false);
        PropertySet* nested = into.GetPropertySet(symbol);
        if (nested == nullptr)
            return false;
        mSets.emplace_back(nested);
        mOpened.push_back(true);
        return true;
    }

    bool Close()
    {
        if (mOpened.empty())
            return false;
        mSets.back().Merge();
        if (mOpened.back())
            mSets.pop_back();
        mOpened.pop_back();
        return true;
    }

    const ValueType mInt32;
    const ValueType mBool;
    const ValueType mDouble;
    const ValueType mString;
    Symbol mPendingKey;
    bool mHasPendingKey = false;
    std::vector<char> mDecoded;
    // The set being filled last; the target set first.
    std::vector<PropertySetKeyBatch> mSets;
    Deque<int> mCounters;
    // Per open container: whether it pushed a set.
    std::vector<bool> mOpened;
};
} // namespace

namespace
{
// How many bytes of the text equal `value`, eight at a time: a byte of the word that matches is
// zero after the exclusive or, the sum below sets the top bit of exactly those bytes, and the
// multiplication adds those bits up in the top byte.
size_t CountByte(const char* pText, size_t length, char value)
{
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(value);
    size_t count = 0;
    size_t at = 0;
    for (; at + 8 <= length; at += 8)
    {
        uint64_t word;
        std::memcpy(&word, pText + at, sizeof(word));
        const uint64_t x = word ^ pattern;
        const uint64_t zeroes = ~(((x & kLow7) + kLow7) | x | kLow7);
        count += static_cast<size_t>(((zeroes >> 7) * 0x0101010101010101ull) >> 56);
    }
    for (; at < length; ++at)
        count += pText[at] == value ? 1 : 0;
    return count;
}
} // namespace

bool PropertySet::ImportJSON(Ptr<DataStream>& stream)
{
    Ptr<DataStream> source = std::move(stream);
    stream = nullptr;
    if (!source)
        return false;
    const uint64_t size = source->GetSize();
    if (size == 0 || size > 0xFFFFFFFFu)
        return false;
    // The read fills the whole buffer, so it is not cleared first.
    const size_t length = static_cast<size_t>(size);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[length]);
    if (!buffer)
        return false;
    DataStreamOp op;
    op.mpBuffer = buffer.get();
    op.mSize = static_cast<uint32_t>(size);
    if (!source->Read(op) || op.mProcessed != size)
        return false;
    // Every object member has a colon after its name, so counting colons is a cheap estimate of
    // the keys the target set receives (array elements are not counted; the index still grows
    // past the estimate when it must).
    const size_t colons = CountByte(buffer.get(), length, ':');
    PropertySetJSONReader reader(*this, colons);
    return JSONTextParser::Parse(buffer.get(), length, reader, nullptr);
}
