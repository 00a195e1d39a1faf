#include "properties/PatchSetPreferences.h"

#include "containers/Map.h"
#include "containers/Set.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "resources/HandleLock.h"
#include "resources/patchset/ResourcePatchSetHooks.h"

namespace
{
using ActiveSets = Map<Symbol, int, std::less<Symbol>>;
using StickySets = Set<Symbol, std::less<Symbol>>;

// Reads the key through parents (empty when missing or of another type), lets `change` edit a copy
// and writes it back, so that the key's callbacks see one change.
template <class T, class Change>
void UpdateKey(const char* key, Change change)
{
    HandleLock<PropertySet> prefs(GetGlobalPrefs());
    PropertySet* set = prefs.GetObject();
    if (set == nullptr)
        return;
    T value;
    if (const T* current = set->GetKeyValue<T>(Symbol(key)))
        value = *current;
    change(value);
    if (PropertySet::KeyInfo* info = set->FindKeyInfo(Symbol(key), PropertySet::eFind_Create))
        info->SetValue(set, &value, GetMetaClassDescription<T>());
}

void RecordSetEnabled(Symbol name, int32_t priority, bool sticky)
{
    UpdateKey<ActiveSets>(kResourceActiveSetsKey, [&](ActiveSets& sets) { sets[name] = priority; });
    if (sticky)
        UpdateKey<StickySets>(kResourceStickySetsKey, [&](StickySets& sets) { sets.insert(name); });
}

void RecordSetDisabled(Symbol name, bool sticky)
{
    UpdateKey<ActiveSets>(kResourceActiveSetsKey, [&](ActiveSets& sets) { sets.erase(name); });
    if (sticky)
        UpdateKey<StickySets>(kResourceStickySetsKey, [&](StickySets& sets) { sets.erase(name); });
}
} // namespace

bool InstallPatchSetPreferences()
{
    ResourcePatchSetHooks& hooks = GetResourcePatchSetHooks();
    hooks.properties.recordSetEnabled = &RecordSetEnabled;
    hooks.properties.recordSetDisabled = &RecordSetDisabled;
    hooks.properties.collectLoadedParents = &CollectLoadedPropertySetParents;
    return true;
}

void RemovePatchSetPreferences()
{
    ResourcePatchSetHooks& hooks = GetResourcePatchSetHooks();
    hooks.properties.recordSetEnabled = nullptr;
    hooks.properties.recordSetDisabled = nullptr;
    hooks.properties.collectLoadedParents = nullptr;
}
