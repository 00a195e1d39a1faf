// The sound resources that handles and animated values name before the sound system describes them.

#include "resources/ResourceStandInDescription.h"
#include "sound/SoundAmbience.h"

RESOURCE_STAND_IN_GETTER(SoundAmbience::AmbienceDefinition, "ambience", 0)
