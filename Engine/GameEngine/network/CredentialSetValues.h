#pragma once

// How the credential store reads and writes the values of its property sets. A value counts only
// when its key holds exactly the expected type; anything else reads as absent. Only the set's own
// keys are looked at (the credential set has no parents), which needs no main-thread lookup cache.
// Callers hold the store's lock.

#include "containers/Map.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"

// The local value of the key when it has exactly type T, else null.
template <class T>
inline T* CredentialValue(PropertySet& set, const char* key)
{
    PropertySet::KeyInfo* info = set.FindLocalKeyInfo(Symbol(key));
    if (info == nullptr || info->mValue.GetType() != GetMetaClassDescription<T>())
        return nullptr;
    return static_cast<T*>(info->mValue.GetValuePtr());
}

template <class T>
inline void StoreCredentialValue(PropertySet& set, const char* key, const T& value)
{
    set.SetKeyValue(Symbol(key), value, true);
}

using CredentialMap = Map<String, PropertySet>;

inline CredentialMap CopyCredentials(PropertySet& set)
{
    // Every service set is copied whole: the stored map is only ever replaced, never edited.
    CredentialMap copy;
    if (const CredentialMap* stored = CredentialValue<CredentialMap>(set, "credentials"))
        for (const auto& [name, service] : *stored)
            copy[name] = service;
    return copy;
}
