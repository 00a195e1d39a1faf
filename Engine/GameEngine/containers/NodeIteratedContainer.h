#pragma once

// NodeIteratedContainer<Std, Element>: generic iteration of the node-based containers that walk
// their own nodes (List, Map). The ContainerIterator keeps a heap cell holding the current
// standard iterator; the record's release function frees it. Stepping (what lies past the end)
// is the container's own.

#include <new>

#include "containers/StdContainerAdapter.h"

template <class Std, class Element>
class NodeIteratedContainer : public StdContainerAdapter<Std, Element>
{
public:
    using StdContainerAdapter<Std, Element>::StdContainerAdapter;

    ContainerIterator& AllocateIterator(ContainerIterator& it) override
    {
        it.mpState = new (std::nothrow) typename Std::iterator(Std::begin());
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
        const auto* node = static_cast<const typename Std::iterator*>(it.mpState);
        return !node || *node == Std::end();
    }

protected:
    // The iterator kept in the record; null when its cell could not be allocated.
    static typename Std::iterator* Node(const ContainerIterator& it)
    {
        return static_cast<typename Std::iterator*>(it.mpState);
    }

private:
    static void ReleaseIteratorState(void* pState) { delete static_cast<typename Std::iterator*>(pState); }
};
