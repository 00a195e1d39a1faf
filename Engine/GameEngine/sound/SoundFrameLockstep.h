#pragma once

// Frame lockstep, for runs on a fixed clock step: such a run moves the engine clock by a whole step
// each frame however fast the frames go, while the audio thread and the sound openings run in real
// time. In lockstep each frame's sound update waits until the audio thread has gone over the
// frame's batch and no channel is still opening its sound, so that a sound starts on the frame's
// time and not on how long its file took to open. The wait is bounded: a wait that gives up leaves
// the frames unbound until the audio thread has caught up again.

#include "sound/SoundSystem.h"

// Whether the frames wait (read by the update of every system).
void SetSoundFrameLockstep(bool lockstep);
bool IsSoundFrameLockstep();

// Called by the frame after it handed its batch over (handedOver: it did).
void WaitForAudioPassInLockstep(SoundSystem::Implementation& impl, bool handedOver);
