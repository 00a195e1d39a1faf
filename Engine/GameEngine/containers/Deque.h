#pragma once

// Deque<T>: the engine's double-ended queue. Owners use the standard deque operations; generic
// callers use the ContainerInterface operations: positions outside 0..count-1 name no element
// (a negative position reads as 0 but removes nothing), AddElement always appends, SetElement
// changes nothing, and iteration is by index. All storage goes through StdAllocator.
//
// No locking: one thread uses a deque at a time.

#include <deque>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

#include "containers/ContainerInterface.h"
#include "containers/NodeAllocator.h"
#include "core/String.h"
#include "meta/MetaClassDescription.h"

template <class T>
class Deque : public std::deque<T, NodeAllocator<T>>, public ContainerInterface
{
public:
    using Base = std::deque<T, NodeAllocator<T>>;

    Deque() = default;
    Deque(const Deque& other) : Base(other), ContainerInterface() {}
    Deque(Deque&& other) noexcept(std::is_nothrow_move_constructible_v<Base>)
        : Base(std::move(other)), ContainerInterface()
    {
    }
    Deque(std::initializer_list<T> elements) : Base(elements) {}
    ~Deque() override = default;

    Deque& operator=(const Deque& other)
    {
        if (this != &other)
            Base::operator=(other);
        return *this;
    }
    Deque& operator=(Deque&& other)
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
        const size_t position = index < 0 ? 0 : static_cast<size_t>(index);
        return position < Base::size() ? &Base::operator[](position) : nullptr;
    }

    bool Resize(int32_t) override { return false; }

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
        try
        {
            if (pValue)
                Base::push_back(*static_cast<const T*>(pValue));
            else
                Base::push_back(T());
        }
        catch (const std::exception&)
        {
        }
    }

    void SetElement(int32_t, const void*, const void*, MetaClassDescription*) override {}

    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<Deque>(); }
    void* GetObjectPointer() override { return this; }
};
