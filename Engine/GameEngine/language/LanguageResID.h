#pragma once

// The 32-bit id of a line of the newer language databases: project id in bits 21 to 31 (1 to
// 2047), database id in bits 12 to 20 (1 to 511), local id in bits 0 to 11 (1 to 4095); 0 names no
// line.

#include <cstdint>

struct LanguageResIDRange
{
    uint32_t mMin;
    uint32_t mMax;
};

inline constexpr LanguageResIDRange kLanguageProjectIDRange{1, 0x7FF};
inline constexpr LanguageResIDRange kLanguageDatabaseIDRange{1, 0x1FF};
inline constexpr LanguageResIDRange kLanguageLocalIDRange{1, 0xFFF};

// The local id is masked to its 12 bits, so that no local id spills into the database field.
constexpr uint32_t MakeLanguageResID(uint32_t project, uint32_t database, uint32_t local)
{
    return (local & kLanguageLocalIDRange.mMax) | ((database | (project << 9)) << 12);
}

constexpr void SplitLanguageResID(uint32_t id, uint32_t& project, uint32_t& database, uint32_t& local)
{
    project = id >> 21;
    database = (id >> 12) & 0x1FF;
    local = id & 0xFFF;
}
