#pragma once

// Shared helpers of the acting tests: objects found in the object cache by name while the holder
// lives, and a preferences set installed as the global preferences.

#include "chore/StyleGuide.h"
#include "meta/MetaClassDescription.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"

// An object owned by the test and found by its name (as a loaded resource is).
template <class T>
struct CachedActingObject
{
    explicit CachedActingObject(const char* name)
    {
        handle = Handle<T>(ObjCacheMgr::Get()
                               ->AddObject(ResourceAddress(Symbol(name)), &object, GetMetaClassDescription<T>())
                               .GetHandleObjectInfo());
        if (HandleObjectInfo* record = handle.GetHandleObjectInfo())
        {
            record->AddFlags(HandleObjectInfo::eFlag_ExternalObject);
            record->SetNonPurgable(true);
        }
    }
    ~CachedActingObject()
    {
        if (HandleObjectInfo* record = handle.GetHandleObjectInfo())
        {
            record->SetNonPurgable(false);
            record->SetObject(nullptr);
        }
    }
    CachedActingObject(const CachedActingObject&) = delete;
    CachedActingObject& operator=(const CachedActingObject&) = delete;

    T object;
    Handle<T> handle;
};

// The global preferences for the life of the holder (one at a time).
class ActingPrefsScope
{
public:
    ActingPrefsScope()
    {
        spCurrent = &mPrefs;
        SetGlobalPrefsGetter(&CurrentPrefs);
    }
    ~ActingPrefsScope()
    {
        SetGlobalPrefsGetter(nullptr);
        spCurrent = nullptr;
    }
    ActingPrefsScope(const ActingPrefsScope&) = delete;
    ActingPrefsScope& operator=(const ActingPrefsScope&) = delete;

    PropertySet& Prefs() { return mPrefs.object; }

private:
    static Handle<PropertySet> CurrentPrefs()
    {
        return spCurrent != nullptr ? spCurrent->handle : Handle<PropertySet>();
    }

    CachedActingObject<PropertySet> mPrefs{"acting_test_prefs.prop"};
    static inline CachedActingObject<PropertySet>* spCurrent = nullptr;
};
