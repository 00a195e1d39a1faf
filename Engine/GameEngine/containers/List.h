#pragma once

// List<T>: the engine's doubly linked list. Owners use the standard list operations; generic
// callers use the ContainerInterface operations, which address elements by position (each one
// walks from the front). Every node comes one at a time from the size-class pools through
// StdAllocator. Copies carry the elements only.
//
// Positions at or past the count name no element: GetElement answers null and RemoveElement and
// SetElement change nothing (AddElement there appends). A negative position names the first element.
//
// No locking: one thread uses a list at a time.

#include <list>
#include <utility>

#include "containers/IndexWalk.h"
#include "containers/NodeAllocator.h"
#include "containers/NodeIteratedContainer.h"

template <class T>
class List : public NodeIteratedContainer<std::list<T, NodeAllocator<T>>, T>
{
public:
    using Base = std::list<T, NodeAllocator<T>>;
    using iterator = typename Base::iterator;
    using NodeIteratedContainer<Base, T>::NodeIteratedContainer;

    // --- ContainerInterface ------------------------------------------------------------------------

    void* GetElement(int32_t index) override
    {
        iterator it = WalkToIndex(Base::begin(), Base::end(), index);
        return it == Base::end() ? nullptr : &*it;
    }

    // The chain is circular through the end: stepping on from the end reaches the first element.
    bool IteratorNext(ContainerIterator& it) override
    {
        iterator* node = this->Node(it);
        if (!node)
            return false;
        if (*node == Base::end())
            *node = Base::begin();
        else
            ++*node;
        return *node != Base::end();
    }

    // The node's position counted from the front; the end is named by the element count.
    String GetIteratorElementName(const ContainerIterator& it) const override
    {
        const iterator* node = this->Node(it);
        int32_t position = 0;
        if (node)
            for (auto walk = Base::begin(); walk != Base::end() && walk != *node; ++walk)
                ++position;
        return ContainerInterface::GetIndexElementName(position);
    }

    void* GetIteratorElement(const ContainerIterator& it) override
    {
        return this->IteratorAtEnd(it) ? nullptr : &**this->Node(it);
    }

    const void* GetIteratorKey(const ContainerIterator&) override { return nullptr; }

    void RemoveElement(int32_t index) override { this->EraseWalkedTo(index); }

    // Inserts before position index: at or past the count appends, 0 or below inserts at the front.
    void AddElement(int32_t index, const void*, const void* pValue, MetaClassDescription*) override
    {
        if (Base::size() >= Base::max_size())
            return;
        iterator it = WalkToIndex(Base::begin(), Base::end(), index);
        Base& list = *this;
        this->StoreValue(pValue, [&](auto&& value) { list.insert(it, std::forward<decltype(value)>(value)); });
    }

    // Replaces the element at index with a new node (the old element is destroyed, not assigned).
    // The new node goes in first, so a failed copy leaves the old element where it was, and a
    // value that is the replaced element itself is still intact when it is copied.
    void SetElement(int32_t index, const void*, const void* pValue, MetaClassDescription*) override
    {
        iterator it = WalkToIndex(Base::begin(), Base::end(), index);
        if (it == Base::end())
            return;
        Base& list = *this;
        if (this->StoreValue(pValue, [&](auto&& value) { list.insert(it, std::forward<decltype(value)>(value)); }))
            list.erase(it);
    }

    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<List>(); }
};
