#pragma once

// The stand-in's mixer: one routine renders a low-level system's master group into interleaved
// stereo floats. Each playing channel's sound is resampled by linear interpolation at frequency ×
// pitch over the output rate, scaled by its volume and the volumes of its group chain up to the
// master (a muted group silences, a paused one holds its channels where they are), panned (2D) or
// rolled off by inverse distance from the listener (3D), filtered by its and its groups' low- and
// high-pass DSPs, and looped between its loop points as many times as its loop count says. Only
// rendering moves a channel's position. End and sync-point callbacks are heard after the block,
// outside the stand-in's lock.

#include "fmod/FmodTypes.h"

#include <atomic>
#include <cstdint>

namespace FMOD
{
class System;
}

namespace fmodstandin
{
struct LowLevelSystemState;

// Renders `frames` stereo frames of the system's master mix into `out` (2 × frames floats), taking
// the stand-in's lock once for the block. False for a handle that is not a low-level system. With
// `giveUp`, the lock is tried until it is taken or `giveUp` is set (then the block is silence and
// false is answered): a device thread must not block on a lock held by whoever is closing it.
// With `pSilent`, the caller says whether `out` holds nothing but zeros already (true: the mix
// need not clear it first), and is told back whether it still does (true only when nothing but
// the clearing was written); a caller whose block something else may write passes null.
bool RenderMasterMix(FMOD::System* system, float* out, uint32_t frames, const std::atomic<bool>* giveUp = nullptr,
                     bool* pSilent = nullptr);
} // namespace fmodstandin
