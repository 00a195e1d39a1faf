// The set's life and its keys: construction, destruction, the key index and the key operations.
// Parents are in PropertySetParents.cpp, callbacks and propagation in PropertySetCallbacks.cpp.

#include "properties/PropertySet.h"

#include <algorithm>
#include <new>

#include "containers/ContainerInterface.h"
#include "core/memory/ObjectPool.h"
#include "core/object/Callbacks.h"
#include "meta/MetaOperations.h"
#include "properties/PropertyBucketSort.h"
#include "properties/PropertyKeySlots.h"
#include "properties/PropertySetCacheRecords.h"
#include "properties/PropertySetHooks.h"
#include "properties/PropertySetTypeSupport.h"
#include "resources/HandleObjectInfo.h"

void (*PropertySetHooks::spRemoveScriptCallbacks)(PropertySet*) = nullptr;

// --- Key records -----------------------------------------------------------------------------------

namespace
{
// Sets make and free key records by the thousand: the pool is looked up once (named pools live
// as long as the program).
ObjectPool* KeyInfoPool()
{
    static ObjectPool* const sPool = ObjectPool::GetNamedPool(NamedPool::PropertySetKeyInfo);
    return sPool;
}
} // namespace

static_assert(ObjectFitsNamedPool<PropertySet::KeyInfo>(NamedPool::PropertySetKeyInfo),
              "PropertySet::KeyInfo outgrew the blocks of its pool");

PropertySet::KeyInfo* PropertySet::KeyInfo::Create(Symbol key)
{
    void* block = KeyInfoPool()->Allocate(sizeof(KeyInfo), "KeyInfo");
    if (block == nullptr)
        return nullptr;
    KeyInfo* info = ::new (block) KeyInfo();
    info->mKeyName = key;
    return info;
}

void PropertySet::KeyInfo::Dispose(KeyInfo* pInfo)
{
    if (pInfo == nullptr)
        return;
    pInfo->~KeyInfo();
    KeyInfoPool()->Free(pInfo);
}

struct PropertySet::AppendedKeys
{
    // The index is sorted up to here; the slot table finds the keys after it.
    size_t mSorted = 0;
    PropertyKeySlots mSlots;
    // Working space of the sort.
    std::vector<uint32_t> mBucketStarts;
    std::vector<KeyEntry> mScratch;
};

// --- Life ------------------------------------------------------------------------------------------

PropertySet::PropertySet() = default;

PropertySet::PropertySet(const PropertySet& other) : WeakPointerID()
{
    mPropertyFlags.mFlags = other.mPropertyFlags.mFlags & kCopiedFlags;
    ImportKeyValues(const_cast<PropertySet&>(other), false, true, Handle<PropertySet>(), true);
}

PropertySet& PropertySet::operator=(const PropertySet& other)
{
    if (this == &other)
        return *this;
    mPropertyFlags.mFlags = (mPropertyFlags.mFlags & ~kCopiedFlags) | (other.mPropertyFlags.mFlags & kCopiedFlags);
    ImportKeyValues(const_cast<PropertySet&>(other), false, true, Handle<PropertySet>(), true);
    return *this;
}

PropertySet::~PropertySet()
{
    // A set made later at this address must not meet the lookups remembered through this one.
    ForgetLookupsThrough();
    // The completion of a save in flight would otherwise run on a dead set.
    CancelPendingSave();
    RemoveScriptCallbacks();
    mhRedirect.Clear();
    ClearParents(1);
    DetachChildren();
    RemoveScriptCallbacks();
    ClearKeys(true);
    LeaveModifiedList();
    if (mPropertyFlags.Test(ePropFlag_OwnsAnonymousRecord) && mpHandleObjectInfo != nullptr)
    {
        HandleObjectInfo* record = mpHandleObjectInfo;
        mpHandleObjectInfo = nullptr;
        mPropertyFlags.Clear(ePropFlag_OwnsAnonymousRecord);
        // Handles that outlive the set find an empty record, never the dead set; the set is
        // going away, so the record's cleared step is not run on it.
        record->AddFlags(HandleObjectInfo::eFlag_ClearedRun);
        record->SetObject(nullptr);
        record->mFlags &= ~HandleObjectInfo::eFlag_Loaded;
        record->ReleaseReference();
    }
    mpHandleObjectInfo = nullptr;
    // The field holds one or the other: the table is let go of first, the record then if any.
    DropKeySlots();
    delete mpAppendedKeys;
}

void PropertySet::CancelPendingSave()
{
    CallbackQueues* queues = GetCallbackQueues();
    while (mPendingSaveToken.HasRecord())
    {
        if (queues != nullptr)
            queues->CancelToken(mPendingSaveToken, 0);
        // The completion lets go of the token; one that ran before (or no queues) leaves it here.
        mPendingSaveToken.Reset();
    }
}

void PropertySet::Clear(int32_t mode)
{
    ClearParents(mode);
    DetachChildren();
    RemoveScriptCallbacks();
    ClearKeys(true);
}

void PropertySet::RemoveScriptCallbacks()
{
    if (!mPropertyFlags.Test(ePropFlag_HasScriptCallbacks))
        return;
    if (PropertySetHooks::spRemoveScriptCallbacks != nullptr)
        PropertySetHooks::spRemoveScriptCallbacks(this);
    mPropertyFlags.Clear(ePropFlag_HasScriptCallbacks);
}

// --- The key index ---------------------------------------------------------------------------------

namespace
{
// From this many keys on a set appends the keys it makes instead of inserting them in order (a
// smaller index moves in about the time a lookup takes). It is where sets stop keeping a slot
// table, since the table and the record of appended keys share their field.
constexpr size_t kAppendFrom = PropertySet::kSlottedBelow;
// The appended keys are sorted in when they are more than half as many as the sorted ones: the
// index then grows by half between two sortings in, so that each key is moved a few times in all
// however large the set grows.
constexpr size_t kSortedPerAppended = 2;

size_t LowerBoundIn(const PropertySet::KeyEntry* pEntries, size_t count, uint64_t crc)
{
    size_t low = 0;
    size_t high = count;
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (pEntries[middle].mCrc < crc)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool CrcBefore(const PropertySet::KeyEntry& a, const PropertySet::KeyEntry& b)
{
    return a.mCrc < b.mCrc;
}
} // namespace

PropertySet::KeyInfo* PropertySet::FindLocalWithAppendedKeys(uint64_t crc) const
{
    if (KeyInfo* info = FindInOrder(mKeyMap.data(), mpAppendedKeys->mSorted, crc))
        return info;
    const int64_t index = mpAppendedKeys->mSlots.Find(crc, mKeyMap.data());
    return index >= 0 ? mKeyMap[static_cast<size_t>(index)].mpInfo : nullptr;
}

void PropertySet::SortInAppendedKeys() const
{
    AppendedKeys* appended = mpAppendedKeys;
    mpAppendedKeys = nullptr;
    const auto middle = mKeyMap.begin() + static_cast<ptrdiff_t>(appended->mSorted);
    const size_t count = mKeyMap.size() - appended->mSorted;
    // Key CRCs are spread evenly: many are sorted by buckets.
    if (count < 256 || !BucketSortByKey(
                           &*middle, count, [](const KeyEntry& entry) { return entry.mCrc; }, appended->mScratch,
                           appended->mBucketStarts))
        std::sort(middle, mKeyMap.end(), CrcBefore);
    std::inplace_merge(mKeyMap.begin(), middle, mKeyMap.end(), CrcBefore);
    delete appended;
}

PropertySet::KeyInfo* PropertySet::FindLocalKeyInfo(Symbol key) const
{
    return FindLocalByCrc(key.GetCRC());
}

PropertySet::KeyInfo* PropertySet::CreateKeyInfo(Symbol key)
{
    KeyInfo* info = KeyInfo::Create(key);
    if (info == nullptr)
        return nullptr;
    if (mPropertyFlags.Test(ePropFlag_Excluded))
        info->mFlags = KeyInfo::eKeyFlag_CreatedInExcluded;
    const uint64_t crc = key.GetCRC();
    ForgetLookupsThrough();
    // A set that cannot have the record of its appended keys (no memory) inserts in order.
    if (!HasAppendedKeys() && mKeyMap.size() >= kAppendFrom)
    {
        DropKeySlots();
        mpAppendedKeys = new (std::nothrow) AppendedKeys();
        if (mpAppendedKeys != nullptr)
            mpAppendedKeys->mSorted = mKeyMap.size();
    }
    if (!HasAppendedKeys())
    {
        mKeyMap.insert(mKeyMap.begin() + static_cast<ptrdiff_t>(LowerBoundIn(mKeyMap.data(), mKeyMap.size(), crc)),
                       KeyEntry{crc, info});
    }
    else
    {
        AppendedKeys& appended = *mpAppendedKeys;
        mKeyMap.push_back(KeyEntry{crc, info});
        const size_t count = mKeyMap.size() - appended.mSorted;
        if (count * kSortedPerAppended > appended.mSorted)
            SortInAppendedKeys();
        else if (!appended.mSlots.Reserve(count, mKeyMap.data(), appended.mSorted, mKeyMap.size()))
            appended.mSlots.Place(crc, mKeyMap.size() - 1);
    }
    SlotKey(crc, info);
    NotifyModified(eMod_KeyCreated, this, info);
    return info;
}

void PropertySet::EraseKeyInfo(KeyInfo* pInfo)
{
    SettleKeys();
    const uint64_t crc = pInfo->mKeyName.GetCRC();
    const size_t at = LowerBoundIn(mKeyMap.data(), mKeyMap.size(), crc);
    if (at < mKeyMap.size() && mKeyMap[at].mpInfo == pInfo)
    {
        ForgetLookupsThrough();
        mKeyMap.erase(mKeyMap.begin() + static_cast<ptrdiff_t>(at));
        UnslotKey(crc);
    }
}

// --- Walks -----------------------------------------------------------------------------------------

PropertySet* PropertySet::ResolveRedirect() const
{
    return mhRedirect.IsNull() ? nullptr : mhRedirect.GetObject();
}

PropertySet* PropertySet::GetRedirectTarget()
{
    PropertySet* target = this;
    for (int32_t step = 0; step < kMaxParentDepth; ++step)
    {
        PropertySet* next = target->ResolveRedirect();
        if (next == nullptr || next == target)
            break;
        target = next;
    }
    return target;
}

PropertySet* PropertySet::ParentSetOf(const ParentInfo& parent, PropertyLookupCache::Path* pPath)
{
    HandleObjectInfo* record = parent.mhParent.GetHandleObjectInfo();
    PropertySet* set = record != nullptr ? static_cast<PropertySet*>(record->GetHandleObjectPointer()) : nullptr;
    if (pPath != nullptr)
        pPath->Note(record, set);
    return set;
}

PropertySet::KeyInfo* PropertySet::FindInHierarchy(uint64_t crc, PropertySet** ppOwner, int32_t depth,
                                                   PropertyLookupCache::Path* pPath)
{
    // Chains of sets with one parent each are the usual shape: the search walks them in this loop
    // and recurses only where a set has several parents.
    for (PropertySet* set = this; set != nullptr; ++depth)
    {
        if (pPath != nullptr)
            set->mbOnLookupPath = true;
        if (KeyInfo* info = set->FindLocalByCrc(crc))
        {
            *ppOwner = set;
            return info;
        }
        if (depth >= kMaxParentDepth || set->mParentList.empty())
            return nullptr;
        if (set->mParentList.size() == 1)
        {
            set = ParentSetOf(set->mParentList.front(), pPath);
            continue;
        }
        for (ParentInfo& parent : set->mParentList)
        {
            PropertySet* parentSet = ParentSetOf(parent, pPath);
            if (parentSet == nullptr)
                continue;
            if (KeyInfo* info = parentSet->FindInHierarchy(crc, ppOwner, depth + 1, pPath))
                return info;
        }
        return nullptr;
    }
    return nullptr;
}

PropertySet::KeyInfo* PropertySet::FindKeyInfo(Symbol key, int32_t mode, PropertySet** ppOwner)
{
    PropertySet* owner = nullptr;
    KeyInfo* info = nullptr;
    if (mode == eFind_WithParents)
    {
        info = FindInHierarchy(key.GetCRC(), &owner, 0);
    }
    else if (mode == eFind_Create)
    {
        PropertySet* set = this;
        info = set->FindLocalKeyInfo(key);
        for (int32_t step = 0; info == nullptr && step < kMaxParentDepth; ++step)
        {
            PropertySet* next = set->ResolveRedirect();
            if (next == nullptr || next == set)
                break;
            set = next;
            info = set->FindLocalKeyInfo(key);
        }
        if (info == nullptr)
            info = set->CreateKeyInfo(key);
        if (info != nullptr)
            owner = set;
    }
    else
    {
        info = FindLocalKeyInfo(key);
        if (info != nullptr)
            owner = this;
    }
    if (ppOwner != nullptr)
        *ppOwner = owner;
    return info;
}

void* PropertySet::GetValuePtrInHierarchy(uint64_t crc, int32_t depth)
{
    if (KeyInfo* info = FindLocalByCrc(crc))
        return info->mValue.GetValuePtr();
    return GetValuePtrInParents(crc, depth);
}

void* PropertySet::GetValuePtrInParents(uint64_t crc, int32_t depth)
{
    if (depth >= kMaxParentDepth)
        return nullptr;
    for (ParentInfo& parent : mParentList)
    {
        PropertySet* set = parent.mhParent.GetObject();
        if (set == nullptr)
            continue;
        if (void* value = set->GetValuePtrInHierarchy(crc, depth + 1))
            return value;
    }
    return nullptr;
}

bool PropertySet::ExistKey(Symbol key, bool searchParents)
{
    if (FindLocalKeyInfo(key) != nullptr)
        return true;
    return searchParents && ExistKeyInParents(key);
}

bool PropertySet::ExistKeyInParents(Symbol key)
{
    for (ParentInfo& parent : mParentList)
    {
        PropertySet* set = parent.mhParent.GetObject();
        PropertySet* owner = nullptr;
        if (set != nullptr && set->FindInHierarchy(key.GetCRC(), &owner, 1) != nullptr)
            return true;
    }
    return false;
}

MetaClassDescription* PropertySet::GetKeyMetaClassDescription(Symbol key)
{
    KeyInfo* info = FindKeyInfo(key, eFind_WithParents);
    return info != nullptr ? info->mValue.GetType() : nullptr;
}

PropertySet* PropertySet::GetKeyValuePropertySet(Symbol key, bool searchParents)
{
    KeyInfo* info = FindKeyInfo(key, searchParents ? eFind_WithParents : eFind_Local);
    return info != nullptr ? info->mValue.GetPropertySet() : nullptr;
}

// --- Creating and storing --------------------------------------------------------------------------

void* PropertySet::CreateKey(Symbol key, MetaClassDescription* pType)
{
    PropertySet* target = GetRedirectTarget();
    KeyInfo* info = target->FindLocalKeyInfo(key);
    if (info == nullptr)
        info = target->CreateKeyInfo(key);
    if (info == nullptr)
        return nullptr;
    info->SetValue(target, nullptr, pType);
    return info->mValue.GetValuePtr();
}

void* PropertySet::CreateKeyIfMissing(Symbol key, MetaClassDescription* pType)
{
    if (ExistKey(key, true))
        return nullptr;
    return CreateKey(key, pType);
}

void PropertySet::SetKeyValueIfAbsent(Symbol key, const void* pValue, MetaClassDescription* pType, bool force)
{
    if (!force && ExistKey(key, true))
        return;
    PropertySet* owner = nullptr;
    KeyInfo* info = FindKeyInfo(key, eFind_Create, &owner);
    if (info != nullptr)
        info->SetValue(owner, pValue, pType);
}

// --- Removing --------------------------------------------------------------------------------------

void PropertySet::UnbindContainer(const PropertyValue& value)
{
    MetaClassDescription* type = value.GetType();
    if (type == nullptr || !type->IsDerivedFrom(GetMetaClassDescription<ContainerInterface>()))
        return;
    auto* container = static_cast<ContainerInterface*>(
        type->CastToBase(value.GetValuePtr(), GetMetaClassDescription<ContainerInterface>()));
    if (container != nullptr)
        container->mModifiedCallbacks.RemoveCallbacksOfObject(this);
}

bool PropertySet::IsPlainValueType(const MetaClassDescription* pType)
{
    return pType != nullptr && !PropertyValue::IsPropertySetType(pType) &&
           !pType->IsDerivedFrom(GetMetaClassDescription<ContainerInterface>());
}

void PropertySet::ReleaseKeyValue(KeyInfo* pInfo)
{
    PropertySet* embedded = pInfo->mValue.GetPropertySet();
    if (embedded != nullptr)
    {
        if (IsCachedResourceRecord(mpHandleObjectInfo) && embedded->mpHandleObjectInfo != nullptr)
            ResetEmbeddedSetRecord(embedded->mpHandleObjectInfo);
    }
    else
    {
        // Container delegates bound to this set go with the value, whether or not the set is still
        // a run-time set: a delegate must never outlive the set it calls.
        UnbindContainer(pInfo->mValue);
    }
}

bool PropertySet::RemoveKey(Symbol key)
{
    PropertySet* target = GetRedirectTarget();
    KeyInfo* info = target->FindLocalKeyInfo(key);
    if (info == nullptr)
        return false;
    if ((info->mFlags & KeyInfo::eKeyFlag_CallbacksRunning) != 0)
    {
        info->mFlags |= KeyInfo::eKeyFlag_RemoveRequested;
        return true;
    }
    PropertySet* embedded = info->mValue.GetPropertySet();
    if (embedded != nullptr)
    {
        std::vector<PropertySet*> children;
        for (const Ptr<PropertySet>& child : embedded->mChildList)
            if (child && child->mPropertyFlags.Test(ePropFlag_Embedded))
                children.push_back(child.Get());
        if (!children.empty())
        {
            Handle<PropertySet> hReplacement;
            if (embedded->HasEmbeddedParent())
            {
                Handle<PropertySet> hFrom = target->GetValuePropertySet(key, false);
                PropertySet* from = hFrom.GetObject();
                KeyInfo* fromInfo = from != nullptr ? from->FindLocalKeyInfo(key) : nullptr;
                PropertySet* replacement = fromInfo != nullptr ? fromInfo->mValue.GetPropertySet() : nullptr;
                if (replacement != nullptr && replacement != embedded &&
                    embedded->IsMyParent(replacement->GetHandle(), true))
                    hReplacement = replacement->GetHandle();
            }
            Handle<PropertySet> hEmbedded = embedded->GetHandle();
            for (PropertySet* child : children)
            {
                child->RemoveParent(hEmbedded, 0, false);
                if (!hReplacement.IsNull())
                    child->AddParent(hReplacement, false, true, false, false);
            }
        }
    }
    target->ReleaseKeyValue(info);
    // Notify before the record goes, so the callbacks' records see the removal.
    target->NotifyModified(eMod_KeyRemoved, target, info);
    target->EraseKeyInfo(info);
    KeyInfo::Dispose(info);
    return true;
}

namespace
{
// How many key records ahead a walk over a large index asks the memory for.
constexpr size_t kPrefetchAhead = 8;
// From how many keys on ClearKeys frees the records in address order.
constexpr size_t kAddressOrderFrom = 256;

// Releasing a value does something only for embedded sets and containers (ReleaseKeyValue): a
// walk over many keys asks once per type whether its values are plain.
class ReleasedTypes
{
public:
    bool NeedsRelease(const MetaClassDescription* pType)
    {
        if (pType == nullptr)
            return false;
        for (int32_t i = 0; i < mPlainCount; ++i)
            if (mPlain[i] == pType)
                return false;
        if (!PropertySet::IsPlainValueType(pType))
            return true;
        if (mPlainCount < kRemembered)
            mPlain[mPlainCount++] = pType;
        return false;
    }

private:
    static constexpr int32_t kRemembered = 8;
    const MetaClassDescription* mPlain[kRemembered] = {};
    int32_t mPlainCount = 0;
};
} // namespace

void PropertySet::ClearKeys(bool clearCallbacks)
{
    if (clearCallbacks)
        ClearKeyCallbackRecords();
    PropertySet* set = this;
    ReleasedTypes released;
    for (int32_t step = 0; step < kMaxParentDepth; ++step)
    {
        set->SettleKeys();
        // The records are scattered over the pool: ask for a few ahead while releasing this one.
        const KeyMap& map = set->mKeyMap;
        for (size_t i = 0; i < map.size(); ++i)
        {
            if (i + kPrefetchAhead < map.size())
                __builtin_prefetch(map[i + kPrefetchAhead].mpInfo);
            if (released.NeedsRelease(map[i].mpInfo->mValue.GetType()))
                set->ReleaseKeyValue(map[i].mpInfo);
        }
        PropertySet* next = set->ResolveRedirect();
        if (next == nullptr || next == set)
            break;
        set = next;
    }
    // Take the index out first: destroying a value (an embedded set) may reach back into this set.
    KeyMap keys;
    set->SettleKeys();
    set->ForgetLookupsThrough();
    keys.swap(set->mKeyMap);
    set->DropKeySlots();
    // Many records go back to the pool in address order: the walk reads memory in order, and the
    // records the pool hands out next (last freed, first out) follow each other in memory again
    // instead of lying in the scattered order of the key CRCs.
    if (keys.size() >= kAddressOrderFrom)
    {
        std::vector<KeyInfo*> records(keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            records[i] = keys[i].mpInfo;
        std::vector<KeyInfo*> scratch;
        std::vector<uint32_t> starts;
        if (BucketSortByKey(
                records.data(), records.size(),
                [](const KeyInfo* pInfo) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pInfo)); }, scratch,
                starts))
        {
            for (KeyInfo* info : records)
                KeyInfo::Dispose(info);
            return;
        }
    }
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (i + kPrefetchAhead < keys.size())
            __builtin_prefetch(keys[i + kPrefetchAhead].mpInfo);
        KeyInfo::Dispose(keys[i].mpInfo);
    }
}

// --- Queries over the hierarchy --------------------------------------------------------------------

template <class AddKey>
void PropertySet::CollectKeys(const AddKey& add, bool includeParents, int32_t depth)
{
    for (const KeyEntry& entry : GetKeyMap())
        add(Symbol(entry.mCrc));
    if (!includeParents || depth >= kMaxParentDepth)
        return;
    for (ParentInfo& parent : mParentList)
        if (PropertySet* set = parent.mhParent.GetObject())
            set->CollectKeys(add, true, depth + 1);
}

void PropertySet::GetKeys(Set<Symbol>& out, bool includeParents)
{
    CollectKeys([&out](Symbol key) { out.insert(key); }, includeParents, 0);
}

void PropertySet::GetKeys(std::vector<Symbol>& out, bool includeParents)
{
    CollectKeys([&out](Symbol key) { out.push_back(key); }, includeParents, 0);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void PropertySet::CollectAncestors(std::vector<PropertySet*>& seen, int32_t depth)
{
    if (depth >= kMaxParentDepth)
        return;
    for (ParentInfo& parent : mParentList)
    {
        PropertySet* set = parent.mhParent.GetObject();
        if (set == nullptr || std::find(seen.begin(), seen.end(), set) != seen.end())
            continue;
        seen.push_back(set);
        set->CollectAncestors(seen, depth + 1);
    }
}

int32_t PropertySet::GetNumKeys(bool includeParents)
{
    int32_t count = static_cast<int32_t>(mKeyMap.size());
    if (!includeParents)
        return count;
    std::vector<PropertySet*> ancestors{this};
    CollectAncestors(ancestors, 0);
    for (size_t i = 1; i < ancestors.size(); ++i)
        count += static_cast<int32_t>(ancestors[i]->mKeyMap.size());
    return count;
}

PropertySet::KeyInfo* PropertySet::MakeKeyLocal(Symbol key)
{
    PropertySet* target = GetRedirectTarget();
    if (KeyInfo* local = target->FindLocalKeyInfo(key))
        return local;
    PropertySet* owner = nullptr;
    KeyInfo* found = nullptr;
    for (ParentInfo& parent : target->mParentList)
    {
        PropertySet* set = parent.mhParent.GetObject();
        if (set != nullptr && (found = set->FindInHierarchy(key.GetCRC(), &owner, 1)) != nullptr)
            break;
    }
    if (found == nullptr)
        return nullptr;
    KeyInfo* local = target->CreateKeyInfo(key);
    if (local == nullptr)
        return nullptr;
    if (PropertySet* inherited = found->mValue.GetPropertySet())
    {
        local->SetValue(target, nullptr, found->mValue.GetType());
        PropertySet* made = local->mValue.GetPropertySet();
        if (made != nullptr)
        {
            made->mPropertyFlags.Set(inherited->mPropertyFlags.mFlags & kCopiedFlags);
            made->GetHandle();
            made->AddParent(inherited->GetHandle(), false, true, false, false);
        }
    }
    else
    {
        local->SetValue(target, found->mValue.GetValuePtr(), found->mValue.GetType());
    }
    return local;
}

int32_t PropertySet::RemoveKeysSameAsParents()
{
    Set<Symbol> keys;
    GetKeys(keys, false);
    int32_t removed = 0;
    for (Symbol key : keys)
    {
        KeyInfo* info = FindLocalKeyInfo(key);
        if (info == nullptr || (info->mFlags & KeyInfo::eKeyFlag_NeverPruned) != 0 || info->mValue.IsEmpty())
            continue;
        for (ParentInfo& parent : mParentList)
        {
            PropertySet* set = parent.mhParent.GetObject();
            PropertySet* owner = nullptr;
            KeyInfo* inherited = set != nullptr ? set->FindInHierarchy(key.GetCRC(), &owner, 1) : nullptr;
            if (inherited == nullptr || inherited->mValue.GetValuePtr() == nullptr)
                continue;
            // Only values of one type can be the same value: another type is a different value.
            if (inherited->mValue.GetType() != info->mValue.GetType())
                continue;
            if (MetaEquals(info->mValue.GetValuePtr(), info->mValue.GetType(), inherited->mValue.GetValuePtr()))
            {
                RemoveKey(key);
                ++removed;
                break;
            }
        }
    }
    return removed;
}

bool PropertySet::UpdateKeysFrom(PropertySet& other)
{
    if (other.mPropertyFlags.Test(ePropFlag_Excluded))
        return false;
    bool changed = false;
    KeyMap keys = other.GetKeyMap();
    for (const KeyEntry& entry : keys)
    {
        const PropertyValue& value = entry.mpInfo->mValue;
        if (value.GetValuePtr() == nullptr)
            continue;
        const Symbol key(entry.mCrc);
        PropertySet* owner = nullptr;
        KeyInfo* mine = FindKeyInfo(key, eFind_WithParents, &owner);
        if (mine == nullptr)
        {
            SetKeyValueIfAbsent(key, value.GetValuePtr(), value.GetType(), true);
            changed = true;
        }
        else if (mine->mValue.GetType() != value.GetType())
        {
            PropertyValue converted;
            if (!converted.SetType(nullptr, value.GetType()))
                continue;
            MetaOperationConvertFrom convert;
            convert.mpFrom = mine->mValue.GetValuePtr();
            convert.mpFromDescription = mine->mValue.GetType();
            PerformMetaOperation(converted.GetValuePtr(), value.GetType(), nullptr, eMetaOpId_ConvertFrom,
                                 &MetaOperation_ConvertFrom_Default, &convert);
            SetKeyValueIfAbsent(key, converted.GetValuePtr(), value.GetType(), true);
            changed = true;
        }
    }
    return changed;
}

bool PropertySet::HasAllKeysOf(PropertySet& other)
{
    for (const KeyEntry& entry : other.GetKeyMap())
        if (GetValuePtrInHierarchy(entry.mCrc, 0) == nullptr)
            return false;
    return true;
}

bool PropertySet::Equals(PropertySet& other)
{
    if (mParentList.size() != other.mParentList.size() || mKeyMap.size() != other.mKeyMap.size())
        return false;
    auto mine = mParentList.begin();
    for (const ParentInfo& parent : other.mParentList)
    {
        if (!(mine->mhParent == parent.mhParent))
            return false;
        ++mine;
    }
    for (const KeyEntry& entry : other.GetKeyMap())
    {
        const PropertyValue& value = entry.mpInfo->mValue;
        if (value.GetValuePtr() == nullptr)
            continue;
        KeyInfo* local = FindLocalKeyInfo(Symbol(entry.mCrc));
        if (local == nullptr || local->mValue.GetType() != value.GetType() ||
            !MetaEquals(local->mValue.GetValuePtr(), value.GetType(), value.GetValuePtr()))
            return false;
    }
    return true;
}
