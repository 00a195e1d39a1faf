// The sound resources that handles and animated values name before the sound system describes them.

#include "resources/ResourceStandInDescription.h"
#include "sound/SoundAmbience.h"
#include "sound/SoundEventSnapshotData.h"

RESOURCE_STAND_IN_GETTER(SoundEventSnapshotData, nullptr,
                         MetaClassDescription::eFlag_NoResourceFile | MetaClassDescription::eFlag_NoAsyncPreload)
RESOURCE_STAND_IN_GETTER(SoundAmbience::AmbienceDefinition, "ambience", 0)
