#pragma once

// What the tests of the node-based containers (List, Set, Map) share.

#include "core/object/FunctionBase.h"
#include "meta/MetaClassDescription.h"

namespace ContainerTest
{
// The description of a container type, whose object functions make and destroy its objects.
template <class C>
MetaClassDescription* Describe()
{
    return GetMetaClassDescription<C>();
}

// Modification listener that counts its calls.
struct CountingListener final : FunctionBase
{
    explicit CountingListener(int* pCount) : mpCount(pCount) {}
    bool Equals(const FunctionBase* p) const override { return p == this; }
    void Call(const void*, MetaClassDescription*) override { ++*mpCount; }
    int* mpCount;
};
} // namespace ContainerTest
