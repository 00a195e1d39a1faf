#pragma once

// The end of a sound frame after a patch set was disabled: the audio thread is parked (Synchronize)
// and its sound cache lets go of every sound whose name a patch no longer resolves where it was
// opened from; then the patch-set-disabled flag is cleared. Main thread only.

#include "sound/SoundSystem.h"

// Frame step 18. Does nothing unless the flag is set; a disabled system only clears it.
void FlushSoundCacheAfterPatchSetDisabled(SoundSystem::Implementation& impl);
