#pragma once

// An export configuration of the font tool: where a font made from the create parameters goes and
// under which name. The tool keeps them by language set, a list for each.

#include <cstdint>

#include "core/text/Symbol.h"
#include "meta/EnumWrapperTables.h"
#include "meta/MetaFwd.h"
#include "render/Font.h"

struct FontConfig
{
    // A byte every configuration carries ahead of its members, 1 once made; it is not stored.
    uint8_t mLeadByte = 1;
    Symbol mExportLocation;
    Symbol mExportName;
    Font::FontCreateParam mCreateParams;
};

// Maps keyed by language set sort by the value.
inline bool operator<(const FontTool_EnumLanguageSet& a, const FontTool_EnumLanguageSet& b)
{
    return a.mVal < b.mVal;
}

constexpr const char* MetaTypeNameOf(MetaTypeTag<FontConfig>)
{
    return "FontConfig";
}
template <>
MetaClassDescription* GetMetaClassDescription<FontConfig>();
