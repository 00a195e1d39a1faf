#pragma once

// Stand-in for a scene's reverb definition resource until scene sound settings are built: its
// described name and extension ("reverb"), so that handles and animated values can name reverb
// definitions. Its description has no members and no object functions, so none is created or
// loaded yet; the full description comes with the scene's sound settings.

#include "meta/MetaFwd.h"

class SoundReverbDefinition
{
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundReverbDefinition>)
{
    return "SoundReverbDefinition";
}
template <>
MetaClassDescription* GetMetaClassDescription<SoundReverbDefinition>();
