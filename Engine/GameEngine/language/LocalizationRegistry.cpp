#include "language/LocalizationRegistry.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "dlg/DlgSystem.h"
#include "language/Localization.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"
#include "resources/language/LocalizeInfo.h"
#include "resources/patchset/ResourcePatchSet.h"

namespace
{
const char kMasterRegistryName[] = "MasterLocalizationRegistry.locreg";
const char kDefaultLanguageDatabase[] = "english.langdb";
const Symbol kGameLanguageDatabaseKey("Game Language Database");

std::atomic<bool> gRegistryEnabled{true};

const char* const kPatchSetLanguageNames[] = {
    "arabic",   "czech",  "dutch",  "english",    "french",  "german",  "hungarian", "italian",
    "japanese", "korean", "polish", "portuguese", "russian", "chinese", "spanish",   "traditional_chinese",
};
} // namespace

bool LocalizationRegistry::GetFlagIndex(Symbol name, int32_t& index) const
{
    const auto it = mFlagIndexMap.find(name);
    if (it == mFlagIndexMap.end())
        return false;
    index = it->second;
    return true;
}

void LocalizationRegistry::Clear()
{
    mFlagIndexMap.clear();
    mFlagIndexMapReverse.clear();
}

Handle<LocalizationRegistry> GetMasterLocalizationRegistry()
{
    if (ObjCacheMgr::Get() == nullptr)
        return Handle<LocalizationRegistry>();
    return Handle<LocalizationRegistry>::HandleFromName(Symbol(kMasterRegistryName));
}

bool IsLocalizationRegistryEnabled()
{
    return gRegistryEnabled.load();
}

void SetLocalizationRegistryEnabled(bool enabled)
{
    gRegistryEnabled.store(enabled);
}

bool IsLanguageName(Symbol name)
{
    for (const char* language : kPatchSetLanguageNames)
    {
        if (Symbol(language) == name)
            return true;
    }
    return false;
}

void BuildLocalizeInfo(LocalizeInfo& selector, const LocalizationRegistry& registry)
{
    selector.mFlags.mFlags = 0;
    selector.SetLanguage(Symbol(GetCurLanguage()));
    std::vector<Ptr<ResourcePatchSet>> sets;
    ResourcePatchSet::GetAll(sets);
    std::sort(sets.begin(), sets.end(), [](const Ptr<ResourcePatchSet>& a, const Ptr<ResourcePatchSet>& b) {
        return a->GetName() < b->GetName();
    });
    for (const Ptr<ResourcePatchSet>& set : sets)
    {
        if (IsLanguageName(set->GetName()) || !set->IsEnabled())
            continue;
        int32_t index = -1;
        if (registry.GetFlagIndex(set->GetName(), index))
            selector.SetLocalizationFlag(index);
    }
}

void GetLanguageSelector(LocalizeInfo& selector, const LocalizationRegistry* pRegistry)
{
    selector.mFlags.mFlags = 0;
    if (!IsDlgSystemEnabled())
    {
        selector.SetLanguage(Symbol(GetDefaultLanguageDatabaseName()));
        return;
    }
    Handle<LocalizationRegistry> master;
    if (pRegistry == nullptr)
    {
        master = GetMasterLocalizationRegistry();
        pRegistry = master.GetObject();
    }
    if (pRegistry == nullptr)
        selector.SetLanguage(Symbol(GetCurLanguage()));
    else
        BuildLocalizeInfo(selector, *pRegistry);
}

String GetDefaultLanguageDatabaseName()
{
    if (ObjCacheMgr::Get() == nullptr)
        return String();
    Handle<PropertySet> prefsHandle = GetGlobalPrefs();
    PropertySet* prefs = prefsHandle.GetObject();
    if (prefs == nullptr)
        return String();
    if (!prefs->ExistKey(kGameLanguageDatabaseKey, true))
        prefs->SetKeyValue(kGameLanguageDatabaseKey, String(kDefaultLanguageDatabase));
    const String* name = prefs->GetKeyValue<String>(kGameLanguageDatabaseKey);
    return name != nullptr ? *name : String();
}
