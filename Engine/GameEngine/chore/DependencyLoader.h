#pragma once

// DependencyLoader<1>: an optional owned list of the resource names an object depends on. Its
// stored form is a presence bool, then (when present) the list's type name Symbol and the list.
// A read finds the type by its name and keeps the object only when it is a DCArray<String>.

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

template <int N>
class DependencyLoader;

template <>
class DependencyLoader<1>
{
public:
    DependencyLoader() = default;
    DependencyLoader(const DependencyLoader& other);
    DependencyLoader& operator=(const DependencyLoader& other);
    ~DependencyLoader() { Reset(); }

    // Deletes the list.
    void Reset();
    // The list, made empty when absent; null when it cannot be made.
    DCArray<String>* GetOrCreate();
    DCArray<String>* Get() const { return mpResNames; }

    friend bool operator==(const DependencyLoader& a, const DependencyLoader& b);

private:
    DCArray<String>* mpResNames = nullptr;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DependencyLoader<1>>)
{
    return "DependencyLoader<1>";
}
template <>
MetaClassDescription* GetMetaClassDescription<DependencyLoader<1>>();
