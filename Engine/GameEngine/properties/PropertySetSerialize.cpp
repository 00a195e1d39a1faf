// The stored form of a property set (resource extension "prop") and the set's stream operations.
//
// Inside a meta stream a set is: mPropVersion (int32, 2 when written here), mPropertyFlags (u32),
// then one block holding the stored parent list (List<Handle<PropertySet>>), the number of value
// types and, per type, its name Symbol, the number of keys and each key Symbol with its value.
// Version 0 files name types and keys by their texts instead.
//
// Reading is strict: an unknown type, a value that fails to read or a count that the rest of the
// section cannot hold fails the read. The writer never stores flag 0x400 (which would promise a
// further set after the keys), so everything written reads back as written; nested further sets in
// outside data are bounded by the stream's nesting limit.

#include "properties/PropertySetSerialize.h"

#include <algorithm>
#include <vector>

#include "core/diag/Diagnostics.h"
#include "core/text/String.h"
#include "meta/MetaOperations.h"
#include "properties/PropertyContainers.h"
#include "properties/PropertySetKeyBatch.h"
#include "properties/PropertySetTypeSupport.h"
#include "resources/HandleObjectInfo.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
using StoredParents = List<Handle<PropertySet>>;

int32_t SerializeParentList(MetaStream* pStream, StoredParents& parents)
{
    MetaClassDescription* type = GetMetaClassDescription<StoredParents>();
    return GetSerializeOperation(type)(&parents, type, nullptr, pStream);
}

bool IsStoredParent(const PropertySet::ParentInfo& info)
{
    PropertySet* parent = info.mhParent.GetObject();
    if (parent == nullptr)
        return true;
    HandleObjectInfo* record = info.mhParent.GetHandleObjectInfo();
    if (record->IsTemporary())
        return false;
    return !parent->mPropertyFlags.Test(PropertySet::ePropFlag_ParentNotStored | PropertySet::ePropFlag_Excluded);
}

int32_t Refuse(const char* pReason)
{
    return RefuseDataWith<int32_t>(eMetaOp_Fail, "PropertySet", "%s", pReason);
}

struct TypeGroup
{
    MetaClassDescription* mpType;
    std::vector<PropertySet::KeyInfo*> mKeys;
};

int32_t WriteSet(PropertySet* pSet, MetaClassDescription* pType, MetaStream* pStream)
{
    pSet->mPropVersion = 2;
    if (pSet->mPropertyFlags.Test(PropertySet::ePropFlag_ChangedAtRunTime))
    {
        if (HandleObjectInfo* record = pSet->GetHandleObjectInfo())
            record->SetNonPurgable(false);
        pSet->mPropertyFlags.Clear(PropertySet::ePropFlag_ChangedAtRunTime);
    }
    pSet->mPropertyFlags.Clear(PropertySet::ePropFlag_ExtraSetStored);
    int32_t result = MetaOperation_SerializeDefault(pSet, pType, nullptr, pStream);
    if (result != eMetaOp_Succeed)
        return result;

    pStream->BeginBlock();
    StoredParents parents;
    if (!pSet->mPropertyFlags.Test(PropertySet::ePropFlag_RunTime))
        for (const PropertySet::ParentInfo& info : pSet->GetParentList())
            if (IsStoredParent(info))
                parents.push_back(info.mhParent);
    if (SerializeParentList(pStream, parents) != eMetaOp_Succeed)
        result = eMetaOp_Fail;

    // Groups in the order of their type names' hashes, keys in key order. Values of unnamed types
    // could never be read back and are left out.
    std::vector<TypeGroup> groups;
    for (const PropertySet::KeyEntry& entry : pSet->GetKeyMap())
    {
        MetaClassDescription* type = entry.mpInfo->mValue.GetType();
        if (type == nullptr || type->mHash == 0)
            continue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const TypeGroup& g) { return g.mpType == type; });
        if (it == groups.end())
            it = groups.insert(groups.end(), TypeGroup{type, {}});
        it->mKeys.push_back(entry.mpInfo);
    }
    std::sort(groups.begin(), groups.end(),
              [](const TypeGroup& a, const TypeGroup& b) { return a.mpType->mHash < b.mpType->mHash; });
    uint32_t typeCount = static_cast<uint32_t>(groups.size());
    pStream->SerializeUInt32(&typeCount);
    for (TypeGroup& group : groups)
    {
        Symbol typeName = group.mpType->GetNameSymbol();
        pStream->SerializeSymbol(&typeName);
        uint32_t keyCount = static_cast<uint32_t>(group.mKeys.size());
        pStream->SerializeUInt32(&keyCount);
        MetaOperation serialize = GetSerializeOperation(group.mpType);
        for (PropertySet::KeyInfo* info : group.mKeys)
        {
            Symbol key = info->mKeyName;
            pStream->SerializeSymbol(&key);
            pStream->BeginObject(key, info->mValue.GetValuePtr());
            if (serialize(info->mValue.GetValuePtr(), group.mpType, nullptr, pStream) != eMetaOp_Succeed)
                result = eMetaOp_Fail;
            pStream->EndObject(key);
        }
    }
    pStream->EndBlock();
    return result;
}

// Reads a type name or key of the stored version: a Symbol, or in version 0 files a text.
bool ReadName(MetaStream* pStream, int32_t version, bool typeName, Symbol& out)
{
    if (version != 0)
    {
        if (!pStream->CountFits(1, 8))
            return false;
        pStream->SerializeSymbol(&out);
        return true;
    }
    String text;
    if (!pStream->SerializeString(&text))
        return false;
    out = Symbol(typeName ? NormaliseStoredTypeName(text).c_str() : text.c_str());
    return true;
}

// Keys go in through a batch: a stored set of many keys would otherwise be sorted into the index
// one key at a time.
int32_t ReadGroupsInto(PropertySet* pSet, PropertySetKeyBatch& batch, MetaStream* pStream)
{
    const int32_t version = pSet->mPropVersion;
    uint32_t typeCount = 0xFFFFFFFFu;
    if (!pStream->CountFits(1, 4))
        return Refuse("the type count is missing");
    pStream->SerializeUInt32(&typeCount);
    if (typeCount == 0xFFFFFFFFu)
        return eMetaOp_Succeed;
    // Each group holds at least a name and a key count.
    if (!pStream->CountFits(typeCount, 8))
        return Refuse("more value types than the data can hold");
    for (uint32_t group = 0; group < typeCount; ++group)
    {
        Symbol typeName;
        if (!ReadName(pStream, version, true, typeName))
            return Refuse("a value type name is cut off");
        MetaClassDescription* type = FindMetaClassDescription(typeName);
        if (type == nullptr || type->mClassSize <= 0)
            return Refuse("a value type is unknown");
        uint32_t keyCount = 0;
        if (!pStream->CountFits(1, 4))
            return Refuse("a key count is cut off");
        pStream->SerializeUInt32(&keyCount);
        if (!pStream->CountFits(keyCount, 4))
            return Refuse("more keys than the data can hold");
        MetaOperation serialize = GetSerializeOperation(type);
        const bool plain = PropertySet::IsPlainValueType(type);
        for (uint32_t k = 0; k < keyCount; ++k)
        {
            Symbol key;
            if (!ReadName(pStream, version, false, key))
                return Refuse("a key is cut off");
            PropertySet::KeyInfo* info = batch.Reset(key, type, plain);
            if (info == nullptr)
                return eMetaOp_OutOfMemory;
            pStream->BeginObject(key, info->mValue.GetValuePtr());
            const int32_t read = serialize(info->mValue.GetValuePtr(), type, nullptr, pStream);
            pStream->EndObject(key);
            if (read != eMetaOp_Succeed)
                return Refuse("a value failed to read");
        }
    }
    return eMetaOp_Succeed;
}

int32_t ReadGroups(PropertySet* pSet, MetaStream* pStream)
{
    PropertySetKeyBatch batch(pSet);
    const int32_t result = ReadGroupsInto(pSet, batch, pStream);
    // Keys read before a failure stay, as they always have.
    batch.Merge();
    return result;
}

int32_t ReadSetBody(PropertySet* pSet, MetaClassDescription* pType, MetaStream* pStream)
{
    pSet->mPropVersion = 0;
    int32_t result = MetaOperation_SerializeDefault(pSet, pType, nullptr, pStream);
    if (result != eMetaOp_Succeed)
        return result;
    pSet->mPropertyFlags.Clear(PropertySet::ePropFlag_NeverFromFile | PropertySet::ePropFlag_OwnsAnonymousRecord);
    if (pSet->mPropVersion > 2)
        pSet->mPropVersion = 1;

    // The binary stream's block brackets and an empty parent list (its count alone) are taken
    // straight from the read buffer: most stored sets have no parent.
    const bool binary = pStream->IsBinaryStream();
    if (binary)
        pStream->BinaryBeginBlock();
    else
        pStream->BeginBlock();
    StoredParents parents;
    if (!(binary && pStream->BinaryTakeZeroCount()) && SerializeParentList(pStream, parents) != eMetaOp_Succeed)
        result = eMetaOp_Fail;
    pSet->ClearParents(0);
    for (const Handle<PropertySet>& parent : parents)
        pSet->AppendUnlinkedParent(parent);

    if (result == eMetaOp_Succeed)
        result = ReadGroups(pSet, pStream);
    if (result == eMetaOp_Succeed && pSet->mPropertyFlags.Test(PropertySet::ePropFlag_ExtraSetStored))
    {
        PropertySet extra;
        result = SerializePropertySet(pStream, extra);
    }
    if (binary)
        pStream->BinaryEndBlock();
    else
        pStream->EndBlock();
    if (result != eMetaOp_Succeed)
        return result;

    // Named parents are loaded now (or queued, off the main thread), so they resolve once the set
    // is relinked.
    for (const PropertySet::ParentInfo& info : pSet->GetParentList())
    {
        HandleObjectInfo* record = info.mhParent.GetHandleObjectInfo();
        if (record == nullptr || record->GetName().IsEmpty() || record->GetObject() != nullptr)
            continue;
        record->LoadOrQueue();
    }
    return result;
}

int32_t ReadSet(PropertySet* pSet, MetaClassDescription* pType, MetaStream* pStream)
{
    // Sets may hold further sets; data decides how deep, so the stream's nesting limit bounds it.
    if (!pStream->EnterNesting())
        return Refuse("property sets nested too deeply");
    const bool neverFromFile = pSet->mPropertyFlags.Test(PropertySet::ePropFlag_NeverFromFile);
    const int32_t result = ReadSetBody(pSet, pType, pStream);
    if (neverFromFile)
        pSet->mPropertyFlags.Set(PropertySet::ePropFlag_NeverFromFile);
    else
        pSet->mPropertyFlags.Clear(PropertySet::ePropFlag_NeverFromFile);
    pStream->LeaveNesting();
    return result;
}
} // namespace

int32_t PropertySetOperations::Serialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription*,
                                         void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (pObj == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    auto* set = static_cast<PropertySet*>(pObj);
    return stream->IsWrite() ? WriteSet(set, pType, stream) : ReadSet(set, pType, stream);
}

int32_t PropertySetOperations::SerializeComplete(void* pObj, MetaClassDescription* pType,
                                                 MetaMemberDescription* pContext, void* pUserData)
{
    const int32_t result = MetaOperation_SerializeCompleteDefault(pObj, pType, pContext, pUserData);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (stream != nullptr && !stream->IsWrite())
    {
        auto* set = static_cast<PropertySet*>(pObj);
        set->RelinkParents();
        FinishLoadKeys(*set, stream);
    }
    return result;
}

int32_t PropertySetOperations::SetObjectName(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

int32_t PropertySetOperations::PreloadReferences(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                 void* pUserData)
{
    auto* set = static_cast<PropertySet*>(pObj);
    for (const PropertySet::KeyEntry& entry : set->GetKeyMap())
    {
        const PropertyValue& value = entry.mpInfo->mValue;
        if (value.GetValuePtr() != nullptr)
            PerformMetaOperation(value.GetValuePtr(), value.GetType(), nullptr, eMetaOpId_PreloadReferences,
                                 &MetaOperation_PreloadReferences_Default, pUserData);
    }
    return eMetaOp_Succeed;
}

bool FinishLoadKeys(PropertySet& set, MetaStream* pStream)
{
    bool all = true;
    PropertySetFinishLoadKey request{pStream, &set};
    PropertySet::KeyMap keys = set.GetKeyMap();
    for (const PropertySet::KeyEntry& entry : keys)
    {
        const PropertyValue& value = entry.mpInfo->mValue;
        if (value.GetValuePtr() == nullptr)
            continue;
        const int32_t result = PerformMetaOperation(value.GetValuePtr(), value.GetType(), nullptr,
                                                    eMetaOpId_FinishLoadKey, nullptr, &request);
        if (result == eMetaOp_Fail)
            all = false;
    }
    return all;
}

int32_t SerializePropertySet(MetaStream* pStream, PropertySet& set)
{
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    return GetSerializeOperation(type)(&set, type, nullptr, pStream);
}
