#pragma once

// LocalizationRegistry (resource extension "locreg"): numbers the localisation flags, by name and
// back. One shared registry is the resource "MasterLocalizationRegistry.locreg"; every newer
// language database holds one of its own.

#include <cstdint>

#include "containers/Map.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"

class LocalizeInfo;

class LocalizationRegistry
{
public:
    Map<Symbol, int32_t> mFlagIndexMap;
    Map<int32_t, Symbol> mFlagIndexMapReverse;

    // Copies the flag index of the name out; false when the name is absent.
    bool GetFlagIndex(Symbol name, int32_t& index) const;
    void Clear();
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LocalizationRegistry>)
{
    return "LocalizationRegistry";
}
template <>
MetaClassDescription* GetMetaClassDescription<LocalizationRegistry>();

// The handle of "MasterLocalizationRegistry.locreg" (nothing is loaded; empty without an object cache).
Handle<LocalizationRegistry> GetMasterLocalizationRegistry();
// Whether language databases take their flag indices from the master registry (on from start-up).
bool IsLocalizationRegistryEnabled();
void SetLocalizationRegistryEnabled(bool enabled);

// Whether the Symbol is one of the sixteen language code names that resource patch sets may carry
// ("vietnamese" is not among them): such sets are languages, not localisations.
bool IsLanguageName(Symbol name);

// Clears the selector, writes the current language's index, then sets the bit of every enabled,
// non-language resource patch set (in Symbol order) that the registry numbers.
void BuildLocalizeInfo(LocalizeInfo& selector, const LocalizationRegistry& registry);
// The selector with which newer language databases pick a line's entry: without the dialog system,
// the index keyed by the older database's file name; with it, built from the registry given (or
// the master one), or the current language alone when there is none.
void GetLanguageSelector(LocalizeInfo& selector, const LocalizationRegistry* pRegistry);

// The older store's database file name from the preferences ("Game Language Database", created
// as "english.langdb" when missing); empty before the object cache exists.
String GetDefaultLanguageDatabaseName();
