#pragma once

// Stand-in for the ambience definition resource until ambiences are built: its described name and
// extension ("ambience"), so that handles and animated values can name ambiences. Its description
// has no members and no object functions, so no ambience is created or loaded yet; the full
// description comes with the sound system.

#include "resources/ResourceStandIn.h"

namespace SoundAmbience
{

class AmbienceDefinition
{
};

} // namespace SoundAmbience

RESOURCE_STAND_IN_DECLARATIONS(SoundAmbience::AmbienceDefinition, "SoundAmbience::AmbienceDefinition")
