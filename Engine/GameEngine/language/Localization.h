#pragma once

// The languages the project declares ("project_localization.prop"), which of them are installed
// (a resource patch set of the language's name exists), and the current language, which is the
// engine preference "Game Language" rather than a variable of its own. Main thread only.

#include <cstdint>

#include "containers/Map.h"
#include "containers/Set.h"
#include "core/object/Flags.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

namespace Localization
{
class Language
{
public:
    enum : uint32_t
    {
        eFlag_RightToLeft = 1,
        eFlag_Downloadable = 2,
        eFlag_Installed = 4,
        eFlag_Bidirectional = 8,
    };

    String mName;
    String mDisplayText;
    Flags mFlags;
    // 0: none; only 1 to 255 can stand in a language selector.
    uint32_t mIndex = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Language>)
{
    return "Localization::Language";
}

// Adds or replaces the language keyed by the Symbol of its name (a replacement is reported on the
// console). An entry without an index takes its legacy index while the localisation version is
// below 3; "Installed" is recomputed from the patch sets whatever the given flags say.
void RegisterLanguage(const Language& language);
// The declared language, or null.
Language* FindLanguage(Symbol name);
// True when the language has a non-zero index (its own, or its legacy one below version 3).
bool GetLanguageIndex(Symbol name, uint32_t& index);
// The localisation version ("Loc: Version"; 0 until start-up reads it).
uint32_t GetLocalizationVersion();
void SetLocalizationVersion(uint32_t version);
// The table of declared languages in Symbol order.
const Map<Symbol, Language>& GetLanguages();
// Empties the language, index and current-language tables and the version (the engine keeps them
// for the whole process; tests start each case from none).
void ClearLanguageTables();
} // namespace Localization

template <>
MetaClassDescription* GetMetaClassDescription<Localization::Language>();

// The fixed legacy indices of the seventeen code names ("english" 1 ... "arabic" 17).
void BuildLegacyLanguageTable();
bool GetLegacyLanguageIndex(Symbol name, uint32_t& index);

// Start-up: registers the languages of "project_localization.prop" and reads its version.
void InitLocalization();
// Writes the platform's language ("english" when empty) as "System Language" and "Game Language"
// into "project_language.prop", the preferences' fallback.
void LoadProjectLanguageSettings(const String& platformLanguage);

// The value of "Game Language" (the empty String when the key is missing or holds no String).
const String& GetCurLanguage();
// Selects a language: an empty, undeclared or uninstalled one (or one without a patch set) becomes
// "english"; the preference is written only when the choice changes it.
void SetCurLanguage(Symbol language);
void SetCurLanguage(const String& language);
// Forgets the last language SetCurLanguage chose, so that the next call runs every check.
void ClearCurrentLanguageCache();
// The installed languages whose patch set still exists.
void GetInstalledLanguages(Set<Symbol>& out);
bool IsGameLanguageRightToLeft();

// The language selector index hook of the localised texts, installed while localisation runs.
void InstallLanguageIndices();
void RemoveLanguageIndices();

// Start-up: the description of Localization::Language and of the language table's map.
void RegisterLocalizationTypes();
