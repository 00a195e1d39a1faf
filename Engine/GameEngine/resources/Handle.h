#pragma once

// The typed handle: a HandleBase whose records are made with the description of T. Its type
// description (operations, object functions) comes from resources/HandleTypeSupport.h, which the
// code that describes Handle<T> includes.

#include "address/ResourceAddress.h"
#include "meta/MetaClassDescription.h"
#include "resources/HandleBase.h"

template <class T>
class Handle : public HandleBase
{
public:
    constexpr Handle() noexcept = default;
    Handle(const Handle& other) = default;
    Handle(Handle&& other) noexcept = default;
    explicit Handle(HandleObjectInfo* pRecord) : HandleBase(pRecord) {}
    // The table's record of the address typed T.
    explicit Handle(const ResourceAddress& address) { SetObject(address, GetMetaClassDescription<T>()); }
    Handle& operator=(const Handle& other) = default;
    Handle& operator=(Handle&& other) noexcept = default;

    // Null as well when the record holds a resource of another type: a record reached through a
    // script object or an address need not be of T, and its object is never taken for one.
    T* GetObject() const
    {
        const MetaClassDescription* type = GetTypeDescription();
        if (type != nullptr && type != GetMetaClassDescription<T>())
            return nullptr;
        return static_cast<T*>(HandleBase::GetObject());
    }
    T* operator->() const { return GetObject(); }

    // The "locator" address of the name, typed T.
    static Handle HandleFromName(Symbol name)
    {
        Handle handle;
        handle.SetObject(ResourceAddress(name), GetMetaClassDescription<T>());
        return handle;
    }
};

// Defined in resources/HandleTypeSupport.h; declared here so that no translation unit can build
// the generic description of a typed handle by mistake.
template <class T>
struct MetaTypeDescriber<Handle<T>>;

// "Handle<T>" inside other names.
template <class T>
constexpr const char* MetaTemplateNameOf(MetaTypeTag<Handle<T>>)
{
    return "Handle";
}
