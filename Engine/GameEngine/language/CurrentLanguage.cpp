// Start-up of the language table and the current language, which lives in the preferences.

#include "language/Localization.h"

#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "resources/patchset/ResourcePatchSet.h"

namespace
{
const char kProjectLocalizationFile[] = "project_localization.prop";
const char kProjectLanguageFile[] = "project_language.prop";
const char kFallbackLanguage[] = "english";

const Symbol kLocLanguagesKey("Loc: Languages");
const Symbol kLocVersionKey("Loc: Version");
const Symbol kGameLanguageKey("Game Language");
const Symbol kSystemLanguageKey("System Language");

// Only skips repeated work: the preference is the current language.
Symbol& CurrentLanguageCache()
{
    static Symbol sCache;
    return sCache;
}
} // namespace

void InitLocalization()
{
    Handle<PropertySet> file = Handle<PropertySet>::HandleFromName(Symbol(kProjectLocalizationFile));
    PropertySet* set = file.GetObject();
    if (set == nullptr)
        return;
    if (const auto* languages = set->GetKeyValue<Map<Symbol, Localization::Language>>(kLocLanguagesKey))
    {
        // A copy: registering may not change the file's own map under the walk.
        const Map<Symbol, Localization::Language> declared = *languages;
        for (const auto& [key, language] : declared)
            Localization::RegisterLanguage(language);
    }
    if (const uint32_t* version = set->GetKeyValue<uint32_t>(kLocVersionKey))
        Localization::SetLocalizationVersion(*version);
}

void LoadProjectLanguageSettings(const String& platformLanguage)
{
    Handle<PropertySet> file = Handle<PropertySet>::HandleFromName(Symbol(kProjectLanguageFile));
    PropertySet* set = file.GetObject();
    if (set == nullptr)
        return;
    const String value = platformLanguage.empty() ? String(kFallbackLanguage) : platformLanguage;
    set->SetKeyValue(kSystemLanguageKey, value);
    set->SetKeyValue(kGameLanguageKey, value);
}

const String& GetCurLanguage()
{
    static const String sEmpty;
    Handle<PropertySet> prefsHandle = GetGlobalPrefs();
    PropertySet* prefs = prefsHandle.GetObject();
    if (prefs == nullptr)
        return sEmpty;
    const String* language = prefs->GetKeyValue<String>(kGameLanguageKey);
    return language != nullptr ? *language : sEmpty;
}

void SetCurLanguage(Symbol language)
{
    const Symbol previous(GetCurLanguage());
    const Symbol english(kFallbackLanguage);
    Symbol target = language.IsEmpty() ? english : language;
    Symbol& cache = CurrentLanguageCache();
    if (cache == target && cache == previous)
        return;
    if (target != english && (!ResourcePatchSet::Find(target) || Localization::FindLanguage(target) == nullptr))
        target = english;
    const Localization::Language* entry = Localization::FindLanguage(target);
    if (entry == nullptr || !entry->mFlags.Test(Localization::Language::eFlag_Installed))
    {
        target = english;
        entry = Localization::FindLanguage(english);
    }
    cache = target;
    // Without an "english" entry there is no name to write: the preference stays as it is.
    if (target == previous || entry == nullptr)
        return;
    Handle<PropertySet> prefsHandle = GetGlobalPrefs();
    if (PropertySet* prefs = prefsHandle.GetObject())
    {
        String name = entry->mName;
        prefs->SetKeyValue(kGameLanguageKey, name.ToLower());
    }
}

void ClearCurrentLanguageCache()
{
    CurrentLanguageCache() = Symbol();
}

void SetCurLanguage(const String& language)
{
    SetCurLanguage(Symbol(language));
}
