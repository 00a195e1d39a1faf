#pragma once

// The untyped handle: one pointer to a resource's shared record, counted in the record's
// reference count. Copying and comparing take no lock and allocate nothing (one atomic add per
// copy, one atomic subtract per release). Typed handles (Handle<T>) and lock handles
// (HandleLock<T>) have the same layout.

#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/HandleObjectInfo.h"

#include <cstdint>

class ResourceAddress;
class ResourceConcreteLocation;
template <class T>
class Ptr;

class HandleBase
{
public:
    // The shared null handle (the value of a cleared handle in text conversion).
    static const HandleBase kEmpty;

    constexpr HandleBase() noexcept = default;
    HandleBase(const HandleBase& other) : mpHandleObjectInfo(other.mpHandleObjectInfo)
    {
        if (mpHandleObjectInfo != nullptr)
            mpHandleObjectInfo->AddReference();
    }
    explicit HandleBase(HandleObjectInfo* pRecord) : mpHandleObjectInfo(pRecord)
    {
        if (mpHandleObjectInfo != nullptr)
            mpHandleObjectInfo->AddReference();
    }
    HandleBase(HandleBase&& other) noexcept : mpHandleObjectInfo(other.mpHandleObjectInfo)
    {
        other.mpHandleObjectInfo = nullptr;
    }
    ~HandleBase() { ReleaseAndClear(); }

    HandleBase& operator=(const HandleBase& other)
    {
        SetObject(other.mpHandleObjectInfo);
        return *this;
    }
    HandleBase& operator=(HandleBase&& other) noexcept;

    // Takes a reference of the new record before it drops the old one.
    void SetObject(HandleObjectInfo* pRecord)
    {
        if (pRecord != nullptr)
            pRecord->AddReference();
        HandleObjectInfo* old = mpHandleObjectInfo;
        mpHandleObjectInfo = pRecord;
        if (old != nullptr)
            old->ReleaseReference();
    }
    // The table's record for the address and type (null without a table). The record of another
    // type or of an empty name is the shared empty record.
    void SetObject(const ResourceAddress& address, MetaClassDescription* pType);
    // Takes over a reference the caller already holds.
    void Adopt(HandleObjectInfo* pRecord);
    void Clear() { ReleaseAndClear(); }
    // Hands the record and its reference to the caller; the handle becomes null.
    HandleObjectInfo* Detach()
    {
        HandleObjectInfo* record = mpHandleObjectInfo;
        mpHandleObjectInfo = nullptr;
        return record;
    }
    void ReleaseAndClear()
    {
        HandleObjectInfo* old = mpHandleObjectInfo;
        mpHandleObjectInfo = nullptr;
        if (old != nullptr)
            old->ReleaseReference();
    }

    HandleObjectInfo* GetHandleObjectInfo() const { return mpHandleObjectInfo; }
    bool IsNull() const { return mpHandleObjectInfo == nullptr; }
    // True for null and for the shared empty record.
    bool IsEmpty() const;

    // Stamps the record and loads its object on demand; null when it is still missing.
    void* GetObject() const
    {
        return mpHandleObjectInfo != nullptr ? mpHandleObjectInfo->GetHandleObjectPointer() : nullptr;
    }
    Symbol GetObjectName() const;
    MetaClassDescription* GetTypeDescription() const;
    ResourceAddress GetResourceAddress() const;
    ResourceAddress GetLocationAddress() const;
    Ptr<ResourceConcreteLocation> GetLocation() const;
    bool IsLoaded() const;
    bool IsEvictable() const;
    bool IsTemporary() const;
    bool IsLoadable() const;
    bool HasLoadFailed() const;
    bool IsInTable() const;

    bool Save();
    bool Reload();

    friend bool operator==(const HandleBase& a, const HandleBase& b);
    friend bool operator!=(const HandleBase& a, const HandleBase& b) { return !(a == b); }

    // Meta operations of the untyped handle (registered on its description).
    // Stream form: the name Symbol, then (for a name) the type's 64-bit name hash; version 4 and
    // older streams hold the name text instead, whose extension gives the type. A handle read
    // inside an asynchronous load queues its resource as a child of that load.
    static MetaOperationFn MetaOperation_Serialize;
    static MetaOperationFn MetaOperation_ConvertFrom;
    static MetaOperationFn MetaOperation_StateCrc;
    static MetaOperationFn MetaOperation_Load;
    static MetaOperationFn MetaOperation_GetName;
    static MetaOperationFn MetaOperation_Equivalence;
    static MetaOperationFn MetaOperation_FromString;
    static MetaOperationFn MetaOperation_PreloadReferences;

protected:
    // Adds delta to the lock count of the record (nothing for a null handle).
    void ModifyLock(int32_t delta) const;

    HandleObjectInfo* mpHandleObjectInfo = nullptr;
};

// The description of the untyped handle: "HandleBase", one pointer, its meta operations.
constexpr const char* MetaTypeNameOf(MetaTypeTag<HandleBase>)
{
    return "HandleBase";
}
template <>
MetaClassDescription* GetMetaClassDescription<HandleBase>();

static_assert(sizeof(HandleBase) == sizeof(void*), "a handle is one pointer");

// Order of handles by the name CRC of their records (null counts as name 0), also against names.
uint64_t HandleNameKey(const HandleBase& handle);
struct HandleNameLess
{
    bool operator()(const HandleBase& a, const HandleBase& b) const { return HandleNameKey(a) < HandleNameKey(b); }
    bool operator()(const HandleBase& a, Symbol b) const { return HandleNameKey(a) < b.GetCRC(); }
    bool operator()(Symbol a, const HandleBase& b) const { return a.GetCRC() < HandleNameKey(b); }
};
inline bool operator<(const HandleBase& a, const HandleBase& b)
{
    return HandleNameKey(a) < HandleNameKey(b);
}
inline bool operator<(const HandleBase& a, Symbol b)
{
    return HandleNameKey(a) < b.GetCRC();
}
inline bool operator<=(const HandleBase& a, Symbol b)
{
    return HandleNameKey(a) <= b.GetCRC();
}
inline bool operator>(const HandleBase& a, Symbol b)
{
    return HandleNameKey(a) > b.GetCRC();
}
inline bool operator>=(const HandleBase& a, Symbol b)
{
    return HandleNameKey(a) >= b.GetCRC();
}
