#pragma once

// Preloads of sound data and event sample data, and the wait until the audio thread has none left.

#include "core/text/Symbol.h"

#include <atomic>
#include <cstdint>

class MessageQueue;
class SyncEvent;

// How long the preload wait asks before it gives up and answers not done.
inline constexpr uint32_t kPreloadWaitMilliseconds = 2000;

// Payloads of "QueueSoundDataForPreload" (sound key, request time, keep-until time, batch number)
// and "QueueSoundEventDataForPreload" (event, request time, keep-until time, batch number).
inline constexpr uint64_t kSoundDataPreloadPayloadSize = 32;
inline constexpr uint64_t kSoundEventPreloadPayloadSize = 24;

struct SoundPreloadRequest
{
    int32_t mBatch = 0;
    float mRequestTime = 0.0f;
    // -1: kept for no particular time.
    float mKeepUntilTime = -1.0f;
};

// The preload payloads as the audio thread reads them.
void EncodeSoundDataPreload(uint8_t (&payload)[kSoundDataPreloadPayloadSize], Symbol sound, Symbol location,
                            const SoundPreloadRequest& request);
void EncodeSoundEventPreload(uint8_t (&payload)[kSoundEventPreloadPayloadSize], Symbol event,
                             const SoundPreloadRequest& request);

// Asks the audio thread, over the immediate queue, until it answers that both of its preload queues
// are empty (true), or until kPreloadWaitMilliseconds of the engine clock passed (false, with a
// console line). `done` is written by the audio thread through its address, which travels in the
// message; it must outlive any message still on its way, so it belongs to the sound system, not to
// the caller's stack.
bool WaitForPreloadsOver(MessageQueue& immediate, SyncEvent* wake, std::atomic<bool>& done);
