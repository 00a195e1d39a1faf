#pragma once

// Stand-in for the ambience definition resource until ambiences are built: its described name and
// extension ("ambience"), so that handles and animated values can name ambiences. Its description
// has no members and no object functions, so no ambience is created or loaded yet; the full
// description comes with the sound system.

#include "meta/MetaFwd.h"

namespace SoundAmbience {

class AmbienceDefinition
{
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<AmbienceDefinition>)
{
    return "SoundAmbience::AmbienceDefinition";
}

} // namespace SoundAmbience

template <>
MetaClassDescription* GetMetaClassDescription<SoundAmbience::AmbienceDefinition>();
