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

#include <exception>
#include <list>
#include <new>
#include <utility>

#include "containers/ContainerInterface.h"
#include "containers/IndexWalk.h"
#include "containers/NodeAllocator.h"
#include "core/String.h"
#include "meta/MetaClassDescription.h"

template <class T>
class List : public std::list<T, NodeAllocator<T>>, public ContainerInterface
{
public:
    using Base = std::list<T, NodeAllocator<T>>;
    using iterator = typename Base::iterator;

    List() = default;
    List(const List& other) : Base(other), ContainerInterface() {}
    // Takes over all nodes; the source is left empty and keeps its own ContainerInterface part.
    List(List&& other) noexcept : Base(std::move(other)), ContainerInterface() {}
    List(std::initializer_list<T> elements) : Base(elements) {}
    ~List() override = default;

    List& operator=(const List& other)
    {
        if (this != &other)
            Base::operator=(other);
        return *this;
    }
    List& operator=(List&& other) noexcept
    {
        if (this != &other)
            Base::operator=(std::move(other));
        return *this;
    }

    // --- ContainerInterface ------------------------------------------------------------------------

    MetaClassDescription* GetContainerDataClassDescription() const override
    {
        return MetaDetail::ElementDescriptionOf<T>::Get();
    }
    int32_t GetSize() const override { return static_cast<int32_t>(Base::size()); }
    String GetElementName(int32_t index) const override { return GetIndexElementName(index); }

    void* GetElement(int32_t index) override
    {
        iterator it = WalkToIndex(Base::begin(), Base::end(), index);
        return it == Base::end() ? nullptr : &*it;
    }

    // Iteration keeps a heap cell holding the current node; the record's release function frees it.
    ContainerIterator& AllocateIterator(ContainerIterator& it) override
    {
        it.mpState = new (std::nothrow) iterator(Base::begin());
        it.mpfnRelease = it.mpState ? &ReleaseIteratorState : nullptr;
        return it;
    }

    void ResetIterator(ContainerIterator& it) override
    {
        if (it.mpfnRelease && it.mpState)
            it.mpfnRelease(it.mpState);
        it.mpState = nullptr;
        it.mpfnRelease = nullptr;
        AllocateIterator(it);
    }

    bool IteratorAtEnd(const ContainerIterator& it) const override
    {
        const iterator* node = static_cast<const iterator*>(it.mpState);
        return !node || *node == Base::end();
    }

    // The chain is circular through the end: stepping on from the end reaches the first element.
    bool IteratorNext(ContainerIterator& it) override
    {
        iterator* node = static_cast<iterator*>(it.mpState);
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
        const iterator* node = static_cast<const iterator*>(it.mpState);
        int32_t position = 0;
        if (node)
            for (auto walk = Base::begin(); walk != Base::end() && walk != *node; ++walk)
                ++position;
        return GetIndexElementName(position);
    }

    void* GetIteratorElement(const ContainerIterator& it) override
    {
        return IteratorAtEnd(it) ? nullptr : &**static_cast<iterator*>(it.mpState);
    }

    const void* GetIteratorKey(const ContainerIterator&) override { return nullptr; }

    bool Resize(int32_t) override { return false; }

    void RemoveElement(int32_t index) override
    {
        iterator it = WalkToIndex(Base::begin(), Base::end(), index);
        if (it != Base::end())
            Base::erase(it);
    }

    // Inserts before position index: at or past the count appends, 0 or below inserts at the front.
    void AddElement(int32_t index, const void*, const void* pValue, MetaClassDescription*) override
    {
        if (Base::size() >= Base::max_size())
            return;
        iterator it = WalkToIndex(Base::begin(), Base::end(), index);
        try
        {
            if (pValue)
                Base::insert(it, *static_cast<const T*>(pValue));
            else
                Base::insert(it, T());
        }
        catch (const std::exception&)
        {
        }
    }

    // Replaces the element at index with a new node (the old element is destroyed, not assigned).
    // The new node goes in first, so a failed copy leaves the old element where it was, and a
    // value that is the replaced element itself is still intact when it is copied.
    void SetElement(int32_t index, const void*, const void* pValue, MetaClassDescription*) override
    {
        iterator it = WalkToIndex(Base::begin(), Base::end(), index);
        if (it == Base::end())
            return;
        try
        {
            if (pValue)
                Base::insert(it, *static_cast<const T*>(pValue));
            else
                Base::insert(it, T());
        }
        catch (const std::exception&)
        {
            return;
        }
        Base::erase(it);
    }

    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<List>(); }
    void* GetObjectPointer() override { return this; }

private:
    static void ReleaseIteratorState(void* pState) { delete static_cast<iterator*>(pState); }
};
