// Key callbacks, the change test of a stored value, change notification through a set's children,
// the list of modified sets and the propagation pass that runs their pending callbacks.
//
// Feedback between callbacks is bounded: 10 passes per set and run, at most N x 1500 list heads
// per propagation (N the list length at entry), and immediate sets (flag 0x1000000) that set off
// one another nest at most 10 runs deep; a change deeper than that waits for the next propagation.

#include <list>
#include <new>
#include <vector>

#include "containers/ContainerInterface.h"
#include "core/memory/ObjectPool.h"
#include "meta/MetaOperations.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "properties/PropertySetCacheRecords.h"
#include "properties/PropertySetTypeSupport.h"
#include "resources/HandleObjectInfo.h"

namespace
{
constexpr int32_t kMaxPasses = 10;
constexpr size_t kHeadsPerQueuedSet = 1500;

std::list<PropertySet*, StdAllocator<PropertySet*>>& ModifiedSets()
{
    static std::list<PropertySet*, StdAllocator<PropertySet*>> sList;
    return sList;
}

// The list's length, kept beside it at every change: a propagation with nothing queued (most of them)
// looks at this alone.
size_t gModifiedSetCount = 0;

void QueueModifiedPropertySet(PropertySet* set)
{
    auto& list = ModifiedSets();
    list.push_back(set);
    gModifiedSetCount = list.size();
}

bool gCallbacksForUnchangedKeys = false;
int32_t gProcessCount = 0;
// Immediate runs in progress, nested through callbacks that store into immediate sets.
int32_t gImmediateDepth = 0;

const Symbol kUnchangedKeySetsKey("Enable Callbacks For Unchanged Key Sets");

void OnUnchangedKeySetsChanged(bool enable)
{
    gCallbacksForUnchangedKeys = enable;
}

// The keys of a set's callback records (all, or the pending ones), oldest first: copied, since a
// callback may add or free records while they are walked. A set holds few such keys, so they
// usually stay on the stack; every agent set up runs through here.
class CallbackKeys
{
public:
    CallbackKeys(const PropertySet::KeyCallbacks* pOldest, bool pendingOnly)
    {
        for (const PropertySet::KeyCallbacks* record = pOldest; record != nullptr; record = record->mpNewer)
        {
            if (pendingOnly && !record->mbPending)
                continue;
            if (mCount < kOnStack)
                mOnStack[mCount] = record->mKey;
            else
                mOnHeap.push_back(record->mKey);
            ++mCount;
        }
    }
    size_t size() const { return mCount; }
    Symbol operator[](size_t i) const { return i < kOnStack ? mOnStack[i] : mOnHeap[i - kOnStack]; }

private:
    static constexpr size_t kOnStack = 8;
    Symbol mOnStack[kOnStack];
    std::vector<Symbol> mOnHeap;
    size_t mCount = 0;
};
} // namespace

// --- Storing a value -------------------------------------------------------------------------------

bool PropertySet::KeyInfo::HoldsEqualValue(const void* pValue, MetaClassDescription* pType) const
{
    if (pValue == nullptr || pType == nullptr || mValue.GetType() != pType)
        return false;
    MetaOperation equivalence = pType->GetOperation(eMetaOpId_Equivalence);
    if (equivalence == nullptr)
        return false;
    MetaOperationEquivalence compare;
    compare.mpOther = const_cast<void*>(pValue);
    equivalence(mValue.GetValuePtr(), pType, nullptr, &compare);
    return compare.mbEqual;
}

void PropertySet::KeyInfo::ExchangeValue(PropertySet* pOwner, void* pValue, MetaClassDescription* pType,
                                         void (*swap)(void* pA, void* pB))
{
    if (pValue == nullptr || swap == nullptr || mValue.GetType() != pType || !IsPlainValueType(pType))
    {
        SetValue(pOwner, pValue, pType);
        return;
    }
    if (!gCallbacksForUnchangedKeys && HoldsEqualValue(pValue, pType))
        return;
    // A plain value binds nothing to its set, so nothing is let go or bound around the exchange.
    swap(mValue.GetValuePtr(), pValue);
    pOwner->KeepRecordOfChange();
    pOwner->NotifyModified(eMod_ValueStored, pOwner, this);
}

void PropertySet::KeyInfo::SetValue(PropertySet* pOwner, const void* pValue, MetaClassDescription* pType)
{
    if (!gCallbacksForUnchangedKeys && HoldsEqualValue(pValue, pType))
        return;
    const bool cachedOwner = IsCachedResourceRecord(pOwner->mpHandleObjectInfo);
    if (PropertySet* old = mValue.GetPropertySet())
    {
        if (cachedOwner && old->mpHandleObjectInfo != nullptr)
            ResetEmbeddedSetRecord(old->mpHandleObjectInfo);
    }
    else
    {
        pOwner->UnbindContainer(mValue);
    }

    mValue.SetType(pValue, pType);

    if (PropertySet* embedded = mValue.GetPropertySet())
    {
        if (cachedOwner)
        {
            embedded->mPropertyFlags.Set(ePropFlag_Embedded);
            const String name = GetEmbeddedSetName(pOwner->mpHandleObjectInfo, mKeyName);
            if (HandleObjectInfo* record = RegisterEmbeddedSetRecord(Symbol(name.c_str()), embedded))
                embedded->SetHandleObjectInfo(record);
        }
    }
    else if (pOwner->mPropertyFlags.Test(ePropFlag_RunTime) && pType != nullptr &&
             pType->IsDerivedFrom(GetMetaClassDescription<ContainerInterface>()))
    {
        auto* container = static_cast<ContainerInterface*>(
            pType->CastToBase(mValue.GetValuePtr(), GetMetaClassDescription<ContainerInterface>()));
        if (container != nullptr)
            container->mModifiedCallbacks.AddCallback(
                NewMethodDelegate<PropertySet, Ptr<ContainerInterface>>(pOwner, &PropertySet::OnContainerChanged));
    }

    pOwner->KeepRecordOfChange();
    pOwner->NotifyModified(eMod_ValueStored, pOwner, this);
}

void PropertySet::KeepRecordOfChange()
{
    HandleObjectInfo* record = mpHandleObjectInfo;
    if (record != nullptr && !record->IsTemporary() && (record->mFlags & HandleObjectInfo::eFlag_NonPurgable) == 0)
    {
        record->SetNonPurgable(true);
        mPropertyFlags.Set(ePropFlag_ChangedAtRunTime);
    }
}

void PropertySet::OnContainerChanged(Ptr<ContainerInterface>)
{
    if (mPropertyFlags.Test(ePropFlag_RunTime))
        mModifiedFlags |= eMod_Dirty;
}

// --- Callback records ------------------------------------------------------------------------------

PropertySet::KeyCallbacks* PropertySet::FindKeyCallbacks(Symbol key) const
{
    for (KeyCallbacks* record = mpOldestCallbacks; record != nullptr; record = record->mpNewer)
        if (record->mKey == key)
            return record;
    return nullptr;
}

static_assert(ObjectFitsNamedPool<PropertySet::KeyCallbacks>(NamedPool::PropertySetKeyCallbacks),
              "PropertySet::KeyCallbacks outgrew the blocks of its pool");

PropertySet::KeyCallbacks* PropertySet::FindOrAddKeyCallbacks(Symbol key)
{
    if (KeyCallbacks* record = FindKeyCallbacks(key))
        return record;
    void* block =
        ObjectPool::GetNamedPool(NamedPool::PropertySetKeyCallbacks)->Allocate(sizeof(KeyCallbacks), "KeyCallbacks");
    if (block == nullptr)
        return nullptr;
    KeyCallbacks* record = ::new (block) KeyCallbacks();
    record->mKey = key;
    record->mpOlder = mpNewestCallbacks;
    if (mpNewestCallbacks != nullptr)
        mpNewestCallbacks->mpNewer = record;
    else
        mpOldestCallbacks = record;
    mpNewestCallbacks = record;
    ++mKeyCallbackCount;
    return record;
}

void PropertySet::FreeKeyCallbacks(KeyCallbacks* pRecord)
{
    if (pRecord->mpOlder != nullptr)
        pRecord->mpOlder->mpNewer = pRecord->mpNewer;
    else
        mpOldestCallbacks = pRecord->mpNewer;
    if (pRecord->mpNewer != nullptr)
        pRecord->mpNewer->mpOlder = pRecord->mpOlder;
    else
        mpNewestCallbacks = pRecord->mpOlder;
    --mKeyCallbackCount;
    pRecord->~KeyCallbacks();
    ObjectPool::GetNamedPool(NamedPool::PropertySetKeyCallbacks)->Free(pRecord);
}

void PropertySet::ClearKeyCallbackRecords()
{
    KeyCallbacks* record = mpOldestCallbacks;
    while (record != nullptr)
    {
        KeyCallbacks* next = record->mpNewer;
        if (record->mRunning > 0)
            record->mCallbacks.Clear(); // freed when its run ends
        else
            FreeKeyCallbacks(record);
        record = next;
    }
}

bool PropertySet::AddKeyCallback(Symbol key, FunctionBase* pDelegate, int32_t)
{
    KeyCallbacks* record = FindOrAddKeyCallbacks(key);
    if (record == nullptr)
    {
        delete pDelegate;
        return false;
    }
    if (!record->mCallbacks.AddCallback(pDelegate))
        return false;
    return true;
}

bool PropertySet::RemoveKeyCallback(Symbol key, const FunctionBase* pDelegate)
{
    KeyCallbacks* record = FindKeyCallbacks(key);
    if (record == nullptr || pDelegate == nullptr || !record->mCallbacks.RemoveCallback(pDelegate))
        return false;
    if (record->mCallbacks.IsEmpty() && record->mRunning == 0)
        FreeKeyCallbacks(record);
    return true;
}

bool PropertySet::HasKeyCallback(Symbol key, const FunctionBase* pDelegate)
{
    KeyCallbacks* record = FindKeyCallbacks(key);
    if (record == nullptr)
        return false;
    return pDelegate == nullptr || record->mCallbacks.Contains(pDelegate);
}

bool PropertySet::RemoveAllCallbacks(const void* pObject, Symbol key)
{
    bool removed = false;
    KeyCallbacks* record = mpOldestCallbacks;
    while (record != nullptr)
    {
        KeyCallbacks* next = record->mpNewer;
        if (key.IsEmpty() || record->mKey == key)
        {
            if (record->mCallbacks.RemoveCallbacksOfObject(pObject) > 0)
                removed = true;
            if (record->mCallbacks.IsEmpty() && record->mRunning == 0)
                FreeKeyCallbacks(record);
        }
        record = next;
    }
    return removed;
}

// --- Running callbacks -----------------------------------------------------------------------------

int32_t PropertySet::CallKeyCallbacks(Symbol key, KeyCallbacks* pRecord)
{
    KeyCallbacks* record = pRecord != nullptr ? pRecord : FindKeyCallbacks(key);
    if (record == nullptr)
        return 0;
    PropertySet* owner = nullptr;
    KeyInfo* info = FindKeyInfo(key, eFind_WithParents, &owner);
    if (info == nullptr || info->mValue.GetValuePtr() == nullptr)
        return 0;
    // A callback may store into the key; the delegates still to run read the value that started
    // the run (embedded sets are passed as they are).
    PropertyValue snapshot;
    const void* value = info->mValue.GetValuePtr();
    MetaClassDescription* type = info->mValue.GetType();
    if (info->mValue.GetPropertySet() == nullptr && snapshot.SetType(value, type))
        value = snapshot.GetValuePtr();

    const bool wasRunning = (info->mFlags & KeyInfo::eKeyFlag_CallbacksRunning) != 0;
    info->mFlags |= KeyInfo::eKeyFlag_CallbacksRunning;
    ++record->mRunning;
    const int32_t called = record->mCallbacks.Call(value, type);
    --record->mRunning;
    if (!wasRunning)
        info->mFlags &= ~KeyInfo::eKeyFlag_CallbacksRunning;
    if (record->mRunning == 0 && record->mCallbacks.IsEmpty())
        FreeKeyCallbacks(record);
    if ((info->mFlags & KeyInfo::eKeyFlag_RemoveRequested) != 0 && !wasRunning)
    {
        info->mFlags &= ~KeyInfo::eKeyFlag_RemoveRequested;
        owner->RemoveKey(key);
    }
    return called;
}

void PropertySet::LeaveModifiedList()
{
    if ((mModifiedFlags & eMod_InModifiedList) == 0)
        return;
    auto& list = ModifiedSets();
    list.remove(this);
    gModifiedSetCount = list.size();
    mModifiedFlags &= ~eMod_InModifiedList;
}

int32_t PropertySet::RunPendingPasses(uint32_t* pKindsBefore)
{
    int32_t passes = 0;
    int32_t called = 0;
    while ((mModifiedFlags & eMod_CallbacksPending) != 0)
    {
        if (passes == kMaxPasses)
            break;
        mModifiedFlags &= ~eMod_CallbacksPending;
        // Keys first, records found again for each: a callback may add or free records.
        const CallbackKeys pending(mpOldestCallbacks, true);
        for (size_t i = 0; i < pending.size(); ++i)
        {
            const Symbol key = pending[i];
            KeyCallbacks* record = FindKeyCallbacks(key);
            if (record == nullptr || !record->mbPending)
                continue;
            record->mbPending = false;
            called += CallKeyCallbacks(key, record);
        }
        ++passes;
    }
    if (passes == kMaxPasses)
    {
        // Changes made during the last pass are dropped.
        for (KeyCallbacks* record = mpOldestCallbacks; record != nullptr; record = record->mpNewer)
            record->mbPending = false;
        mModifiedFlags &= ~eMod_CallbacksPending;
    }
    LeaveModifiedList();
    if (pKindsBefore != nullptr)
        *pKindsBefore = mModifiedFlags;
    mModifiedFlags = mPropertyFlags.Test(ePropFlag_RunTime) ? (mModifiedFlags & eMod_Dirty) : 0;
    return called;
}

int32_t PropertySet::CallPendingKeyCallbacks(bool recurse)
{
    uint32_t kinds = 0;
    const int32_t called = RunPendingPasses(&kinds);
    if (recurse)
    {
        std::vector<PropertySet*> children;
        for (const Ptr<PropertySet>& child : mChildList)
            children.push_back(child.Get());
        for (PropertySet* child : children)
        {
            child->mModifiedFlags |= kinds;
            child->CallPendingKeyCallbacks(true);
        }
    }
    return called;
}

// --- Notification ----------------------------------------------------------------------------------

void PropertySet::NotifyModified(uint32_t kind, PropertySet* pChanged, KeyInfo* pInfo)
{
    // A set without key callbacks and without children takes nothing from a change but the dirty
    // mark of a run-time set: when that is there already (or not wanted), nothing below has an
    // effect, and the walk that decides whether the set sees the change is not needed.
    if (mpOldestCallbacks == nullptr && mChildList.empty() &&
        (!mPropertyFlags.Test(ePropFlag_RunTime) || (mModifiedFlags & eMod_Dirty) != 0))
        return;
    bool matched = false;
    if (pInfo != nullptr)
    {
        if (pChanged != this)
        {
            // A set that takes the key from elsewhere does not see the change, nor do its children.
            PropertySet* owner = nullptr;
            FindInHierarchy(pInfo->mKeyName.GetCRC(), &owner, 0);
            if (owner != pChanged)
                return;
        }
        for (KeyCallbacks* record = mpOldestCallbacks; record != nullptr; record = record->mpNewer)
        {
            if (record->mKey == pInfo->mKeyName)
            {
                record->mbPending = true;
                mModifiedFlags |= eMod_CallbacksPending;
                matched = true;
                break;
            }
        }
    }
    bool queued = false;
    if ((mModifiedFlags & eMod_InModifiedList) == 0 && matched)
    {
        mModifiedFlags |= kind;
        queued = true;
    }
    if (mPropertyFlags.Test(ePropFlag_RunTime))
        mModifiedFlags |= eMod_Dirty;
    if (mChildList.size() == 1)
    {
        // The usual case (an agent's chain of sets): nothing is walked after the one call, so a
        // callback that changes the list cannot upset the walk, and no copy is needed.
        mChildList.front()->NotifyModified(kind, pChanged, pInfo);
    }
    else if (!mChildList.empty())
    {
        // A callback of one child may change the list: the walk goes over a copy.
        std::vector<PropertySet*> children;
        for (const Ptr<PropertySet>& child : mChildList)
            children.push_back(child.Get());
        for (PropertySet* child : children)
            child->NotifyModified(kind, pChanged, pInfo);
    }
    if (matched && mPropertyFlags.Test(ePropFlag_ImmediateCallbacks) && (kind & eMod_NeverImmediate) == 0 &&
        gImmediateDepth < kMaxPasses)
    {
        ++gImmediateDepth;
        CallPendingKeyCallbacks(true);
        --gImmediateDepth;
        return;
    }
    if (queued && (mModifiedFlags & eMod_InModifiedList) == 0)
    {
        mModifiedFlags |= eMod_InModifiedList;
        QueueModifiedPropertySet(this);
    }
}

void PropertySet::MarkKeyModified(Symbol key)
{
    PropertySet* owner = nullptr;
    KeyInfo* info = FindKeyInfo(key, eFind_WithParents, &owner);
    if (info != nullptr)
        NotifyModified(eMod_ValueStored, this, info);
}

void PropertySet::ProcessModifiedSets()
{
    ++gProcessCount;
    if (gModifiedSetCount == 0)
        return;
    auto& list = ModifiedSets();
    const size_t limit = list.size() * kHeadsPerQueuedSet;
    size_t handled = 0;
    while (!list.empty() && handled < limit)
    {
        PropertySet* set = list.front();
        set->RunPendingPasses(nullptr);
        ++handled;
    }
}

int32_t PropertySet::GetProcessCount()
{
    return gProcessCount;
}

int32_t PropertySet::GetModifiedListLength()
{
    return static_cast<int32_t>(ModifiedSets().size());
}

// --- Calling every callback ------------------------------------------------------------------------

namespace
{
// Whether a delegate belongs to the caller's selection (no selection: every delegate).
struct CallSelection
{
    bool mbAll = true;
    const void* mpObject = nullptr;
    const Set<const void*>* mpObjects = nullptr;

    bool Selects(const FunctionBase* pDelegate) const
    {
        if (mbAll)
            return true;
        const void* object = pDelegate->GetObject();
        if (mpObjects != nullptr)
            return mpObjects->find(object) != mpObjects->end();
        return object == mpObject;
    }
};

bool SelectDelegate(const FunctionBase* pDelegate, const void* pContext)
{
    return static_cast<const CallSelection*>(pContext)->Selects(pDelegate);
}
} // namespace

void PropertySet::CallAllCallbacks(const void* pObject)
{
    CallSelection selection;
    selection.mbAll = pObject == nullptr;
    selection.mpObject = pObject;
    CallAllSelected(&selection);
}

void PropertySet::CallAllCallbacksOfFunction(const Set<const void*>& objects)
{
    CallSelection selection;
    selection.mbAll = false;
    selection.mpObjects = &objects;
    CallAllSelected(&selection);
}

void PropertySet::CallAllSelected(const void* pSelection)
{
    const CallSelection& selection = *static_cast<const CallSelection*>(pSelection);
    PropertySet& set = *this;
    bool anyDeferred = false;
    for (int32_t pass = 1; pass <= 10; ++pass)
    {
        int32_t calledThisPass = 0;
        const CallbackKeys keys(mpOldestCallbacks, false);
        for (size_t i = 0; i < keys.size(); ++i)
        {
            const Symbol key = keys[i];
            PropertySet::KeyCallbacks* record = set.FindKeyCallbacks(key);
            if (record == nullptr || record->mCallbacks.IsEmpty())
                continue;
            if (pass == 1)
                record->mbPendingSaved = record->mbPending;
            else if (!record->mbPending)
                continue;
            PropertySet* owner = nullptr;
            PropertySet::KeyInfo* info = set.FindKeyInfo(key, PropertySet::eFind_WithParents, &owner);
            if (info == nullptr || info->mValue.GetValuePtr() == nullptr ||
                owner->mPropertyFlags.Test(PropertySet::ePropFlag_Excluded))
                continue;
            bool skipped = false;
            ++record->mRunning;
            const int32_t called =
                selection.mbAll ? record->mCallbacks.Call(info->mValue.GetValuePtr(), info->mValue.GetType())
                                : record->mCallbacks.CallSelected(info->mValue.GetValuePtr(), info->mValue.GetType(),
                                                                  &SelectDelegate, &selection, &skipped);
            --record->mRunning;
            if (skipped)
                anyDeferred = true;
            if (called > 0)
            {
                record->mbPending = false;
                if (!skipped)
                    record->mbPendingSaved = false;
            }
            calledThisPass += called;
            if (record->mRunning == 0 && record->mCallbacks.IsEmpty())
                set.FreeKeyCallbacks(record);
        }
        if (calledThisPass == 0)
            break;
    }
    if (anyDeferred)
    {
        for (KeyCallbacks* record = mpOldestCallbacks; record != nullptr; record = record->mpNewer)
            record->mbPending = record->mbPending || record->mbPendingSaved;
        set.mModifiedFlags |= PropertySet::eMod_CallbacksPending;
        // The other objects' callbacks run at the next propagation.
        if ((mModifiedFlags & eMod_InModifiedList) == 0)
        {
            mModifiedFlags |= eMod_InModifiedList;
            QueueModifiedPropertySet(this);
        }
    }
}

// --- The unchanged-sets switch ---------------------------------------------------------------------

void PropertySet::SetCallbacksForUnchangedKeys(bool enable)
{
    gCallbacksForUnchangedKeys = enable;
}

bool PropertySet::GetCallbacksForUnchangedKeys()
{
    return gCallbacksForUnchangedKeys;
}

void PropertySet::RegisterGlobalPrefsCallbacks()
{
    Handle<PropertySet> prefs = GetGlobalPrefs();
    PropertySet* set = prefs.GetObject();
    if (set == nullptr)
        return;
    set->AddKeyCallback(kUnchangedKeySetsKey, new FunctionImpl<bool>(&OnUnchangedKeySetsChanged));
}

void PropertySet::UnregisterGlobalPrefsCallbacks()
{
    Handle<PropertySet> prefs = GetGlobalPrefs();
    if (PropertySet* set = prefs.GetObject())
        set->RemoveKeyCallback(kUnchangedKeySetsKey, &OnUnchangedKeySetsChanged);
}

void PropertySet::ShutdownPropagation()
{
    ProcessModifiedSets();
    auto& list = ModifiedSets();
    for (PropertySet* set : list)
        set->mModifiedFlags &= ~eMod_InModifiedList;
    list.clear();
    gModifiedSetCount = 0;
    gCallbacksForUnchangedKeys = false;
    gImmediateDepth = 0;
}
