#pragma once

// BlendMode: the material blend mode as an enum wrapper (-1 "Default" to 14 "Multiply Inverse Alpha
// Test", the names of render/states/BlendModes.h), the type that sprite sheets, particle emitters,
// lights and materials store. Text converts by exact name (case and length); it is stored as its
// int32 value, and a stored value outside -1..14 is refused on read.

#include <cstdint>

#include "meta/MetaFwd.h"
#include "meta/TextAlignmentTypes.h"

struct BlendMode : EnumBase
{
    static constexpr int32_t kFirst = -1;
    static constexpr int32_t kLast = 14;

    int32_t mVal = 0;

    static bool IsValid(int32_t value) { return value >= kFirst && value <= kLast; }

    friend bool operator==(const BlendMode& a, const BlendMode& b) { return a.mVal == b.mVal; }
};

// The value whose name equals `pText` exactly; false (value unchanged) for any other text.
bool BlendModeFromText(const char* pText, BlendMode& mode);
// The name of the mode; null for a value outside the table.
const char* BlendModeToText(const BlendMode& mode);

constexpr const char* MetaTypeNameOf(MetaTypeTag<BlendMode>)
{
    return "BlendMode";
}
template <>
MetaClassDescription* GetMetaClassDescription<BlendMode>();
