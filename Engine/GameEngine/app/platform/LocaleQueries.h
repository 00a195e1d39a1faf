#pragma once

// What the platform reads from the user's locale: the system language index (the engine's language
// list, VHPlatform::GetLanguageCodeName) and the player's region.

#include <cstdint>

// The system language index of a locale name ("fr_CA.UTF-8" gives 1, "french"). Languages outside
// the engine's list, and "C", give 0 ("english"). Every Chinese locale gives 7 ("chinese").
int32_t GetLanguageIndexOfLocale(const char* locale);

// The system language index of Steam's game language name, compared exactly ("english" 0,
// "schinese" 7, "brazilian" and "portuguese" 9, ...); -1 for a null text or any other name.
int32_t LanguageIndexOfSteamLanguage(const char* steamLanguage);

// The geographic nation id of a locale's territory ("US" 244, "CA" 39, "MX" 166, as the platform's
// region rule counts them); 0 for any other.
int32_t GetGeoIdOfLocale(const char* locale);
// The geographic id of the region class that locale's nation lies in (Northern America 23581 for the
// United States and Canada, Central America 27082 for Mexico); 0 for any other.
int32_t GetGeoRegionIdOfLocale(const char* locale);
// "NA" for the United States (244), Canada (39) and Mexico (166); "OTHER" for every other id.
const char* GetRegionText(int32_t geoId);
