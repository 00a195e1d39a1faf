#pragma once

// DependencyLoader<1>: an optional, owned list of the resource names an object depends on. Stored
// as a presence flag, then (when set) the list's type name Symbol and the list. The list is always
// a DCArray<String>: a stored type name that is anything else fails the read.

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

#include <new>

template <int N>
class DependencyLoader;

template <>
class DependencyLoader<1>
{
public:
    DependencyLoader() = default;
    DependencyLoader(const DependencyLoader& other) { *this = other; }
    DependencyLoader& operator=(const DependencyLoader& other)
    {
        if (this == &other)
            return *this;
        Reset();
        if (other.mpResNames != nullptr)
            mpResNames = new (std::nothrow) DCArray<String>(*other.mpResNames);
        return *this;
    }
    ~DependencyLoader() { Reset(); }

    // Deletes the list.
    void Reset()
    {
        delete mpResNames;
        mpResNames = nullptr;
    }
    // The list, made empty when absent; null when it cannot be made.
    DCArray<String>* GetOrCreate()
    {
        if (mpResNames == nullptr)
            mpResNames = new (std::nothrow) DCArray<String>();
        return mpResNames;
    }
    DCArray<String>* Get() const { return mpResNames; }

    friend bool operator==(const DependencyLoader& a, const DependencyLoader& b)
    {
        if (a.mpResNames == nullptr || b.mpResNames == nullptr)
            return a.mpResNames == b.mpResNames;
        if (a.mpResNames->GetSize() != b.mpResNames->GetSize())
            return false;
        for (int32_t i = 0; i < a.mpResNames->GetSize(); ++i)
        {
            if (!((*a.mpResNames)[i] == (*b.mpResNames)[i]))
                return false;
        }
        return true;
    }

private:
    DCArray<String>* mpResNames = nullptr;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DependencyLoader<1>>)
{
    return "DependencyLoader<1>";
}
template <>
MetaClassDescription* GetMetaClassDescription<DependencyLoader<1>>();
