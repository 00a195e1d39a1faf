#pragma once

// Where a dialog line is inside its event: the dialog channel tags the sound it hands to the event
// (the sound's user data), and these walks find the channels playing a tagged sound in the event's
// channel-group tree, depth first (the sub-groups before the group's own channels). Audio thread
// only.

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

// The user data that marks a sound as a dialog line's.
void* DialogSoundTag();

// Sets every tagged channel under `group` to `seconds`; answers how many were set.
int32_t SetDialogSoundPosition(FMOD::ChannelGroup* group, float seconds);
// The position in seconds of the first tagged channel under `group`; false when none plays.
bool GetDialogSoundPosition(FMOD::ChannelGroup* group, float& seconds);

} // namespace AudioThread
} // namespace SoundSystemInternal
