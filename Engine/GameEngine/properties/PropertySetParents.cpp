// Parents, children, imports, embedded sets and the set's own handle.

#include <algorithm>
#include <cstdio>

#include "core/hashing/CRC.h"
#include "core/text/HexDigits.h"
#include "core/text/String.h"
#include "properties/PropertySet.h"
#include "properties/PropertySetCacheRecords.h"
#include "properties/PropertySetTypeSupport.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"

// --- Children --------------------------------------------------------------------------------------

void PropertySet::SetHandleObjectInfo(HandleObjectInfo* pRecord)
{
    if (mpHandleObjectInfo == nullptr)
        mpHandleObjectInfo = pRecord;
}

bool PropertySet::AddChild(PropertySet* pChild, const Handle<PropertySet>& hThrough, bool checkChildList,
                           ParentInfo& entry)
{
    if (checkChildList)
        for (const Ptr<PropertySet>& child : mChildList)
            if (child.Get() == pChild)
                return false;
    // The record is adopted before it is locked, so the last child's departure unlocks the same one.
    SetHandleObjectInfo(hThrough.GetHandleObjectInfo());
    if (mChildList.empty() && mpHandleObjectInfo != nullptr)
        mpHandleObjectInfo->ModifyLockCount(1);
    entry.mChildEntry = mChildList.insert(mChildList.end(), Ptr<PropertySet>(pChild));
    entry.mbChildEntryEngaged = true;
    return true;
}

void PropertySet::RemoveChild(ParentInfo& entry)
{
    if (!entry.mbChildEntryEngaged)
        return;
    entry.mbChildEntryEngaged = false;
    mChildList.erase(entry.mChildEntry);
    entry.mChildEntry = ChildList::iterator{};
    if (mChildList.empty() && mpHandleObjectInfo != nullptr)
        mpHandleObjectInfo->ModifyLockCount(-1);
}

// --- Ancestry --------------------------------------------------------------------------------------

bool PropertySet::IsSelfOrAncestor(const PropertySet* pSet, int32_t depth)
{
    if (pSet == this)
        return true;
    if (depth >= kMaxParentDepth)
        return true; // too deep to tell: treat as related, so no cycle can be made through it
    for (ParentInfo& parent : mParentList)
    {
        PropertySet* set = parent.mhParent.GetObject();
        if (set != nullptr && set->IsSelfOrAncestor(pSet, depth + 1))
            return true;
    }
    return false;
}

bool PropertySet::WouldMakeCycle(PropertySet* pParent)
{
    return pParent->IsSelfOrAncestor(this, 0);
}

bool PropertySet::IsMyParentAt(const PropertySet* pSet, const HandleBase& handle, bool recursive, int32_t depth)
{
    if (pSet == this)
        return true;
    for (ParentInfo& parent : mParentList)
        if (parent.mhParent == handle)
            return true;
    if (!recursive || depth >= kMaxParentDepth)
        return false;
    for (ParentInfo& parent : mParentList)
    {
        PropertySet* set = parent.mhParent.GetObject();
        if (set != nullptr && set->IsMyParentAt(pSet, handle, true, depth + 1))
            return true;
    }
    return false;
}

bool PropertySet::IsMyParent(const Handle<PropertySet>& hParent, bool recursive)
{
    return IsMyParentAt(hParent.GetObject(), hParent, recursive, 0);
}

// --- Adding and removing parents -------------------------------------------------------------------

void PropertySet::InsertParentInfo(const ParentInfo& info, bool atFront)
{
    ForgetLookupsThrough();
    if (atFront)
        mParentList.push_front(info);
    else
        mParentList.push_back(info);
}

bool PropertySet::AddParent(const Handle<PropertySet>& hParent, bool notifyKeys, bool checkChildList, bool atFront,
                            bool recurseEmbedded)
{
    PropertySet* parent = hParent.GetObject();
    if (parent == nullptr)
        return true;
    if (IsMyParent(hParent, true))
        return false;
    // A parent that already inherits from this set would close a loop that every walk follows.
    if (WouldMakeCycle(parent))
        return false;
    ParentInfo info;
    info.mhParent = hParent;
    if (parent->AddChild(this, hParent, checkChildList, info))
    {
        InsertParentInfo(info, atFront);
        // The list holds its own copy of the entry; the local one must not look registered.
        info.mbChildEntryEngaged = false;
    }
    if (recurseEmbedded)
    {
        KeyMap keys = GetKeyMap();
        for (const KeyEntry& entry : keys)
        {
            PropertySet* mine = entry.mpInfo->mValue.GetPropertySet();
            if (mine == nullptr)
                continue;
            PropertySet* theirs = parent->GetKeyValuePropertySet(Symbol(entry.mCrc), true);
            if (theirs == nullptr || theirs == mine)
                continue;
            Handle<PropertySet> hTheirs = theirs->GetHandle();
            if (mine->IsMyParent(hTheirs, false))
                continue;
            mine->AddParent(hTheirs, notifyKeys, checkChildList, atFront, true);
        }
    }
    NotifyModified(eMod_ParentAdded, nullptr, nullptr);
    if (notifyKeys)
    {
        Set<Symbol> keys;
        parent->GetKeys(keys, true);
        for (Symbol key : keys)
        {
            PropertySet* owner = nullptr;
            if (KeyInfo* info = FindKeyInfo(key, eFind_WithParents, &owner))
                NotifyModified(eMod_ValueStored, this, info);
        }
    }
    return true;
}

void PropertySet::RemoveParent(const Handle<PropertySet>& hParent, int32_t mode, bool recurseEmbedded)
{
    PropertySet* parent = hParent.GetObject();
    if (parent == nullptr)
        return;
    if (mode == 2)
        mode = 1;
    Set<Symbol> overrides;
    if (mode == 1)
    {
        for (const KeyEntry& entry : GetKeyMap())
        {
            const Symbol key(entry.mCrc);
            if (GetKeyPropertySet(key) == hParent)
                overrides.insert(key);
        }
    }
    auto it = std::find_if(mParentList.begin(), mParentList.end(),
                           [&](const ParentInfo& info) { return info.mhParent == hParent; });
    if (it == mParentList.end())
        return;
    if (it->mbChildEntryEngaged)
        parent->RemoveChild(*it);
    ForgetLookupsThrough();
    mParentList.erase(it);
    for (Symbol key : overrides)
        RemoveKey(key);
    if (recurseEmbedded)
    {
        KeyMap keys = GetKeyMap();
        for (const KeyEntry& entry : keys)
        {
            PropertySet* mine = entry.mpInfo->mValue.GetPropertySet();
            if (mine == nullptr)
                continue;
            PropertySet* theirs = parent->GetKeyValuePropertySet(Symbol(entry.mCrc), true);
            if (theirs == nullptr)
                continue;
            Handle<PropertySet> hTheirs = theirs->GetHandle();
            if (theirs == mine || mine->IsMyParent(hTheirs, false))
                mine->RemoveParent(hTheirs, 0, true);
        }
    }
    NotifyModified(eMod_ParentRemoved, nullptr, nullptr);
}

void PropertySet::ClearParents(int32_t mode)
{
    if (mParentList.empty())
        return;
    for (ParentInfo& info : mParentList)
    {
        HandleObjectInfo* record = info.mhParent.GetHandleObjectInfo();
        // Only a parent that is loaded already: clearing never loads.
        PropertySet* parent = record != nullptr ? static_cast<PropertySet*>(record->GetObject()) : nullptr;
        if (parent != nullptr && info.mbChildEntryEngaged)
            parent->RemoveChild(info);
    }
    ForgetLookupsThrough();
    mParentList.clear();
    NotifyModified(mode == 1 ? (eMod_ParentRemoved | eMod_NeverImmediate) : eMod_ParentRemoved, nullptr, nullptr);
}

bool PropertySet::MoveParentToFront(const Handle<PropertySet>& hParent)
{
    PropertySet* parent = hParent.GetObject();
    if (parent == nullptr)
        return false;
    auto it = std::find_if(mParentList.begin(), mParentList.end(),
                           [&](const ParentInfo& info) { return info.mhParent == hParent; });
    if (it == mParentList.end())
        return false;
    // splice keeps the entry (and its child node) as it is.
    ForgetLookupsThrough();
    mParentList.splice(mParentList.begin(), mParentList, it);
    ParentInfo& front = mParentList.front();
    if (!front.mbChildEntryEngaged)
        parent->AddChild(this, hParent, false, front);
    return true;
}

void PropertySet::GetParentsAt(Set<Handle<PropertySet>, std::less<Handle<PropertySet>>>& out, bool recursive,
                               int32_t depth)
{
    for (ParentInfo& info : mParentList)
    {
        PropertySet* parent = info.mhParent.GetObject();
        if (parent == nullptr)
            continue;
        out.insert(info.mhParent);
        if (recursive && depth < kMaxParentDepth)
            parent->GetParentsAt(out, true, depth + 1);
    }
}

void PropertySet::GetParents(Set<Handle<PropertySet>, std::less<Handle<PropertySet>>>& out, bool recursive)
{
    GetParentsAt(out, recursive, 0);
}

Handle<PropertySet> PropertySet::GetKeyPropertySetAt(Symbol key, int32_t depth)
{
    if (depth < kMaxParentDepth)
    {
        for (ParentInfo& info : mParentList)
        {
            PropertySet* parent = info.mhParent.GetObject();
            PropertySet* owner = nullptr;
            if (parent == nullptr || parent->FindInHierarchy(key.GetCRC(), &owner, depth + 1) == nullptr)
                continue;
            if (!parent->ExistKeyInParents(key))
                return info.mhParent;
            return parent->GetKeyPropertySetAt(key, depth + 1);
        }
    }
    if (FindLocalKeyInfo(key) != nullptr)
        return GetHandle();
    return Handle<PropertySet>();
}

Handle<PropertySet> PropertySet::GetKeyPropertySet(Symbol key)
{
    return GetKeyPropertySetAt(key, 0);
}

Handle<PropertySet> PropertySet::GetValuePropertySetAt(Symbol key, bool includeSelf, int32_t depth)
{
    if (includeSelf && FindLocalKeyInfo(key) != nullptr)
        return GetHandle();
    if (depth >= kMaxParentDepth)
        return Handle<PropertySet>();
    for (ParentInfo& info : mParentList)
    {
        PropertySet* parent = info.mhParent.GetObject();
        if (parent == nullptr)
            continue;
        Handle<PropertySet> found = parent->GetValuePropertySetAt(key, true, depth + 1);
        if (!found.IsNull())
            return found;
    }
    return Handle<PropertySet>();
}

Handle<PropertySet> PropertySet::GetValuePropertySet(Symbol key, bool includeSelf)
{
    return GetValuePropertySetAt(key, includeSelf, 0);
}

void PropertySet::AppendUnlinkedParent(const Handle<PropertySet>& hParent)
{
    ParentInfo info;
    info.mhParent = hParent;
    ForgetLookupsThrough();
    mParentList.push_back(info);
}

void PropertySet::RelinkParents()
{
    for (auto it = mParentList.begin(); it != mParentList.end();)
    {
        PropertySet* parent = it->mhParent.GetObject();
        if (it->mbChildEntryEngaged || parent == nullptr)
        {
            ++it;
            continue;
        }
        // Stored parent lists may name each other: an entry that closes a loop is dropped.
        if (parent == this || parent->IsSelfOrAncestor(this, 0))
        {
            ForgetLookupsThrough();
            it = mParentList.erase(it);
            continue;
        }
        parent->AddChild(this, it->mhParent, false, *it);
        ++it;
    }
}

void PropertySet::DetachChildren()
{
    // Each child's entry is found by the node it holds in this list, so a child lets go of this
    // set even when the record its entry names no longer leads here.
    while (!mChildList.empty())
    {
        ChildList::iterator node = mChildList.begin();
        PropertySet* child = node->Get();
        auto it = std::find_if(child->mParentList.begin(), child->mParentList.end(), [&](const ParentInfo& info) {
            return info.mbChildEntryEngaged && &*info.mChildEntry == &*node;
        });
        if (it == child->mParentList.end())
        {
            // Not listed by the child: only the node goes.
            mChildList.erase(node);
            if (mChildList.empty() && mpHandleObjectInfo != nullptr)
                mpHandleObjectInfo->ModifyLockCount(-1);
            continue;
        }
        RemoveChild(*it);
        child->ForgetLookupsThrough();
        child->mParentList.erase(it);
        child->NotifyModified(eMod_ParentRemoved, nullptr, nullptr);
    }
}

// --- Imports ---------------------------------------------------------------------------------------

void PropertySet::ImportKeyValuesAt(PropertySet& source, bool recurseParents, bool importParents,
                                    const Handle<PropertySet>& hFilter, bool force, int32_t depth)
{
    PropertySet* filter = hFilter.GetObject();
    if (!source.mPropertyFlags.Test(ePropFlag_Excluded))
    {
        KeyMap keys = source.GetKeyMap();
        for (const KeyEntry& entry : keys)
        {
            const PropertyValue& value = entry.mpInfo->mValue;
            if (value.IsEmpty())
                continue;
            const Symbol key(entry.mCrc);
            if (filter != nullptr && !filter->ExistKey(key, true))
                continue;
            SetKeyValueIfAbsent(key, value.GetValuePtr(), value.GetType(), force);
        }
    }
    if (!recurseParents && !importParents)
        return;
    if (depth >= kMaxParentDepth)
        return;
    std::vector<Handle<PropertySet>> parents;
    for (const ParentInfo& info : source.mParentList)
        parents.push_back(info.mhParent);
    for (const Handle<PropertySet>& hParent : parents)
    {
        PropertySet* parent = hParent.GetObject();
        if (recurseParents && parent != nullptr)
            ImportKeyValuesAt(*parent, recurseParents, importParents, hFilter, false, depth + 1);
        if (!importParents || parent == this)
            continue;
        if (std::any_of(mParentList.begin(), mParentList.end(),
                        [&](const ParentInfo& info) { return info.mhParent == hParent; }))
            continue;
        if (filter != nullptr && !(hParent == hFilter))
            continue;
        if (parent != nullptr && parent->mPropertyFlags.Test(ePropFlag_Excluded))
            continue;
        AddParent(hParent, false, false, false, false);
    }
}

void PropertySet::ImportKeyValues(PropertySet& source, bool recurseParents, bool importParents,
                                  const Handle<PropertySet>& hFilter, bool force)
{
    ImportKeyValuesAt(source, recurseParents, importParents, hFilter, force, 0);
}

// --- The set's handle ------------------------------------------------------------------------------

Handle<PropertySet> PropertySet::GetHandle()
{
    if (mpHandleObjectInfo != nullptr)
        return Handle<PropertySet>(mpHandleObjectInfo);
    if (!mChildList.empty())
    {
        PropertySet* child = mChildList.front().Get();
        for (const ParentInfo& info : child->mParentList)
        {
            HandleObjectInfo* record = info.mhParent.GetHandleObjectInfo();
            if (record != nullptr && record->GetObject() == this)
            {
                mpHandleObjectInfo = record;
                return Handle<PropertySet>(record);
            }
        }
        return Handle<PropertySet>();
    }
    HandleObjectInfoTable* table = HandleObjectInfoTable::Get();
    if (table == nullptr)
        return Handle<PropertySet>();
    // "(anonymous property set " + the address as 16 hex digits, least significant byte first,
    // + ")". Every agent names two such sets as it opens: only the checksum of the name is kept,
    // so the fixed start is summed once and the sum goes on over the 17 characters that differ.
    static constexpr char kPrefix[] = "(anonymous property set ";
    static const uint64_t prefixCrc = CRC64LowerCase(0, kPrefix);
    unsigned char bytes[sizeof(uint64_t)];
    const uintptr_t address = reinterpret_cast<uintptr_t>(this);
    for (size_t i = 0; i < sizeof(bytes); ++i)
        bytes[i] = i < sizeof(address) ? static_cast<unsigned char>((address >> (8 * i)) & 0xffu) : 0u;
    char tail[2 * sizeof(bytes) + 1];
    WriteHexDigits(bytes, sizeof(bytes), tail);
    tail[2 * sizeof(bytes)] = ')';
    const Symbol name(CRC64LowerCase(prefixCrc, tail, sizeof(tail)));
    HandleBase record = table->CreateRecord(name, this, GetMetaClassDescription<PropertySet>(), false);
    HandleObjectInfo* info = record.GetHandleObjectInfo();
    if (info == nullptr || info == HandleObjectInfo::GetSharedEmptyRecord())
        return Handle<PropertySet>();
    mpHandleObjectInfo = info;
    mPropertyFlags.Set(ePropFlag_OwnsAnonymousRecord);
    info->AddReference();
    return Handle<PropertySet>(info);
}

bool PropertySet::HasEmbeddedParent()
{
    for (ParentInfo& info : mParentList)
    {
        PropertySet* parent = info.mhParent.GetObject();
        if (parent != nullptr && parent->mPropertyFlags.Test(ePropFlag_Embedded))
            return true;
    }
    return false;
}

// --- Embedded sets and the object cache ------------------------------------------------------------

String PropertySet::GetEmbeddedSetName(HandleObjectInfo* pRecord, Symbol key)
{
    if (pRecord == nullptr)
        return String();
    char text[96];
    std::snprintf(text, sizeof(text), "%llu-%llu Embedded Properties",
                  static_cast<unsigned long long>(pRecord->GetName().GetCRC()),
                  static_cast<unsigned long long>(key.GetCRC()));
    return String(text);
}

void PropertySet::RegisterEmbeddedSets(HandleObjectInfo* pRecord)
{
    for (const KeyEntry& entry : GetKeyMap())
    {
        PropertySet* embedded = entry.mpInfo->mValue.GetPropertySet();
        if (embedded == nullptr)
            continue;
        embedded->mPropertyFlags.Set(ePropFlag_Embedded);
        const String name = GetEmbeddedSetName(pRecord, Symbol(entry.mCrc));
        HandleObjectInfo* record = RegisterEmbeddedSetRecord(Symbol(name.c_str()), embedded);
        if (record != nullptr)
            embedded->SetHandleObjectInfo(record);
    }
}

void PropertySet::UnregisterEmbeddedSets()
{
    for (const KeyEntry& entry : GetKeyMap())
    {
        PropertySet* embedded = entry.mpInfo->mValue.GetPropertySet();
        if (embedded == nullptr || embedded->mpHandleObjectInfo == nullptr)
            continue;
        embedded->UnregisterEmbeddedSets();
        embedded->DetachChildren();
        HandleObjectInfo* record = embedded->mpHandleObjectInfo;
        embedded->mpHandleObjectInfo = nullptr;
        ResetEmbeddedSetRecord(record);
    }
}
