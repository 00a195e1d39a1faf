#pragma once

// ObjOwner: a list of objects that belong to an owner (an agent's node, a playback controller, a
// JSON meta stream...), each kept under a type description and a name. The owner destroys every
// object it still holds through its type description when it is destroyed, so owned objects need
// no other cleanup.
//
// Records come from the 40-byte size-class pool (tag "ObjData") and are appended at the tail of
// the list (or put at its head on request); lookups walk from the head and answer the first record with the wanted type
// and name. No lock: the owner's thread changes the list.

#include "core/object/ListNode.h"
#include "core/text/Symbol.h"

#include "meta/MetaFwd.h"

#include <cstdint>

// One owned object: its name, its type description and the object itself.
struct ObjData : public ListNode<ObjData>
{
    Symbol mName;
    MetaClassDescription* mpObjDescription = nullptr;
    void* mpObj = nullptr;
};

class ObjOwner
{
public:
    ObjOwner() = default;
    // Destroys every object still owned (DeleteAllObjData).
    virtual ~ObjOwner();

    // A copy is another owner: it starts without records, and assignment keeps each owner's own
    // records (objects are owned once, never shared).
    ObjOwner(const ObjOwner&) noexcept {}
    ObjOwner& operator=(const ObjOwner&) noexcept { return *this; }

    // Takes ownership of the object under the name. False (ownership stays with the caller) for a
    // null object or type, or when no record can be allocated.
    bool AddObjData(const Symbol& name, MetaClassDescription* pType, void* pObject);
    // The same, with the record at the head of the list: lookups then find it before older ones.
    bool AddObjDataFirst(const Symbol& name, MetaClassDescription* pType, void* pObject);
    // The object of the first record with this type description and name, or null.
    void* GetObjData(const MetaClassDescription* pType, const Symbol& name) const;
    // The object of the first record with this type description, whatever its name, or null.
    void* GetObjDataOfType(const MetaClassDescription* pType) const;
    // The named lookup; when nothing matches, a new object made through the type's description is
    // added under the name. Null when the type cannot create objects or nothing can be allocated.
    void* GetOrCreateObjData(MetaClassDescription* pType, const Symbol& name);
    // Unlinks the first record with this type and name and destroys its object through the type;
    // false when there is none.
    bool RemoveObjData(const MetaClassDescription* pType, const Symbol& name);
    // Destroys every owned object through its type description, newest first (companions die in the
    // reverse order of their creation), and frees the records.
    void DeleteAllObjData();

    template <class T>
    bool AddObjData(const Symbol& name, T* pObject)
    {
        return AddObjData(name, GetMetaClassDescription<T>(), pObject);
    }
    template <class T>
    T* GetObjData(const Symbol& name) const
    {
        return static_cast<T*>(GetObjData(GetMetaClassDescription<T>(), name));
    }
    template <class T>
    T* GetObjData() const
    {
        return static_cast<T*>(GetObjDataOfType(GetMetaClassDescription<T>()));
    }
    template <class T>
    T* GetOrCreateObjData(const Symbol& name)
    {
        return static_cast<T*>(GetOrCreateObjData(GetMetaClassDescription<T>(), name));
    }
    template <class T>
    bool RemoveObjData(const Symbol& name)
    {
        return RemoveObjData(GetMetaClassDescription<T>(), name);
    }

    int32_t GetObjDataCount() const { return mObjDataList.GetCount(); }
    ObjData* GetFirstObjData() const { return mObjDataList.GetHead(); }

private:
    // A pooled record of the object, not yet linked; null when refused or out of records.
    static ObjData* NewRecord(const Symbol& name, MetaClassDescription* pType, void* pObject);
    ObjData* FindObjData(const MetaClassDescription* pType, const Symbol& name) const;
    static void DestroyRecord(ObjData* pRecord);

    LinkedList<ObjData> mObjDataList;
};
