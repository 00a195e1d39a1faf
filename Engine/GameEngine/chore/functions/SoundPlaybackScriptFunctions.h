#pragma once

// Start-up: the sound playback script functions that act on a controller's channel (SoundSetPitch,
// SoundStopWithCoda, SoundGetRawTime, SoundRawSetTime, SoundRawAdjustTime).

bool ContributeSoundPlaybackScriptFunctions();
void RemoveSoundPlaybackScriptFunctions();
