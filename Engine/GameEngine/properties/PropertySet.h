#pragma once

// PropertySet: the engine's keyed container of typed values. Every key is a Symbol, every value a
// PropertyValue of any described type. A set has an ordered list of parent sets; a key it lacks is
// looked up in its parents, depth first (each parent searched completely, its own parents
// included, before the next one). Sets that inherit from a set register as its children, so that
// a change reaches them (key callbacks, PropertySetCallbacks.cpp) and a dying parent detaches them.
//
// Keys are kept in a sorted index by the unsigned 64-bit CRC of their name: walking the keys of a
// set always means ascending CRC, never insertion order. A large set appends the keys it makes to
// the end of its index and finds them through a table of their positions until they are sorted
// in together (when they grow to a fraction of the index, or when anything walks or removes keys),
// so that making keys one at a time costs no more per key as the set grows. A set of fewer than
// 512 keys also finds them through a table of slots by CRC, so that a lookup, the commonest use
// of a set, reads one slot and the record instead of halving the index. Key records come from the pool
// "PropertySet::KeyInfo", callback records from "PropertySet::KeyCallbacks".
//
// The parent graph never holds a cycle: AddParent and RelinkParents refuse a parent that is this
// set, one of its ancestors or a set that has this set among its ancestors. Every walk through
// parents is bounded as well, so a graph made some other way cannot recurse without end.
//
// Main thread only; no locks.

#include <cstdint>
#include <vector>

#include "containers/List.h"
#include "containers/Set.h"
#include "core/jobs/CallbackQueues.h"
#include "core/memory/StdAllocator.h"
#include "core/object/Callbacks.h"
#include "core/object/Flags.h"
#include "core/object/FunctionBase.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/Symbol.h"
#include "properties/PropertyLookupCache.h"
#include "properties/PropertyValue.h"
#include "resources/HandleLock.h"

class ContainerInterface;
class DataStream;
class FunctionBase;
class HandleObjectInfo;
class PropertySet;

// The set's description (properties/PropertySetTypeSupport.cpp) and its stored name.
constexpr const char* MetaTypeNameOf(MetaTypeTag<PropertySet>)
{
    return "PropertySet";
}
template <>
MetaClassDescription* GetMetaClassDescription<PropertySet>();

// Sets are not reference counted: the child list holds plain pointers in counted holders.
inline void PtrModifyRefCount(PropertySet*, int) {}

using PropertySetChildList = List<Ptr<PropertySet>>;

// One entry of a set's parent list: the parent, and this set's node in the parent's child list
// while it is registered there (parents read from a file start unregistered).
struct PropertySetParentInfo
{
    Handle<PropertySet> mhParent;
    bool mbChildEntryEngaged = false;
    PropertySetChildList::iterator mChildEntry{};
};
constexpr const char* MetaTypeNameOf(MetaTypeTag<PropertySetParentInfo>)
{
    return "PropertySet::ParentInfo";
}
template <>
MetaClassDescription* GetMetaClassDescription<PropertySetParentInfo>();

class PropertySet : public WeakPointerID
{
public:
    // mPropertyFlags bits.
    enum : uint32_t
    {
        ePropFlag_RunTime = 0x10,
        ePropFlag_SaveInSaveGames = 0x100,
        ePropFlag_DontSaveInSaveGames = 0x200,
        ePropFlag_ExtraSetStored = 0x400,
        ePropFlag_NeverFromFile = 0x8000,
        ePropFlag_Excluded = 0x10000,
        ePropFlag_HasScriptCallbacks = 0x200000,
        ePropFlag_ChangedAtRunTime = 0x400000,
        ePropFlag_Embedded = 0x800000,
        ePropFlag_ImmediateCallbacks = 0x1000000,
        ePropFlag_OwnsAnonymousRecord = 0x2000000,
        ePropFlag_ParentNotStored = 0x8000000,
        // What copying and assignment carry over.
        kCopiedFlags = ePropFlag_Embedded | ePropFlag_ImmediateCallbacks,
    };

    // mModifiedFlags bits.
    enum : uint32_t
    {
        eMod_InModifiedList = 0x1,
        eMod_KeyCreated = 0x2,
        eMod_KeyRemoved = 0x4,
        eMod_ValueStored = 0x8,
        eMod_ParentAdded = 0x10,
        eMod_ParentRemoved = 0x20,
        eMod_CallbacksPending = 0x40,
        eMod_Dirty = 0x80,
        eMod_NeverImmediate = 0x100,
    };

    // FindKeyInfo modes.
    enum : int32_t
    {
        eFind_Local = 1,
        eFind_Create = 2,
        eFind_WithParents = 4,
    };

    // The deepest parent chain any walk follows.
    static constexpr int32_t kMaxParentDepth = 256;

    class KeyInfo
    {
    public:
        enum : uint32_t
        {
            eKeyFlag_CreatedInExcluded = 0x4,
            eKeyFlag_NeverPruned = 0x8,
            eKeyFlag_CallbacksRunning = 0x10,
            eKeyFlag_RemoveRequested = 0x20,
        };

        // Stores a copy of *pValue (a default object when null) of type pType in this key of
        // pOwner, with the change test and notifications of the key callbacks.
        void SetValue(PropertySet* pOwner, const void* pValue, MetaClassDescription* pType);
        // SetValue without the copy: when the key already holds a plain value of type pType (no
        // property set, no container), the two objects are exchanged by swap and *pValue is left
        // holding the key's former value. Any other key takes a copy and *pValue stays as it was.
        void ExchangeValue(PropertySet* pOwner, void* pValue, MetaClassDescription* pType,
                           void (*swap)(void* pA, void* pB));
        // Whether the key holds a value of pType equal to *pValue, by the type's own comparison
        // (false for a type without one).
        bool HoldsEqualValue(const void* pValue, MetaClassDescription* pType) const;

        uint32_t mFlags = 0;
        Symbol mKeyName;
        PropertyValue mValue;

        // Records are blocks of the "PropertySet::KeyInfo" pool (null when it is exhausted).
        static KeyInfo* Create(Symbol key);
        static void Dispose(KeyInfo* pInfo);
    };

    using ParentInfo = PropertySetParentInfo;
    using ParentList = List<ParentInfo>;
    using ChildList = PropertySetChildList;

    // The callbacks of one key of this set, in the set's insertion-ordered record list.
    struct KeyCallbacks
    {
        KeyCallbacks* mpOlder = nullptr;
        KeyCallbacks* mpNewer = nullptr;
        Symbol mKey;
        bool mbPending = false;
        bool mbPendingSaved = false;
        // Runs of the ring in progress: an emptied record is freed only when none is.
        int32_t mRunning = 0;
        Callbacks mCallbacks;
    };

    struct KeyEntry
    {
        uint64_t mCrc;
        KeyInfo* mpInfo;
    };
    // One slot of the set's lookup table by key CRC ({0, null} when empty).
    struct KeySlot
    {
        uint64_t mCrc;
        KeyInfo* mpInfo;
    };
    // Sets of at least this many keys find them through their index alone: a table for them
    // would cost a probe per key made, far into memory, in the large reads and builds.
    static constexpr size_t kSlottedBelow = 512;
    using KeyMap = std::vector<KeyEntry, StdAllocator<KeyEntry>>;

    PropertySet();
    PropertySet(const PropertySet& other);
    PropertySet& operator=(const PropertySet& other);
    ~PropertySet() override;

    void Clear(int32_t mode);

    // --- Keys ------------------------------------------------------------------------------------
    // The key record and the set that owns it (see eFind_*); null and null when not found.
    KeyInfo* FindKeyInfo(Symbol key, int32_t mode, PropertySet** ppOwner = nullptr);
    // FindKeyInfo(key, eFind_WithParents, ppOwner), answered without the walk when the same lookup
    // was made before and nothing it depends on has changed (properties/PropertyLookupCache.h).
    // Main thread only.
    KeyInfo* FindKeyInfoRemembered(Symbol key, PropertySet** ppOwner = nullptr);
    // The local key record, or null.
    KeyInfo* FindLocalKeyInfo(Symbol key) const;
    KeyInfo* CreateKeyInfo(Symbol key);
    // The value of the key, here or (when asked) through parents; null when not found. A local
    // hit, the usual answer, takes no call.
    void* GetKeyValuePtr(Symbol key, bool searchParents)
    {
        if (KeyInfo* info = FindLocalByCrc(key.GetCRC()))
            return info->mValue.GetValuePtr();
        return searchParents ? GetValuePtrInParents(key.GetCRC(), 0) : nullptr;
    }
    bool ExistKey(Symbol key, bool searchParents);
    bool ExistKeyInParents(Symbol key);
    bool IsKeyOnlyLocal(Symbol key) { return !ExistKeyInParents(key); }
    MetaClassDescription* GetKeyMetaClassDescription(Symbol key);
    PropertySet* GetKeyValuePropertySet(Symbol key, bool searchParents);
    void* CreateKey(Symbol key, MetaClassDescription* pType);
    void* CreateKeyIfMissing(Symbol key, MetaClassDescription* pType);
    void SetKeyValueIfAbsent(Symbol key, const void* pValue, MetaClassDescription* pType, bool force);
    bool RemoveKey(Symbol key);
    void ClearKeys(bool clearCallbacks);
    void GetKeys(Set<Symbol>& out, bool includeParents);
    // The same keys in the same ascending order, appended to a vector the caller may reuse from frame
    // to frame (no node allocated per key); the vector's earlier contents join the sort.
    void GetKeys(std::vector<Symbol>& out, bool includeParents);
    int32_t GetNumKeys(bool includeParents);
    KeyInfo* MakeKeyLocal(Symbol key);
    int32_t RemoveKeysSameAsParents();
    bool UpdateKeysFrom(PropertySet& other);
    bool HasAllKeysOf(PropertySet& other);
    bool Equals(PropertySet& other);

    // Typed conveniences over the general calls.
    template <class T>
    void SetKeyValue(Symbol key, const T& value, bool force = true)
    {
        SetKeyValueIfAbsent(key, &value, GetMetaClassDescription<T>(), force);
    }
    // The value of the key through parents when it has exactly type T, else null.
    template <class T>
    T* GetKeyValue(Symbol key)
    {
        PropertySet* owner = nullptr;
        KeyInfo* info = FindKeyInfo(key, eFind_WithParents, &owner);
        if (info == nullptr || info->mValue.GetType() != GetMetaClassDescription<T>())
            return nullptr;
        return static_cast<T*>(info->mValue.GetValuePtr());
    }

    // Whether values of the type are neither embedded sets nor containers: storing or releasing
    // one concerns no other object (no record to register, no delegate to bind or unbind).
    static bool IsPlainValueType(const MetaClassDescription* pType);

    // The local keys in ascending CRC order.
    const KeyMap& GetKeyMap() const
    {
        SettleKeys();
        return mKeyMap;
    }

    // --- Parents, children and the set's handle ------------------------------------------------
    bool AddParent(const Handle<PropertySet>& hParent, bool notifyKeys, bool checkChildList, bool atFront,
                   bool recurseEmbedded);
    void RemoveParent(const Handle<PropertySet>& hParent, int32_t mode, bool recurseEmbedded);
    void ClearParents(int32_t mode);
    bool MoveParentToFront(const Handle<PropertySet>& hParent);
    bool IsMyParent(const Handle<PropertySet>& hParent, bool recursive);
    // True when `pSet` is this set or one of its ancestors.
    bool IsSelfOrAncestor(const PropertySet* pSet, int32_t depth = 0);
    void GetParents(Set<Handle<PropertySet>, std::less<Handle<PropertySet>>>& out, bool recursive);
    Handle<PropertySet> GetKeyPropertySet(Symbol key);
    Handle<PropertySet> GetValuePropertySet(Symbol key, bool includeSelf);
    void RelinkParents();
    void DetachChildren();
    void ImportKeyValues(PropertySet& source, bool recurseParents, bool importParents,
                         const Handle<PropertySet>& hFilter, bool force);
    Handle<PropertySet> GetHandle();
    bool HasEmbeddedParent();
    void SetHandleObjectInfo(HandleObjectInfo* pRecord);
    HandleObjectInfo* GetHandleObjectInfo() const { return mpHandleObjectInfo; }

    // The completion of the set's asynchronous save, while one is pending (main thread only).
    CallbackToken& GetPendingSaveToken() { return mPendingSaveToken; }
    // Waits for (or takes over) every pending completion of an asynchronous save of the set, so
    // that none runs on it later.
    void CancelPendingSave();
    const ParentList& GetParentList() const { return mParentList; }
    const ChildList& GetChildList() const { return mChildList; }
    // Appends a parent entry that is not registered with the parent (a stored parent list being
    // read); RelinkParents registers it.
    void AppendUnlinkedParent(const Handle<PropertySet>& hParent);

    // Imports a JSON document (properties/PropertySetJSON.cpp); the caller's stream reference is
    // released in every case. False for an empty or unreadable stream or a document that does not
    // parse; values stored before a parse error stay.
    bool ImportJSON(Ptr<DataStream>& stream);

    static String GetEmbeddedSetName(HandleObjectInfo* pRecord, Symbol key);
    void RegisterEmbeddedSets(HandleObjectInfo* pRecord);
    void UnregisterEmbeddedSets();

    // --- Key callbacks and change propagation ---------------------------------------------------
    bool AddKeyCallback(Symbol key, FunctionBase* pDelegate, int32_t unused = 0);
    bool RemoveKeyCallback(Symbol key, const FunctionBase* pDelegate);
    // The same for a plain function, compared through a temporary delegate.
    template <class Arg>
    bool RemoveKeyCallback(Symbol key, void (*pFunction)(Arg))
    {
        FunctionImpl<Arg> pattern(pFunction);
        return RemoveKeyCallback(key, static_cast<const FunctionBase*>(&pattern));
    }
    bool HasKeyCallback(Symbol key, const FunctionBase* pDelegate);
    bool RemoveAllCallbacks(const void* pObject, Symbol key);
    void CallAllCallbacks(const void* pObject);
    void CallAllCallbacksOfFunction(const Set<const void*>& objects);
    void MarkKeyModified(Symbol key);
    void NotifyModified(uint32_t kind, PropertySet* pChanged, KeyInfo* pInfo);
    int32_t CallPendingKeyCallbacks(bool recurse);
    int32_t CallKeyCallbacks(Symbol key, KeyCallbacks* pRecord);
    void OnContainerChanged(Ptr<ContainerInterface> container);

    static void ProcessModifiedSets();
    // How many times ProcessModifiedSets ran, and the length of the list of modified sets.
    static int32_t GetProcessCount();
    static int32_t GetModifiedListLength();
    // The unchanged-sets switch ("Enable Callbacks For Unchanged Key Sets").
    static void SetCallbacksForUnchangedKeys(bool enable);
    static bool GetCallbacksForUnchangedKeys();
    static void RegisterGlobalPrefsCallbacks();
    static void UnregisterGlobalPrefsCallbacks();
    // Engine shutdown: runs the propagation once more and forgets whatever is still queued.
    static void ShutdownPropagation();

    int32_t GetKeyCallbackRecordCount() const { return mKeyCallbackCount; }
    KeyCallbacks* FindKeyCallbacks(Symbol key) const;

    // The record reading and the preferences set reach the fields directly.
    int32_t mPropVersion = 0;
    Flags mPropertyFlags;
    uint32_t mModifiedFlags = 0;

private:
    // Whether a remembered lookup went through this set since the last change to it.
    bool mbOnLookupPath = false;

    friend struct PropertySetDescriber;
    // An import's bulk key creation (properties/PropertySetJSON.cpp).
    friend class PropertySetKeyBatch;

    // The walk through parents; the path, when given, notes the parent records it goes through
    // and each set searched is marked as one a remembered lookup may depend on.
    KeyInfo* FindInHierarchy(uint64_t crc, PropertySet** ppOwner, int32_t depth,
                             PropertyLookupCache::Path* pPath = nullptr);
    // The parent's set as its handle gives it (loaded on demand), noted on the path when given.
    static PropertySet* ParentSetOf(const ParentInfo& parent, PropertyLookupCache::Path* pPath);
    // FindKeyInfoRemembered when the entry does not answer: walks, and fills the entry when the
    // walk can be remembered.
    [[gnu::noinline]] KeyInfo* RememberLookup(uint64_t crc, PropertyLookupCache::Entry& entry, PropertySet** ppOwner);
    // Called before every change to the set's keys or parents and at its destruction: when a
    // remembered lookup went through the set, every remembered lookup is forgotten.
    void ForgetLookupsThrough()
    {
        if (mbOnLookupPath)
            ForgetRememberedLookups();
    }
    void ForgetRememberedLookups();
    void* GetValuePtrInHierarchy(uint64_t crc, int32_t depth);
    // The same in the parents only (this set's depth given).
    void* GetValuePtrInParents(uint64_t crc, int32_t depth);
    template <class AddKey>
    void CollectKeys(const AddKey& add, bool includeParents, int32_t depth);
    void CollectAncestors(std::vector<PropertySet*>& seen, int32_t depth);
    Handle<PropertySet> GetKeyPropertySetAt(Symbol key, int32_t depth);
    Handle<PropertySet> GetValuePropertySetAt(Symbol key, bool includeSelf, int32_t depth);
    bool IsMyParentAt(const PropertySet* pSet, const HandleBase& handle, bool recursive, int32_t depth);
    void GetParentsAt(Set<Handle<PropertySet>, std::less<Handle<PropertySet>>>& out, bool recursive, int32_t depth);
    void ImportKeyValuesAt(PropertySet& source, bool recurseParents, bool importParents,
                           const Handle<PropertySet>& hFilter, bool force, int32_t depth);

    // The set that creation and removal act on: the last set of the redirect chain.
    PropertySet* GetRedirectTarget();
    PropertySet* ResolveRedirect() const;
    // The local key record with the CRC, or null. A set of fewer than kSlottedBelow keys finds it
    // in its slot table: a hit reads the slot at the CRC's home (CRC and record side by side, so
    // no record is read before its CRC matched) and then the record, whatever the set's size. The
    // key CRC is already well mixed, so its low bits pick the home slot. An empty slot holds CRC 0
    // and no record: a probe of a CRC 0 that meets one answers its null record, the right miss.
    KeyInfo* FindLocalByCrc(uint64_t crc) const
    {
        if (mKeySlotMask != 0) [[likely]]
        {
            const KeySlot* slots = mpKeySlots;
            const size_t mask = mKeySlotMask;
            for (size_t at = static_cast<size_t>(crc) & mask;; at = (at + 1) & mask)
            {
                if (slots[at].mCrc == crc)
                    return slots[at].mpInfo;
                if (slots[at].mpInfo == nullptr)
                    return nullptr;
            }
        }
        return FindLocalInIndex(crc);
    }
    // The same through the index, for a set without a slot table (large, empty, or one whose
    // table could not be had).
    [[gnu::noinline]] KeyInfo* FindLocalInIndex(uint64_t crc) const;
    KeyInfo* FindLocalWithAppendedKeys(uint64_t crc) const;
    // The slot table follows the index's keys (PropertySetKeySlots.cpp). A key entered in the
    // index is slotted after it; one taken out of the index is unslotted after it; a change of
    // many keys at once drops the table and rebuilds it from the index when done.
    void SlotKey(uint64_t crc, KeyInfo* pInfo);
    void UnslotKey(uint64_t crc);
    void RebuildKeySlots();
    void DropKeySlots();
    // The record with the CRC among `count` entries in ascending CRC order, or null. The search
    // halves the range without branching on the comparisons (which a branch predictor cannot
    // guess), keeping the last entry whose CRC is not above the one sought.
    static KeyInfo* FindInOrder(const KeyEntry* pEntries, size_t count, uint64_t crc)
    {
        if (count == 0)
            return nullptr;
        const KeyEntry* base = pEntries;
        while (count > 1)
        {
            const size_t half = count / 2;
            base = base[half].mCrc <= crc ? base + half : base;
            count -= half;
        }
        return base->mCrc == crc ? base->mpInfo : nullptr;
    }
    // Sorts the keys appended to the index into it.
    void SettleKeys() const
    {
        if (HasAppendedKeys())
            SortInAppendedKeys();
    }
    bool HasAppendedKeys() const { return mKeySlotMask == 0 && mpAppendedKeys != nullptr; }
    void SortInAppendedKeys() const;
    void EraseKeyInfo(KeyInfo* pInfo);
    void ReleaseKeyValue(KeyInfo* pInfo);
    void UnbindContainer(const PropertyValue& value);
    // After a value is stored: a set loaded as a resource is marked changed and kept from purging.
    void KeepRecordOfChange();
    bool AddChild(PropertySet* pChild, const Handle<PropertySet>& hThrough, bool checkChildList, ParentInfo& entry);
    void RemoveChild(ParentInfo& entry);
    bool WouldMakeCycle(PropertySet* pParent);
    // The pending passes of this set; answers the delegates called and the change kinds seen.
    int32_t RunPendingPasses(uint32_t* pKindsBefore);
    KeyCallbacks* FindOrAddKeyCallbacks(Symbol key);
    void FreeKeyCallbacks(KeyCallbacks* pRecord);
    // CallAllCallbacks for every delegate (null selection) or those a selection accepts.
    void CallAllSelected(const void* pSelection);
    void LeaveModifiedList();
    void ClearKeyCallbackRecords();
    void RemoveScriptCallbacks();
    void InsertParentInfo(const ParentInfo& info, bool atFront);

    KeyCallbacks* mpOldestCallbacks = nullptr;
    KeyCallbacks* mpNewestCallbacks = nullptr;
    int32_t mKeyCallbackCount = 0;
    // The size of the slot table less one, or 0 when the set has none (see mpKeySlots).
    uint32_t mKeySlotMask = 0;
    ParentList mParentList;
    ChildList mChildList;
    // Sorted by CRC, but for the keys appended after the first AppendedKeys::mSorted while
    // mpAppendedKeys is set; ordering them changes nothing a reader of the set can tell. A call
    // that walks the keys in order sorts them in first, so even a reading call changes these two
    // fields: like any other use of the set, it is made by one thread at a time.
    mutable KeyMap mKeyMap;
    // While mKeySlotMask is not 0, the slot table of the keys (mKeySlotMask + 1 slots, a power of
    // two, at most half of them used). Otherwise the record of the appended keys, only while
    // there are some (never copied with the set). A set has a slot table only below
    // kSlottedBelow keys and appends keys only from that many on, so the two share the field
    // and the set keeps the size of its pool's blocks (and of the objects that embed a set).
    struct AppendedKeys;
    union
    {
        KeySlot* mpKeySlots = nullptr;
        mutable AppendedKeys* mpAppendedKeys;
    };
    HandleObjectInfo* mpHandleObjectInfo = nullptr;
    CallbackToken mPendingSaveToken;

public:
    // When it resolves, key creation and removal act on the set it names (see GetRedirectTarget).
    HandleLock<PropertySet> mhRedirect;
};
