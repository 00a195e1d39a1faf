#pragma once

// A typed handle that also holds one lock count on its record, so the object cannot be unloaded
// while the lock handle refers to it.

#include "resources/Handle.h"

template <class T>
class HandleLock : public Handle<T>
{
public:
    HandleLock() = default;
    HandleLock(const HandleLock& other) : Handle<T>(other) { this->ModifyLock(1); }
    explicit HandleLock(const Handle<T>& other) : Handle<T>(other) { this->ModifyLock(1); }
    ~HandleLock() { this->ModifyLock(-1); }

    HandleLock& operator=(const HandleLock& other) { return Assign(other); }
    HandleLock& operator=(const Handle<T>& other) { return Assign(other); }

    void Clear()
    {
        this->ModifyLock(-1);
        HandleBase::Clear();
    }

private:
    // The old record's lock goes first, the new record's lock after the handle changed.
    HandleLock& Assign(const HandleBase& other)
    {
        HandleObjectInfo* record = other.GetHandleObjectInfo();
        this->ModifyLock(-1);
        HandleBase::SetObject(record);
        this->ModifyLock(1);
        return *this;
    }
};

// Described by resources/HandleLockDescriber.h; declared here so that no translation unit can build
// the generic description of a typed lock handle by mistake.
template <class T>
struct MetaTypeDescriber<HandleLock<T>>;

// "HandleLock<T>" inside other names.
template <class T>
constexpr const char* MetaTemplateNameOf(MetaTypeTag<HandleLock<T>>)
{
    return "HandleLock";
}
