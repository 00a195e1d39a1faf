#pragma once

// The time a frame build spends on its deferred lights, from the last time it noted (before the
// scene's view builds its deferred lights) to the end of their draws, in milliseconds per frame.
// Game thread only.

#include <cstdint>

class DeferredLightFrame;

// Notes the time the next recorded span starts from.
void NoteDeferredLightTime(DeferredLightFrame& frame);
// Adds the milliseconds since the frame's last noted time to frame `frameNumber`'s total (a new
// frame starts from 0).
void RecordDeferredLightTime(const DeferredLightFrame& frame, int32_t frameNumber);
// Milliseconds recorded for `frameNumber` (0 for any frame but the last one recorded).
double GetDeferredLightMilliseconds(int32_t frameNumber);
