#pragma once

// Globals that follow keys of the global preferences set. A GlobalPrefsObject<T> is a static object
// holding a value that code reads directly; it joins a registry when it is constructed, takes the
// key's value when the engine binds the preferences (ReadAll), follows later changes of the key
// through a key callback, and lets go at shutdown (ReleaseAll). A key of another type than T never
// reaches the value: the default stays until a value of the right type arrives.
//
// Main thread only.

#include <cstdint>
#include <type_traits>

#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"

class PropertySet;
class HandleBase;

class GlobalPrefsObjectBase
{
public:
    static constexpr int32_t kKindCount = 5;

    using StoreFn = void (*)(GlobalPrefsObjectBase* pObject, PropertySet* pPrefs);
    using BindFn = void (*)(GlobalPrefsObjectBase* pObject, PropertySet* pPrefs);
    using ReleaseFn = void (*)(GlobalPrefsObjectBase* pObject);
    // Receives a changed key value and its type (the callback of the bound key).
    using ChangeFn = void (*)(GlobalPrefsObjectBase* pObject, const void* pValue, MetaClassDescription* pType);

    GlobalPrefsObjectBase(int32_t kind, Symbol key, StoreFn store, BindFn bind, ReleaseFn release);
    ~GlobalPrefsObjectBase();
    GlobalPrefsObjectBase(const GlobalPrefsObjectBase&) = delete;
    GlobalPrefsObjectBase& operator=(const GlobalPrefsObjectBase&) = delete;

    // Start-up: binds every registered object, in registration order, to the global preferences.
    static void ReadAll();
    // Shutdown: removes every object's callbacks from the preferences and releases its value; a
    // final shutdown (not a restart in place) also empties the registry and the kind lists.
    static void ReleaseAll(bool restarting);
    static int32_t GetRegisteredCount();

    // Stores the current value into the set (the key is created when missing).
    void StoreInto(PropertySet* pPrefs) { mStoreFn(this, pPrefs); }
    Symbol GetPrefKey() const { return mPrefKey; }
    int32_t GetKindIndex() const { return mKindIndex; }

protected:
    // Reads the key through the set's parents into the value and registers the key callback.
    void BindKey(PropertySet* pPrefs, ChangeFn change);

private:
    friend struct GlobalPrefsRegistry;

    GlobalPrefsObjectBase* mpPrev = nullptr;
    GlobalPrefsObjectBase* mpNext = nullptr;
    GlobalPrefsObjectBase* mpKindPrev = nullptr;
    GlobalPrefsObjectBase* mpKindNext = nullptr;
    bool mbLinked = false;
    int32_t mKindIndex;
    Symbol mPrefKey;
    StoreFn mStoreFn;
    BindFn mBindFn;
    ReleaseFn mReleaseFn;
};

// Whether a key value of type pType may be taken as a T of description pWanted: the same type, or
// two script-enum descriptions (flag 0x200).
bool GlobalPrefsTypeMatches(MetaClassDescription* pType, MetaClassDescription* pWanted);
// Stores a copy of the value into the key of the set (created when missing).
void GlobalPrefsStore(PropertySet* pPrefs, Symbol key, const void* pValue, MetaClassDescription* pType);
// True when the two values of the type are equal (the type's equivalence).
bool GlobalPrefsEquals(const void* pValue, MetaClassDescription* pType, const void* pOther);

template <class T>
class GlobalPrefsObject : public GlobalPrefsObjectBase
{
public:
    using ChangedFn = void (*)(T* pNewValue);

    GlobalPrefsObject(int32_t kind, Symbol key, const T& initial, ChangedFn changed = nullptr)
        : GlobalPrefsObjectBase(kind, key, &Store, &Bind, &Release), mValue(initial), mChangedFn(changed)
    {
    }

    const T& Get() const { return mValue; }
    operator const T&() const { return mValue; }

    T mValue;
    ChangedFn mChangedFn;

private:
    static GlobalPrefsObject* Self(GlobalPrefsObjectBase* pObject) { return static_cast<GlobalPrefsObject*>(pObject); }

    static void Store(GlobalPrefsObjectBase* pObject, PropertySet* pPrefs)
    {
        GlobalPrefsStore(pPrefs, pObject->GetPrefKey(), &Self(pObject)->mValue, GetMetaClassDescription<T>());
    }
    static void Bind(GlobalPrefsObjectBase* pObject, PropertySet* pPrefs) { Self(pObject)->BindKey(pPrefs, &Take); }
    static void Release(GlobalPrefsObjectBase* pObject)
    {
        if constexpr (std::is_base_of_v<HandleBase, T>)
            Self(pObject)->mValue.Clear();
    }
    static void Take(GlobalPrefsObjectBase* pObject, const void* pValue, MetaClassDescription* pType)
    {
        GlobalPrefsObject* self = Self(pObject);
        MetaClassDescription* wanted = GetMetaClassDescription<T>();
        if (pValue == nullptr || !GlobalPrefsTypeMatches(pType, wanted))
            return;
        if constexpr (std::is_same_v<T, float>)
        {
            // A float changes only when it is less or greater: a NaN, new or stored, never counts.
            const float value = *static_cast<const float*>(pValue);
            if (!(value < self->mValue || value > self->mValue))
                return;
        }
        else if (GlobalPrefsEquals(pValue, wanted, &self->mValue))
            return;
        self->mValue = *static_cast<const T*>(pValue);
        if (self->mChangedFn != nullptr)
            self->mChangedFn(&self->mValue);
    }
};
