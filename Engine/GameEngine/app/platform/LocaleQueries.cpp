#include "app/platform/LocaleQueries.h"

#include "os/SystemDescription.h"

#include <cstring>

namespace
{

struct LanguageRow
{
    const char* language; // ISO 639-1 code of the locale name
    int32_t index;
};

const LanguageRow kLanguageRows[] = {
    {"ar", 13}, {"zh", 7}, {"de", 3}, {"es", 4},  {"fr", 1}, {"it", 2},
    {"ja", 5},  {"ko", 8}, {"nl", 6}, {"pl", 11}, {"pt", 9}, {"ru", 10},
};

struct TerritoryRow
{
    const char* territory;
    int32_t geoId;
    int32_t regionGeoId; // the id of the region class the nation lies in
};

// Northern America (23581) and Central America (27082).
const TerritoryRow kTerritoryRows[] = {
    {"US", 244, 23581},
    {"CA", 39, 23581},
    {"MX", 166, 27082},
};

const TerritoryRow* FindTerritoryRow(const char* locale)
{
    const os::LocaleParts parts = os::ParseLocaleName(locale);
    for (const TerritoryRow& row : kTerritoryRows)
    {
        if (parts.territory == row.territory)
            return &row;
    }
    return nullptr;
}

} // namespace

int32_t GetLanguageIndexOfLocale(const char* locale)
{
    const os::LocaleParts parts = os::ParseLocaleName(locale);
    for (const LanguageRow& row : kLanguageRows)
    {
        if (parts.language == row.language)
            return row.index;
    }
    return 0;
}

int32_t LanguageIndexOfSteamLanguage(const char* steamLanguage)
{
    struct SteamLanguageRow
    {
        const char* name;
        int32_t index;
    };
    static constexpr SteamLanguageRow kSteamLanguages[] = {
        {"english", 0},  {"french", 1},    {"italian", 2},    {"german", 3},    {"spanish", 4},  {"japanese", 5},
        {"russian", 10}, {"brazilian", 9}, {"portuguese", 9}, {"tchinese", 12}, {"schinese", 7}, {"arabic", 13},
    };
    if (steamLanguage == nullptr)
        return -1;
    for (const SteamLanguageRow& row : kSteamLanguages)
    {
        if (std::strcmp(steamLanguage, row.name) == 0)
            return row.index;
    }
    return -1;
}

int32_t GetGeoIdOfLocale(const char* locale)
{
    const TerritoryRow* row = FindTerritoryRow(locale);
    return row != nullptr ? row->geoId : 0;
}

int32_t GetGeoRegionIdOfLocale(const char* locale)
{
    const TerritoryRow* row = FindTerritoryRow(locale);
    return row != nullptr ? row->regionGeoId : 0;
}

const char* GetRegionText(int32_t geoId)
{
    return geoId == 39 || geoId == 166 || geoId == 244 ? "NA" : "OTHER";
}
