#pragma once

// Deque<T>: the engine's double-ended queue. Owners use the standard deque operations; generic
// callers use the ContainerInterface operations: positions outside 0..count-1 name no element
// (a negative position reads as 0 but removes nothing), AddElement always appends, SetElement
// changes nothing, and iteration is by index. All storage goes through StdAllocator.
//
// No locking: one thread uses a deque at a time.

#include <deque>
#include <utility>

#include "containers/NodeAllocator.h"
#include "containers/StdContainerAdapter.h"

template <class T>
class Deque : public StdContainerAdapter<std::deque<T, NodeAllocator<T>>, T>
{
public:
    using Base = std::deque<T, NodeAllocator<T>>;
    using StdContainerAdapter<Base, T>::StdContainerAdapter;

    // --- ContainerInterface ------------------------------------------------------------------------

    void* GetElement(int32_t index) override
    {
        const size_t position = index < 0 ? 0 : static_cast<size_t>(index);
        return position < Base::size() ? &Base::operator[](position) : nullptr;
    }

    void RemoveElement(int32_t index) override
    {
        if (index < 0 || static_cast<size_t>(index) >= Base::size())
            return;
        Base::erase(Base::begin() + index);
    }

    // Always appends at the back; index, key and description are ignored.
    void AddElement(int32_t, const void*, const void* pValue, MetaClassDescription*) override
    {
        if (Base::size() >= Base::max_size())
            return;
        Base& deque = *this;
        this->StoreValue(pValue, [&](auto&& value) { deque.push_back(std::forward<decltype(value)>(value)); });
    }

    void SetElement(int32_t, const void*, const void*, MetaClassDescription*) override {}

    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<Deque>(); }
};
