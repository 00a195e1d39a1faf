#include "properties/PropertySetTypeSupport.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "core/memory/ObjectPool.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "properties/PropertyContainers.h"
#include "properties/PropertySetResourceOperations.h"
#include "properties/PropertySetSerialize.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleObjectInfo.h"

// --- Shared routines -------------------------------------------------------------------------------

bool MetaEquals(const void* pValue, MetaClassDescription* pType, const void* pOther)
{
    MetaOperationEquivalence compare;
    compare.mpOther = const_cast<void*>(pOther);
    PerformMetaOperation(const_cast<void*>(pValue), pType, nullptr, eMetaOpId_Equivalence,
                         &MetaOperation_Equivalence_Default, &compare);
    return compare.mbEqual;
}

bool IsCachedResourceRecord(HandleObjectInfo* pRecord)
{
    if (pRecord == nullptr || pRecord->IsTemporary())
        return false;
    Ptr<ResourceConcreteLocation> location = pRecord->GetLocation();
    if (location && location->GetAddress().GetScheme() == ResourceAddress::eScheme_Bundle)
        return false;
    return true;
}

// --- PropertySet ----------------------------------------------------------------------------------

static_assert(ObjectFitsNamedPool<PropertySet>(NamedPool::PropertySet), "PropertySet outgrew the blocks of its pool");

struct PropertySetDescriber
{
    static void* New()
    {
        ObjectPool* pool = ObjectPool::GetNamedPool(NamedPool::PropertySet);
        void* block = pool->Allocate(sizeof(PropertySet), "PropertySet");
        if (block == nullptr)
            block = ::operator new(sizeof(PropertySet), std::nothrow);
        return block != nullptr ? ::new (block) PropertySet() : nullptr;
    }
    static void Delete(void* pObj)
    {
        if (pObj == nullptr)
            return;
        static_cast<PropertySet*>(pObj)->~PropertySet();
        // Sets made while the pool could not grow came from the general heap.
        if (!ObjectPool::GetNamedPool(NamedPool::PropertySet)->Free(pObj))
            ::operator delete(pObj);
    }

    static int32_t Equivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        auto* compare = static_cast<MetaOperationEquivalence*>(pUserData);
        if (compare == nullptr)
            return eMetaOp_Fail;
        compare->mbEqual = compare->mpOther != nullptr &&
                           static_cast<PropertySet*>(pObj)->Equals(*static_cast<PropertySet*>(compare->mpOther));
        return eMetaOp_Succeed;
    }

    // The set was attached to its record.
    static int32_t HandleObjectSet(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pContext,
                                   void* pUserData)
    {
        auto* set = static_cast<PropertySet*>(pObj);
        auto* record = static_cast<HandleObjectInfo*>(pUserData);
        if (record == nullptr)
            return eMetaOp_Succeed;
        // Members flagged as embedded resources first, as for any type.
        RegisterEmbeddedResources(pObj, pType, pContext, pUserData);
        set->SetHandleObjectInfo(record);
        if (IsCachedResourceRecord(record))
            set->RegisterEmbeddedSets(record);
        return eMetaOp_Succeed;
    }

    // The set is taken off its record.
    static int32_t HandleObjectCleared(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pContext,
                                       void* pUserData)
    {
        auto* set = static_cast<PropertySet*>(pObj);
        HandleObjectInfo* record = set->mpHandleObjectInfo;
        UnregisterEmbeddedResources(pObj, pType, pContext, pUserData != nullptr ? pUserData : record);
        if (IsCachedResourceRecord(record))
            set->UnregisterEmbeddedSets();
        if (record != nullptr && (record->mFlags & HandleObjectInfo::eFlag_CacheRecord) != 0)
        {
            set->DetachChildren();
            set->mpHandleObjectInfo = nullptr;
        }
        return eMetaOp_Succeed;
    }

    static void Describe(MetaClassDescription* d)
    {
        static const MetaObjectFunctions kFunctions = [] {
            MetaObjectFunctions functions = MetaDetail::ObjectFunctionsOf<PropertySet>::kTable;
            functions.mpNew = &New;
            functions.mpDelete = &Delete;
            return functions;
        }();
        static MetaMemberDescription sMembers[3];
        static MetaOperationDescription sOperations[11];
        BeginDescription(d, "PropertySet", 0, static_cast<int32_t>(sizeof(PropertySet)), &kFunctions);
        d->mpExt = "prop";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        AddMemberRows(d, sMembers,
                      {
                          {"mPropVersion", offsetof(PropertySet, mPropVersion), &GetMetaClassDescription<int>},
                          {"mPropertyFlags", offsetof(PropertySet, mPropertyFlags), &GetMetaClassDescription<Flags>},
                          {"mKeyMap", offsetof(PropertySet, mKeyMap), &GetMetaClassDescription<PropertySet::KeyMap>,
                           MetaMemberDescription::eFlag_NotSerialised},
                      });
#pragma GCC diagnostic pop
        AddOperationRows(d, sOperations,
                         {
                             {eMetaOpId_Serialize, &PropertySetOperations::Serialize, nullptr},
                             {eMetaOpId_SerializeComplete, &PropertySetOperations::SerializeComplete, nullptr},
                             {eMetaOpId_SetObjectName, &PropertySetOperations::SetObjectName, nullptr},
                             {eMetaOpId_HandleObjectSet, &HandleObjectSet, nullptr},
                             {eMetaOpId_HandleObjectCleared, &HandleObjectCleared, nullptr},
                             {eMetaOpId_PreloadReferences, &PropertySetOperations::PreloadReferences, nullptr},
                             {eMetaOpId_Equivalence, &Equivalence, nullptr},
                             {eMetaOpId_GetResourceInfo, &OpenResourceForInfo, nullptr},
                             {eMetaOpId_Save, &PropertySetResourceOperations::Save, nullptr},
                             {eMetaOpId_CopyResource, &PropertySetResourceOperations::CopyResource, nullptr},
                             {eMetaOpId_DeleteResource, &PropertySetResourceOperations::DeleteResource, nullptr},
                         });
    }
};

META_DESCRIPTION_GETTER(PropertySet, &PropertySetDescriber::Describe)

// --- Key records and the key set --------------------------------------------------------------------

namespace
{
int32_t KeyInfoStateCrc(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* info = static_cast<PropertySet::KeyInfo*>(pObj);
    MetaClassDescription* type = info->mValue.GetType();
    void* value = info->mValue.GetValuePtr();
    if (type == nullptr || value == nullptr)
        return eMetaOp_Skipped;
    return PerformMetaOperation(value, type, nullptr, eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default, pUserData);
}

struct KeyInfoFunctions
{
    static void* New() { return PropertySet::KeyInfo::Create(Symbol()); }
    static void Delete(void* pObj) { PropertySet::KeyInfo::Dispose(static_cast<PropertySet::KeyInfo*>(pObj)); }
    static void Construct(void* pStorage)
    {
        if (pStorage != nullptr)
            ::new (pStorage) PropertySet::KeyInfo();
    }
    // A key record is never copied through its description: the destination stays as it is.
    static void CopyConstruct(void*, const void*) {}
    static void Destroy(void* pObj)
    {
        if (pObj != nullptr)
            static_cast<PropertySet::KeyInfo*>(pObj)->~KeyInfo();
    }
    static constexpr MetaObjectFunctions kTable{&New, &Delete, &Construct, &CopyConstruct, &Destroy, nullptr};
};

void DescribeKeyInfo(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sOperations[1];
    BeginDescription(d, "PropertySet::KeyInfo", 0, static_cast<int32_t>(sizeof(PropertySet::KeyInfo)),
                     &KeyInfoFunctions::kTable);
    AddMemberRows(d, sMembers,
                  {
                      {"mKeyName", offsetof(PropertySet::KeyInfo, mKeyName), &GetMetaClassDescription<Symbol>},
                      {"mFlags", offsetof(PropertySet::KeyInfo, mFlags), &GetMetaClassDescription<Flags>,
                       MetaMemberDescription::eFlag_NotSerialised},
                      {"mValue", offsetof(PropertySet::KeyInfo, mValue), &GetMetaClassDescription<PropertyValue>},
                  });
    AddOperationRows(d, sOperations, {{eMetaOpId_StateCrc, &KeyInfoStateCrc, nullptr}});
}

int32_t KeyMapStateCrc(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const auto* keys = static_cast<const PropertySet::KeyMap*>(pObj);
    // A set's index may end in keys it has not sorted in yet; the state is that of the keys in
    // order all the same.
    const auto byCrc = [](const PropertySet::KeyEntry& a, const PropertySet::KeyEntry& b) { return a.mCrc < b.mCrc; };
    PropertySet::KeyMap ordered;
    if (!std::is_sorted(keys->begin(), keys->end(), byCrc))
    {
        ordered = *keys;
        std::sort(ordered.begin(), ordered.end(), byCrc);
        keys = &ordered;
    }
    MetaClassDescription* infoType = GetMetaClassDescription<PropertySet::KeyInfo>();
    bool all = true;
    for (const PropertySet::KeyEntry& entry : *keys)
        if (KeyInfoStateCrc(entry.mpInfo, infoType, nullptr, pUserData) == eMetaOp_Fail)
            all = false;
    return all ? eMetaOp_Succeed : eMetaOp_Fail;
}

struct KeyMapFunctions
{
    static void* New() { return new (std::nothrow) PropertySet::KeyMap(); }
    // The records belong to their set: a key set let go through its description leaves them.
    static void Delete(void* pObj) { delete static_cast<PropertySet::KeyMap*>(pObj); }
    static void Construct(void* pStorage)
    {
        if (pStorage != nullptr)
            ::new (pStorage) PropertySet::KeyMap();
    }
    // A copy of a key set is empty.
    static void CopyConstruct(void* pDest, const void*) { Construct(pDest); }
    static void Destroy(void* pObj)
    {
        if (pObj != nullptr)
            std::destroy_at(static_cast<PropertySet::KeyMap*>(pObj));
    }
    static constexpr MetaObjectFunctions kTable{&New, &Delete, &Construct, &CopyConstruct, &Destroy, nullptr};
};

void DescribeKeyMap(MetaClassDescription* d)
{
    static MetaOperationDescription sOperations[1];
    BeginDescription(d, "IntrusiveSet<Symbol,PropertySet::KeyInfo,TagPropertyKeyInfoSet,less<Symbol>>",
                     MetaClassDescription::eFlag_NotSerialised, static_cast<int32_t>(sizeof(PropertySet::KeyMap)),
                     &KeyMapFunctions::kTable);
    AddOperationRows(d, sOperations, {{eMetaOpId_StateCrc, &KeyMapStateCrc, nullptr}});
}

void DescribePropertyValue(MetaClassDescription* d)
{
    BeginDescription<PropertyValue>(d, "PropertyValue");
}

void DescribeParentInfo(MetaClassDescription* d)
{
    BeginDescription<PropertySetParentInfo>(d, "PropertySet::ParentInfo");
}
} // namespace

META_DESCRIPTION_GETTER(PropertySet::KeyMap, &DescribeKeyMap)
META_DESCRIPTION_GETTER(PropertySet::KeyInfo, &DescribeKeyInfo)
META_DESCRIPTION_GETTER(PropertyValue, &DescribePropertyValue)
META_DESCRIPTION_GETTER(PropertySetParentInfo, &DescribeParentInfo)

void RegisterPropertySetTypes()
{
    GetMetaClassDescription<PropertySet>();
    GetMetaClassDescription<PropertySet::KeyInfo>();
    GetMetaClassDescription<PropertySet::KeyMap>();
    GetMetaClassDescription<PropertyValue>();
    GetMetaClassDescription<PropertySetParentInfo>();
    GetMetaClassDescription<Handle<PropertySet>>();
    RegisterPropertyContainers();
}
