#include "meta/ObjOwner.h"

#include "core/memory/ObjectPool.h"
#include "meta/MetaClassDescription.h"

#include <new>

namespace
{
constexpr const char* kRecordTag = "ObjData";

ObjectPool* RecordPool()
{
    return GetPoolForSize<sizeof(ObjData)>();
}
} // namespace

ObjOwner::~ObjOwner()
{
    DeleteAllObjData();
}

ObjData* ObjOwner::NewRecord(const Symbol& name, MetaClassDescription* pType, void* pObject)
{
    if (pType == nullptr || pObject == nullptr)
        return nullptr;
    ObjectPool* pool = RecordPool();
    void* block = pool ? pool->Allocate(sizeof(ObjData), kRecordTag) : nullptr;
    if (block == nullptr)
        return nullptr;
    ObjData* record = ::new (block) ObjData();
    record->mName = name;
    record->mpObjDescription = pType;
    record->mpObj = pObject;
    return record;
}

bool ObjOwner::AddObjData(const Symbol& name, MetaClassDescription* pType, void* pObject)
{
    ObjData* record = NewRecord(name, pType, pObject);
    if (record == nullptr)
        return false;
    mObjDataList.AddTail(record);
    return true;
}

bool ObjOwner::AddObjDataFirst(const Symbol& name, MetaClassDescription* pType, void* pObject)
{
    ObjData* record = NewRecord(name, pType, pObject);
    if (record == nullptr)
        return false;
    mObjDataList.InsertBefore(record, mObjDataList.GetHead());
    return true;
}

ObjData* ObjOwner::FindObjData(const MetaClassDescription* pType, const Symbol& name) const
{
    for (ObjData* record = mObjDataList.GetHead(); record != nullptr; record = LinkedList<ObjData>::Next(record))
    {
        if (record->mpObjDescription == pType && record->mName == name)
            return record;
    }
    return nullptr;
}

void* ObjOwner::GetObjData(const MetaClassDescription* pType, const Symbol& name) const
{
    ObjData* record = FindObjData(pType, name);
    return record ? record->mpObj : nullptr;
}

void* ObjOwner::GetObjDataOfType(const MetaClassDescription* pType) const
{
    for (ObjData* record = mObjDataList.GetHead(); record != nullptr; record = LinkedList<ObjData>::Next(record))
    {
        if (record->mpObjDescription == pType)
            return record->mpObj;
    }
    return nullptr;
}

void* ObjOwner::GetOrCreateObjData(MetaClassDescription* pType, const Symbol& name)
{
    if (pType == nullptr)
        return nullptr;
    if (void* existing = GetObjData(pType, name))
        return existing;
    void* object = pType->New();
    if (object == nullptr)
        return nullptr;
    if (!AddObjData(name, pType, object))
    {
        pType->Delete(object);
        return nullptr;
    }
    return object;
}

void ObjOwner::DestroyRecord(ObjData* pRecord)
{
    // The record goes before the object: an object whose destructor looks at its owner finds a
    // list that no longer holds it.
    MetaClassDescription* type = pRecord->mpObjDescription;
    void* object = pRecord->mpObj;
    pRecord->~ObjData();
    RecordPool()->Free(pRecord);
    if (object != nullptr)
        type->Delete(object);
}

bool ObjOwner::RemoveObjData(const MetaClassDescription* pType, const Symbol& name)
{
    ObjData* record = FindObjData(pType, name);
    if (record == nullptr || !mObjDataList.Remove(record))
        return false;
    DestroyRecord(record);
    return true;
}

void ObjOwner::DeleteAllObjData()
{
    // Objects destroyed here may add or remove records of this owner: always take the current tail.
    while (ObjData* record = mObjDataList.GetTail())
    {
        mObjDataList.Remove(record);
        DestroyRecord(record);
    }
}
