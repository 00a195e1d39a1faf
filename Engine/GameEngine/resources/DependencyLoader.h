#pragma once

// DependencyLoader<1>: an optional, owned list of the resources an object depends on. Stored as a
// presence flag, then (when set) the list's type name Symbol and the list. The list is always a
// DCArray<String>: a stored type name that is anything else fails the read.

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

template <int N>
class DependencyLoader
{
public:
    DependencyLoader() = default;
    DependencyLoader(const DependencyLoader& other)
        : mpResNameList(other.mpResNameList ? new (std::nothrow) DCArray<String>(*other.mpResNameList) : nullptr)
    {
    }
    DependencyLoader& operator=(const DependencyLoader& other)
    {
        if (this != &other)
        {
            Clear();
            if (other.mpResNameList)
                mpResNameList = new (std::nothrow) DCArray<String>(*other.mpResNameList);
        }
        return *this;
    }
    ~DependencyLoader() { Clear(); }

    void Clear()
    {
        delete mpResNameList;
        mpResNameList = nullptr;
    }

    DCArray<String>* mpResNameList = nullptr;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DependencyLoader<1>>)
{
    return "DependencyLoader<1>";
}
template <>
MetaClassDescription* GetMetaClassDescription<DependencyLoader<1>>();
