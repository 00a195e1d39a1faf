#include "app/platform/PlatformNames.h"

#include "core/text/Symbol.h"

namespace
{

struct PlatformNameRow
{
    const char* name;
    Symbol symbol;
    int32_t id;
};

// Symbols are made on first use, from the names.
const PlatformNameRow* GetPlatformNameRows()
{
    static const PlatformNameRow kRows[Platform::kPlatformCount] = {
        {"None", Symbol("None"), 0},    {"All", Symbol("All"), 1},       {"PC", Symbol("PC"), 2},
        {"Wii", Symbol("Wii"), 3},      {"Xbox", Symbol("Xbox"), 4},     {"PS3", Symbol("PS3"), 5},
        {"Mac", Symbol("Mac"), 6},      {"iPhone", Symbol("iPhone"), 7}, {"Android", Symbol("Android"), 8},
        {"Vita", Symbol("Vita"), 9},    {"Linux", Symbol("Linux"), 10},  {"PS4", Symbol("PS4"), 11},
        {"XBOne", Symbol("XBOne"), 12}, {"WiiU", Symbol("WiiU"), 13},    {"Win10", Symbol("Win10"), 14},
    };
    return kRows;
}

} // namespace

namespace Platform
{

const char* GetPlatformName(int32_t id)
{
    if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(kPlatformCount))
        return "Unknown";
    return GetPlatformNameRows()[id].name;
}

int32_t GetPlatformFromName(const String& name)
{
    const Symbol symbol(name);
    const PlatformNameRow* rows = GetPlatformNameRows();
    for (int32_t i = 0; i < kPlatformCount; ++i)
    {
        if (rows[i].symbol == symbol)
            return rows[i].id;
    }
    return 0;
}

bool IsBigEndianPlatform(int32_t id)
{
    return id == 3 || id == 4 || id == 5 || id == 13;
}

} // namespace Platform

int32_t GetPlatformType()
{
    return Platform::kRunningPlatform;
}
