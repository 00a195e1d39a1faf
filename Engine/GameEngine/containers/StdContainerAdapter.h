#pragma once

// StdContainerAdapter<Std, Element>: the part that List, Set, Map and Deque share. The standard
// container Std is the storage and the owners' interface; ContainerInterface is the generic view,
// and being the only polymorphic base it sits at the start of the object. Element is the type the
// generic operations read and write (a map's mapped value).
//
// Copies and moves carry the elements only: the ContainerInterface part of a new container starts
// fresh (no callbacks, not script-locked), and assignment leaves the target's own.

#include <exception>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "containers/ContainerInterface.h"
#include "containers/IndexWalk.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"

template <class Std, class Element>
class StdContainerAdapter : public Std, public ContainerInterface
{
public:
    StdContainerAdapter() = default;
    StdContainerAdapter(const StdContainerAdapter& other) : Std(other), ContainerInterface() {}
    // Takes over all elements; the source is left empty and keeps its own ContainerInterface part.
    StdContainerAdapter(StdContainerAdapter&& other) noexcept(std::is_nothrow_move_constructible_v<Std>)
        : Std(std::move(other)), ContainerInterface()
    {
    }
    StdContainerAdapter(std::initializer_list<typename Std::value_type> elements) : Std(elements) {}
    ~StdContainerAdapter() override = default;

    StdContainerAdapter& operator=(const StdContainerAdapter& other)
    {
        if (this != &other)
            Std::operator=(other);
        return *this;
    }
    StdContainerAdapter& operator=(StdContainerAdapter&& other) noexcept(std::is_nothrow_move_assignable_v<Std>)
    {
        if (this != &other)
            Std::operator=(std::move(other));
        return *this;
    }

    // --- ContainerInterface ------------------------------------------------------------------------

    MetaClassDescription* GetContainerDataClassDescription() const override
    {
        return MetaDetail::ElementDescriptionOf<Element>::Get();
    }
    int32_t GetSize() const override { return static_cast<int32_t>(Std::size()); }
    String GetElementName(int32_t index) const override { return GetIndexElementName(index); }
    bool Resize(int32_t) override { return false; }
    void* GetObjectPointer() override { return this; }

protected:
    // Erases the element reached by index steps from the first (nothing when the walk meets the
    // end): the generic removal of the node-based containers.
    void EraseWalkedTo(int32_t index)
    {
        auto it = WalkToIndex(Std::begin(), Std::end(), index);
        if (it != Std::end())
            Std::erase(it);
    }

    // Calls store with a copy of *pValue, or with a default element when pValue is null. An
    // exception (an exhausted heap, a throwing copy) stops there and answers false; the standard
    // containers then hold what they held before.
    template <class Store>
    static bool StoreValue(const void* pValue, Store store)
    {
        try
        {
            if (pValue)
                store(*static_cast<const Element*>(pValue));
            else
                store(Element());
        }
        catch (const std::exception&)
        {
            return false;
        }
        return true;
    }
};
