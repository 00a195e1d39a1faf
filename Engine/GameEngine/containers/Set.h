#pragma once

// Set<T, Compare>: the engine's ordered set. Owners use the standard ordered-set operations;
// generic callers use the ContainerInterface operations, which address elements by position and
// iterate by index (each step walks from the first element). Every node comes one at a time from
// the size-class pools through StdAllocator. Copies carry the elements only.
//
// No locking: one thread uses a set at a time.

#include <exception>
#include <functional>
#include <new>
#include <set>
#include <utility>

#include "containers/ContainerInterface.h"
#include "containers/IndexWalk.h"
#include "containers/NodeAllocator.h"
#include "core/String.h"
#include "meta/MetaClassDescription.h"

template <class T, class Compare = std::less<T>>
class Set : public std::set<T, Compare, NodeAllocator<T>>, public ContainerInterface
{
public:
    using Base = std::set<T, Compare, NodeAllocator<T>>;
    using iterator = typename Base::iterator;

    Set() = default;
    Set(const Set& other) : Base(other), ContainerInterface() {}
    Set(Set&& other) noexcept : Base(std::move(other)), ContainerInterface() {}
    Set(std::initializer_list<T> elements) : Base(elements) {}
    ~Set() override = default;

    Set& operator=(const Set& other)
    {
        if (this != &other)
            Base::operator=(other);
        return *this;
    }
    Set& operator=(Set&& other) noexcept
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
        // Set elements are const to keep the order; generic callers get the address to read.
        return it == Base::end() ? nullptr : const_cast<T*>(&*it);
    }

    bool Resize(int32_t) override { return false; }

    void RemoveElement(int32_t index) override
    {
        if (index < 0)
            return;
        iterator it = WalkToIndex(Base::begin(), Base::end(), index);
        if (it != Base::end())
            Base::erase(it);
    }

    // Index, key and description are ignored: a copy of *pValue (a default element when null) is
    // inserted unless an equivalent element is present. No callbacks.
    void AddElement(int32_t, const void*, const void* pValue, MetaClassDescription*) override
    {
        if (Base::size() >= Base::max_size())
            return;
        try
        {
            if (pValue)
                Base::insert(*static_cast<const T*>(pValue));
            else
                Base::insert(T());
        }
        catch (const std::exception&)
        {
        }
    }

    // Elements of a set are its keys; they cannot be assigned in place.
    void SetElement(int32_t, const void*, const void*, MetaClassDescription*) override {}

    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<Set>(); }
    void* GetObjectPointer() override { return this; }
};
