#pragma once

// The draw records of one geometry job, taken from the calling thread's scratch (released when the
// job restores its mark).

#include <cstdint>

struct ParticleDrawRecord;

// Room for count records, or null when the thread's scratch cannot hold them: the view then draws
// nothing this frame. The first shortage after a success (or the first ever) writes one console
// line, so a scratch that stays short does not flood the console frame after frame.
ParticleDrawRecord* TakeParticleDrawRecords(uint32_t count);
