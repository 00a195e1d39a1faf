#pragma once

// The parameter tracks of a sound a chore plays: the main values come from the animation of the
// chore resource that plays it, and every chore that plays it (directly or through nested chores)
// adds, from its own property agent's animation, contributions that scale volume, pitch, reverb
// send, filters and each event parameter, separately for voice lines and for other sounds. The
// chores answer through their slots of the scene hooks; without them a playback keeps plain tracks.

#include "core/text/Symbol.h"

class PlaybackController;
class ParameterTrack;
struct ChannelPlayback;

// The value names a track's contributions are found under: one every sound takes, one for
// language sounds, one for the others.
struct ChoreContributionNames
{
    Symbol mAlways;
    Symbol mLanguage;
    Symbol mOther;
};

// Walks from the controller up through its parents; for each that plays a chore, the values of the
// first name and of the language or other name found on that chore's property agent become
// contributions of the track, with that controller.
void GatherChoreContributions(PlaybackController* controller, bool language, const ChoreContributionNames& names,
                              ParameterTrack& track);

// Fills a new playback's contribution curve and tracks from its chore resource and its chores: the
// volume track's contributions; for events, one track per animated parameter with its contributions;
// for the other sounds, the main values of the named tracks and the pitch, reverb and filter
// contributions.
void SetUpChoreTracks(ChannelPlayback& playback);
