#pragma once

// Map<K, V, Compare>: the engine's ordered map. Owners use the standard ordered-map operations
// (find, insert, erase, operator[], ordered iteration); generic callers (reflection, scripts,
// property sets) use the ContainerInterface operations, which address entries by their position in
// key order. Every node comes one at a time from the size-class pools through StdAllocator.
//
// ContainerInterface is the polymorphic base and therefore sits at the start of the object.
// Copies (copy construction, assignment, CopyConstruct) copy the entries only: callbacks, the
// script object and the script-locked flag stay with the container they belong to.
//
// No locking: one thread uses a map at a time.

#include <exception>
#include <functional>
#include <map>
#include <type_traits>
#include <utility>

#include "containers/IndexWalk.h"
#include "containers/MetaToString.h"
#include "containers/NodeAllocator.h"
#include "containers/NodeIteratedContainer.h"

// Display name of a map key: its text through the key type's ToString operation. Untyped pointers
// have no name; pointers to described classes are named by the object they point to.
template <class K>
String MapKeyName(const K& key)
{
    String name;
    if constexpr (std::is_pointer_v<K>)
    {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<K>>;
        if constexpr (std::is_class_v<Pointee>)
        {
            if (key)
                MetaToString(*key, name);
        }
    }
    else
    {
        MetaToString(key, name);
    }
    return name;
}

template <class K, class V, class Compare = std::less<K>>
class Map : public NodeIteratedContainer<std::map<K, V, Compare, NodeAllocator<std::pair<const K, V>>>, V>
{
public:
    using Base = std::map<K, V, Compare, NodeAllocator<std::pair<const K, V>>>;
    using iterator = typename Base::iterator;
    using const_iterator = typename Base::const_iterator;
    using NodeIteratedContainer<Base, V>::NodeIteratedContainer;

    // Entry that a stream reading one (key, value) pair fills: the entry of key, inserted with a
    // default value when missing. Null, and nothing inserted, when the key did not read
    // successfully or the entry could not be created; the reader then reads the value into a
    // scratch value so that the stream stays in step.
    V* FindOrInsertForRead(const K& key, bool keyRead)
    {
        if (!keyRead)
            return nullptr;
        bool inserted = false;
        iterator it = FindOrInsertDefault(key, inserted);
        return it == Base::end() ? nullptr : &it->second;
    }

    // --- ContainerInterface ------------------------------------------------------------------------

    String GetElementName(int32_t index) const override
    {
        const_iterator it = WalkToIndex(Base::begin(), Base::end(), index);
        return it == Base::end() ? String() : MapKeyName(it->first);
    }

    void* GetElement(int32_t index) override
    {
        iterator it = WalkToIndex(Base::begin(), Base::end(), index);
        return it == Base::end() ? nullptr : &it->second;
    }

    // The end stays the end: there is no successor of the head node to move to.
    bool IteratorNext(ContainerIterator& it) override
    {
        iterator* node = this->Node(it);
        if (!node || *node == Base::end())
            return false;
        ++*node;
        return *node != Base::end();
    }

    String GetIteratorElementName(const ContainerIterator& it) const override
    {
        return this->IteratorAtEnd(it) ? String() : MapKeyName((*this->Node(it))->first);
    }

    void* GetIteratorElement(const ContainerIterator& it) override
    {
        return this->IteratorAtEnd(it) ? nullptr : &(*this->Node(it))->second;
    }

    const void* GetIteratorKey(const ContainerIterator& it) override
    {
        return this->IteratorAtEnd(it) ? nullptr : &(*this->Node(it))->first;
    }

    bool IsKeyed() const override { return true; }

    const void* GetKey(int32_t index) override
    {
        iterator it = WalkToIndex(Base::begin(), Base::end(), index);
        return it == Base::end() ? nullptr : &it->first;
    }

    MetaClassDescription* GetContainerKeyClassDescription() const override
    {
        return MetaDetail::ElementDescriptionOf<K>::Get();
    }

    // A negative index names no element.
    void RemoveElement(int32_t index) override
    {
        if (index >= 0)
            this->EraseWalkedTo(index);
    }

    void AddElement(int32_t index, const void* pKey, const void* pValue,
                    MetaClassDescription* pValueDescription) override
    {
        SetElement(index, pKey, pValue, pValueDescription);
        this->CallModifiedCallbacks();
    }

    // The index is ignored: the entry is the one of *pKey, created with a default value when
    // missing. Without a key nothing changes; a failed assignment leaves no new entry behind.
    void SetElement(int32_t, const void* pKey, const void* pValue, MetaClassDescription*) override
    {
        if (!pKey)
            return;
        bool inserted = false;
        iterator it = FindOrInsertDefault(*static_cast<const K*>(pKey), inserted);
        if (it == Base::end())
            return;
        V& value = it->second;
        if (!this->StoreValue(pValue, [&](auto&& from) { value = std::forward<decltype(from)>(from); }) && inserted)
            Base::erase(it);
    }

    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<Map>(); }

private:
    // The entry of key, inserted at its lower bound with a default value when missing; the end
    // when the map cannot take another entry or the entry could not be created.
    iterator FindOrInsertDefault(const K& key, bool& inserted)
    {
        inserted = false;
        iterator it = Base::lower_bound(key);
        if (it != Base::end() && !Base::key_comp()(key, it->first))
            return it;
        if (Base::size() >= Base::max_size())
            return Base::end();
        try
        {
            it = Base::emplace_hint(it, std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple());
        }
        catch (const std::exception&)
        {
            return Base::end();
        }
        inserted = true;
        return it;
    }
};
