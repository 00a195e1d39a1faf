#pragma once

// How a chore plays its sound resources: the request a sound resource hands the sound system is
// filled from the chore resource playing it, and a sound event resource plays through the sound
// event's slot, which the chore rows fill at start-up.

#include <cstdint>

class Agent;
class ChoreResource;
class HandleBase;
class PlaybackController;
class SoundData;
class SoundEventData;
class SoundEventSnapshotData;
struct SoundPlayRequest;

// Fills the request from the chore resource: its property set, the sound, the agent, the resource's
// controller, the parent whose time the ranges follow, and one range per time block. A language
// line's resource, with line buffers on, plays under its controller's grandparent and shortens each
// range by the two line-buffer times.
void FillSoundPlayRequestFromChoreResource(SoundPlayRequest& request, ChoreResource& resource, Agent* agent,
                                           PlaybackController* controller, const HandleBase& sound);

// Plays a sound event for the chore resource an attach request (an AttachToControllerInfo)
// describes; a language line adds its animation's name, id and voice. Answers the channel the sound
// system gave (0 without one, or without a request, resource or controller).
int32_t PlaySoundEventForChoreResource(SoundEventData& event, void* attachRequest);

// Plays a snapshot for the chore resource as a sound event, each channel stopped as soon as the
// chore's time passes its block's end (0 as above).
int32_t PlaySoundEventSnapshotForChoreResource(SoundEventSnapshotData& snapshot, void* attachRequest);

// Plays a sound file for the chore resource an attach request describes: a voice line plays on the
// bus "/Voice" when the sound system runs on event banks, else on the bus named after the chore's
// agent; a chore longer than 10 s streams its sound; the audio thread is asked to start reading the
// sound before the play reaches it. Answers the channel the sound system gave (0 as above).
int32_t PlaySoundDataForChoreResource(SoundData& sound, void* attachRequest);

// Start-up: fill and empty the chore resource slots of sound events, snapshots and sound files, and
// the chores' slots of the sound scene hooks (resource properties and the chore-driven tracks).
bool InstallSoundEventChorePlayer();
void RemoveSoundEventChorePlayer();
