#pragma once

// Set<T, Compare>: the engine's ordered set. Owners use the standard ordered-set operations;
// generic callers use the ContainerInterface operations, which address elements by position and
// iterate by index (each step walks from the first element). Every node comes one at a time from
// the size-class pools through StdAllocator. Copies carry the elements only.
//
// No locking: one thread uses a set at a time.

#include <functional>
#include <set>
#include <utility>

#include "containers/IndexWalk.h"
#include "containers/NodeAllocator.h"
#include "containers/StdContainerAdapter.h"

template <class T, class Compare = std::less<T>>
class Set : public StdContainerAdapter<std::set<T, Compare, NodeAllocator<T>>, T>
{
public:
    using Base = std::set<T, Compare, NodeAllocator<T>>;
    using iterator = typename Base::iterator;
    using StdContainerAdapter<Base, T>::StdContainerAdapter;

    // --- ContainerInterface ------------------------------------------------------------------------

    void* GetElement(int32_t index) override
    {
        iterator it = WalkToIndex(Base::begin(), Base::end(), index);
        // Set elements are const to keep the order; generic callers get the address to read.
        return it == Base::end() ? nullptr : const_cast<T*>(&*it);
    }

    // A negative index names no element.
    void RemoveElement(int32_t index) override
    {
        if (index >= 0)
            this->EraseWalkedTo(index);
    }

    // Index, key and description are ignored: a copy of *pValue (a default element when null) is
    // inserted unless an equivalent element is present. No callbacks.
    void AddElement(int32_t, const void*, const void* pValue, MetaClassDescription*) override
    {
        if (Base::size() >= Base::max_size())
            return;
        Base& set = *this;
        this->StoreValue(pValue, [&](auto&& value) { set.insert(std::forward<decltype(value)>(value)); });
    }

    // Elements of a set are its keys; they cannot be assigned in place.
    void SetElement(int32_t, const void*, const void*, MetaClassDescription*) override {}

    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<Set>(); }
};
