// The language table, the index table and the legacy index table.

#include "language/Localization.h"

#include "core/diag/Diagnostics.h"
#include "resources/language/LocalizeInfo.h"
#include "resources/patchset/ResourcePatchSet.h"

namespace
{
constexpr uint32_t kLegacyVersionLimit = 3;

struct LanguageTables
{
    Map<Symbol, Localization::Language> mLanguages;
    // Entries of mLanguages by index (map nodes never move; entries are never erased).
    Map<uint32_t, Localization::Language*> mByIndex;
    Map<Symbol, uint32_t> mLegacy;
    uint32_t mVersion = 0;
};

LanguageTables& LanguageTablesState()
{
    static LanguageTables sTables;
    return sTables;
}

struct LegacyLanguageRow
{
    uint32_t mIndex;
    const char* mpName;
};
constexpr LegacyLanguageRow kLegacyLanguages[] = {
    {1, "english"},     {2, "german"},  {3, "french"},     {4, "italian"},  {5, "japanese"},
    {6, "korean"},      {7, "polish"},  {8, "russian"},    {9, "czech"},    {10, "spanish"},
    {11, "portuguese"}, {12, "dutch"},  {13, "hungarian"}, {14, "chinese"}, {15, "traditional_chinese"},
    {16, "vietnamese"}, {17, "arabic"},
};
} // namespace

void BuildLegacyLanguageTable()
{
    Map<Symbol, uint32_t>& legacy = LanguageTablesState().mLegacy;
    if (!legacy.empty())
        return;
    for (const LegacyLanguageRow& row : kLegacyLanguages)
        legacy[Symbol(row.mpName)] = row.mIndex;
}

bool GetLegacyLanguageIndex(Symbol name, uint32_t& index)
{
    BuildLegacyLanguageTable();
    const auto it = LanguageTablesState().mLegacy.find(name);
    if (it == LanguageTablesState().mLegacy.end() || it->second == 0)
        return false;
    index = it->second;
    return true;
}

namespace Localization
{
void RegisterLanguage(const Language& language)
{
    LanguageTables& tables = LanguageTablesState();
    const Symbol key(language.mName);
    if (tables.mLanguages.find(key) != tables.mLanguages.end())
        EngineLog(LogLevel::Ordinary, nullptr, "Localization: language %s registered again\n", language.mName.c_str());
    Language& entry = tables.mLanguages[key];
    entry.mName = language.mName;
    entry.mDisplayText = language.mDisplayText;
    entry.mFlags = language.mFlags;
    entry.mIndex = language.mIndex;
    uint32_t legacy = 0;
    if (entry.mIndex == 0 && tables.mVersion < kLegacyVersionLimit && GetLegacyLanguageIndex(key, legacy))
    {
        entry.mIndex = legacy;
        EngineLog(LogLevel::Ordinary, nullptr, "Localization: language %s takes its legacy index %u\n",
                  language.mName.c_str(), legacy);
    }
    if (entry.mIndex != 0)
        tables.mByIndex[entry.mIndex] = &entry;
    if (ResourcePatchSet::Find(key))
        entry.mFlags.Set(Language::eFlag_Installed);
    else
        entry.mFlags.Clear(Language::eFlag_Installed);
}

Language* FindLanguage(Symbol name)
{
    auto it = LanguageTablesState().mLanguages.find(name);
    return it == LanguageTablesState().mLanguages.end() ? nullptr : &it->second;
}

bool GetLanguageIndex(Symbol name, uint32_t& index)
{
    if (name.IsEmpty())
        return false;
    if (const Language* entry = FindLanguage(name))
    {
        index = entry->mIndex;
        if (entry->mIndex != 0)
            return true;
    }
    return LanguageTablesState().mVersion < kLegacyVersionLimit && GetLegacyLanguageIndex(name, index);
}

uint32_t GetLocalizationVersion()
{
    return LanguageTablesState().mVersion;
}

void SetLocalizationVersion(uint32_t version)
{
    LanguageTablesState().mVersion = version;
}

const Map<Symbol, Language>& GetLanguages()
{
    return LanguageTablesState().mLanguages;
}

void ClearLanguageTables()
{
    LanguageTablesState().mByIndex.clear();
    LanguageTablesState().mLanguages.clear();
    LanguageTablesState().mVersion = 0;
    ClearCurrentLanguageCache();
}
} // namespace Localization

void GetInstalledLanguages(Set<Symbol>& out)
{
    for (const auto& [key, language] : LanguageTablesState().mLanguages)
    {
        if (language.mFlags.Test(Localization::Language::eFlag_Installed) && ResourcePatchSet::Find(key))
            out.insert(key);
    }
}

bool IsGameLanguageRightToLeft()
{
    const Symbol name(GetCurLanguage());
    uint32_t index = 0;
    if (!name.IsEmpty())
    {
        if (const Localization::Language* entry = Localization::FindLanguage(name))
            index = entry->mIndex;
        if (index == 0 && LanguageTablesState().mVersion < kLegacyVersionLimit)
            GetLegacyLanguageIndex(name, index);
    }
    const auto it = LanguageTablesState().mByIndex.find(index);
    return it != LanguageTablesState().mByIndex.end() &&
           it->second->mFlags.Test(Localization::Language::eFlag_RightToLeft);
}

namespace
{
int32_t IndexOfDeclaredLanguage(const Symbol& language)
{
    uint32_t index = 0;
    return Localization::GetLanguageIndex(language, index) ? static_cast<int32_t>(index) : -1;
}

const InstalledLanguages kDeclaredLanguageIndices = {static_cast<int32_t>(LocalizeInfo::kFirstLanguageIndex),
                                                     static_cast<int32_t>(LocalizeInfo::kLastLanguageIndex),
                                                     &IndexOfDeclaredLanguage};
} // namespace

void InstallLanguageIndices()
{
    SetInstalledLanguages(&kDeclaredLanguageIndices);
}

void RemoveLanguageIndices()
{
    SetInstalledLanguages(nullptr);
}
