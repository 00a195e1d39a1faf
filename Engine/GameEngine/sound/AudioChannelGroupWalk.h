#pragma once

// Walks over a low-level channel-group tree on the audio thread.

#include <cstdint>

namespace FMOD
{
class ChannelGroup;
class Sound;
} // namespace FMOD

namespace SoundSystemInternal
{
namespace AudioThread
{

// Stops every channel of the tree under `group` whose current sound is `sound`, depth first: the
// sub-groups before the group's own channels. Answers how many were stopped (0 for a null group or
// sound).
int32_t StopChannelsPlayingSound(FMOD::ChannelGroup* group, FMOD::Sound* sound);

} // namespace AudioThread
} // namespace SoundSystemInternal
