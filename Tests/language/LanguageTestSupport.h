#pragma once

// What the localisation tests share: in-memory preferences standing in for the engine's, project
// property files in the object cache, resource patch sets that live for one case, and a fixture
// that starts every case from an empty language table.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "address/ResourceAddress.h"
#include "language/Localization.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/patchset/ResourcePatchSet.h"

// A property set in the object cache under the name (made empty when it exists already).
inline Handle<PropertySet> MakeCachedPropertySet(const char* name)
{
    Handle<PropertySet> existing = Handle<PropertySet>::HandleFromName(Symbol(name));
    if (PropertySet* set = existing.IsLoaded() ? existing.GetObject() : nullptr)
    {
        set->ClearKeys(false);
        return existing;
    }
    const ResourceAddress address(Symbol(name), ResourceAddress::eScheme_Locator);
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    ObjCacheMgr::Get()->AddObject(address, type->New(), type);
    return Handle<PropertySet>(address);
}

inline Handle<PropertySet> LanguageTestPrefs()
{
    static Handle<PropertySet> sPrefs = MakeCachedPropertySet("language_test_prefs.prop");
    return sPrefs;
}

inline Localization::Language MakeLanguage(const char* name, uint32_t index, uint32_t flags = 0)
{
    Localization::Language language;
    language.mName = name;
    language.mDisplayText = name;
    language.mIndex = index;
    language.mFlags = Flags(flags);
    return language;
}

class LocalizationFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Localization::ClearLanguageTables();
        LanguageTestPrefs().GetObject()->ClearKeys(false);
        SetGlobalPrefsGetter(&LanguageTestPrefs);
    }
    void TearDown() override
    {
        for (const std::string& name : mCachedNames)
            ObjCacheMgr::Get()->DropObjectByAddress(
                ResourceAddress(Symbol(name.c_str()), ResourceAddress::eScheme_Locator));
        mCachedNames.clear();
        SetGlobalPrefsGetter(nullptr);
        mPatchSets.clear();
        Localization::ClearLanguageTables();
    }

    // A new object of the type in the object cache under the name for the rest of the case.
    template <class T>
    T* CacheNew(const char* name)
    {
        MetaClassDescription* type = GetMetaClassDescription<T>();
        auto* object = static_cast<T*>(type->New());
        ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name), ResourceAddress::eScheme_Locator), object, type);
        mCachedNames.emplace_back(name);
        return object;
    }

    // A patch set of the name for the rest of the case.
    void AddPatchSet(const char* name, bool enabled = false)
    {
        auto set = std::make_unique<ResourcePatchSet>();
        set->SetName(Symbol(name));
        if (enabled)
            set->GetFlags() |= ResourcePatchSet::eFlag_Enabled;
        mPatchSets.push_back(std::move(set));
    }

    PropertySet& Prefs() { return *LanguageTestPrefs().GetObject(); }
    String GameLanguage()
    {
        const String* value = Prefs().GetKeyValue<String>(Symbol("Game Language"));
        return value != nullptr ? *value : String("<none>");
    }

    std::vector<std::unique_ptr<ResourcePatchSet>> mPatchSets;
    std::vector<std::string> mCachedNames;
};
