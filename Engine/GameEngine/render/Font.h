#pragma once

// Stand-in for the font resource until fonts are built: its described name, extension ("font") and
// render-resource flag, so that handles and animated font values can name fonts. Its description
// has no members and no object functions, so no font is created or loaded yet.

#include "meta/MetaFwd.h"

class Font
{
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Font>)
{
    return "Font";
}
template <>
MetaClassDescription* GetMetaClassDescription<Font>();
