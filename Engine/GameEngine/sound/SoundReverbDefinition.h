#pragma once

// Stand-in for a scene's reverb definition resource until scene sound settings are built: its
// described name and extension ("reverb"), so that handles and animated values can name reverb
// definitions. Its description has no members and no object functions, so none is created or
// loaded yet; the full description comes with the scene's sound settings.

#include "resources/ResourceStandIn.h"

class SoundReverbDefinition
{
};

RESOURCE_STAND_IN_DECLARATIONS(SoundReverbDefinition, "SoundReverbDefinition")
