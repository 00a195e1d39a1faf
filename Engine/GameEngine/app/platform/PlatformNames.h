#pragma once

// The platform name table: the platforms the engine's data can be made for, by id.

#include "core/text/String.h"

#include <cstdint>

namespace Platform
{

constexpr int32_t kPlatformCount = 15;
// The platform this engine runs as.
constexpr int32_t kRunningPlatform = 2; // "PC"

// The table name of the id; "Unknown" when the id, taken as unsigned, is above 14.
const char* GetPlatformName(int32_t id);
// The id whose name equals the text without regard to case (names compare as Symbols); 0 when none.
int32_t GetPlatformFromName(const String& name);
// Whether the id is one of the big-endian platforms (Wii, Xbox, PS3, WiiU).
bool IsBigEndianPlatform(int32_t id);

} // namespace Platform

// The platform this engine runs as: always 2.
int32_t GetPlatformType();
