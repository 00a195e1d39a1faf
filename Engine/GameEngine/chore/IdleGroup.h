#pragma once

// IdleGroup: the idle slots of one dialog context, by slot number. The group owns its instances:
// removing one (or the group) deletes it, which stops and kills its idles. Its name is its key in
// the idle manager. Main thread only.

#include <cstdint>
#include <vector>

#include "chore/IdleInstance.h"
#include "containers/Map.h"
#include "core/text/Symbol.h"

class IdleGroup
{
public:
    IdleGroup() = default;
    ~IdleGroup();
    IdleGroup(const IdleGroup&) = delete;
    IdleGroup& operator=(const IdleGroup&) = delete;

    // The slot's instance, or null.
    IdleInstance* FindInstance(int32_t slot) const;
    // The slot's instance, made when missing (null only without memory).
    IdleInstance* GetInstance(int32_t slot);
    // A new instance for the slot; null, and nothing changed, when the slot has one.
    IdleInstance* CreateInstance(int32_t slot);
    // Deletes the slot's instance; false when there was none.
    bool RemoveInstance(int32_t slot);
    void RemoveAllInstances();

    // Stops every slot with the style and time, in ascending slot order.
    void StopAllInstances(int32_t style, float time);
    // How many slots are active.
    int32_t CountActiveInstances() const;

    const Map<int, Ptr<IdleInstance>, std::less<int>>& GetInstances() const { return mInstances; }

private:
    // Read and set by nothing: the group's name is its key in the manager.
    Symbol mName;
    Map<int, Ptr<IdleInstance>, std::less<int>> mInstances;
};

// The idle manager's and the groups' owning maps: the object under the key, or null; and taking the
// entry out before deleting its object (whose destructor stops idles, which may run callbacks), false
// when there was none.
template <class OwningMap, class Key>
auto FindOwnedIdleEntry(const OwningMap& map, const Key& key)
{
    const auto found = map.find(key);
    return found != map.end() ? found->second.Get() : nullptr;
}

template <class OwningMap, class Key>
bool DeleteOwnedIdleEntry(OwningMap& map, const Key& key)
{
    const auto found = map.find(key);
    if (found == map.end())
        return false;
    auto* object = found->second.Get();
    map.erase(found);
    delete object;
    return true;
}

// Every key collected first, then each entry deleted as above.
template <class OwningMap>
void DeleteAllOwnedIdleEntries(OwningMap& map)
{
    std::vector<typename OwningMap::key_type> keys;
    keys.reserve(map.size());
    for (const auto& entry : map)
        keys.push_back(entry.first);
    for (const auto& key : keys)
        DeleteOwnedIdleEntry(map, key);
}

// Owned by the manager: Ptr counts nothing.
inline void PtrModifyRefCount(IdleGroup*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<IdleGroup>)
{
    return "IdleGroup";
}
