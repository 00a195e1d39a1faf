#pragma once

// The copy of an ambience definition that "PlayAmbience" hands to the audio thread, made on the main
// thread from the loaded resource.

#include "core/object/Ptr.h"
#include "sound/AudioAmbienceChannel.h"

namespace SoundAmbience
{
class AmbienceDefinition;
}

namespace SoundSystemInternal
{
namespace AudioThread
{

// One context per event of the definition, in its order: the event by its id, the chance and the
// four ranges as they are. Null only when memory ran out.
Ptr<AmbienceDefinitionCopy> MakeAmbienceDefinitionCopy(const SoundAmbience::AmbienceDefinition& definition);

} // namespace AudioThread
} // namespace SoundSystemInternal
