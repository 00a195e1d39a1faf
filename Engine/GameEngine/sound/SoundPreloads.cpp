#include "sound/SoundPreloads.h"

#include "core/diag/Diagnostics.h"
#include "core/diag/EngineClock.h"
#include "core/thread/SyncEvent.h"
#include "os/Sleep.h"
#include "sound/MessageQueue.h"

#include <cstring>

namespace
{
void WriteFloat(uint8_t* at, float value)
{
    std::memcpy(at, &value, sizeof(value));
}

void WriteSymbol(uint8_t* at, Symbol value)
{
    const uint64_t crc = value.GetCRC();
    std::memcpy(at, &crc, sizeof(crc));
}
} // namespace

void EncodeSoundDataPreload(uint8_t (&payload)[kSoundDataPreloadPayloadSize], Symbol sound, Symbol location,
                            const SoundPreloadRequest& request)
{
    std::memset(payload, 0, sizeof(payload));
    WriteSymbol(payload, sound);
    WriteSymbol(payload + 8, location);
    WriteFloat(payload + 16, request.mRequestTime);
    WriteFloat(payload + 20, request.mKeepUntilTime);
    std::memcpy(payload + 24, &request.mBatch, sizeof(request.mBatch));
}

void EncodeSoundEventPreload(uint8_t (&payload)[kSoundEventPreloadPayloadSize], Symbol event,
                             const SoundPreloadRequest& request)
{
    std::memset(payload, 0, sizeof(payload));
    WriteSymbol(payload, event);
    WriteFloat(payload + 8, request.mRequestTime);
    WriteFloat(payload + 12, request.mKeepUntilTime);
    std::memcpy(payload + 16, &request.mBatch, sizeof(request.mBatch));
}

bool WaitForPreloadsOver(MessageQueue& immediate, SyncEvent* wake, std::atomic<bool>& done)
{
    done.store(false, std::memory_order_release);
    const uint64_t start = GetPerformanceCounter();
    const std::atomic<bool>* address = &done;
    const Symbol id("WaitForPreloads");
    // One question at a time: a new one is posted only once the previous one was handed over, so
    // that a busy audio thread does not find a pile of them.
    bool questionWaiting = false;
    for (;;)
    {
        if (!questionWaiting)
            questionWaiting = immediate.GetWriteBuffer()->Post(id, &address, sizeof(address));
        if (immediate.Flush())
        {
            questionWaiting = false;
            if (wake != nullptr)
                wake->Set();
        }
        if (done.load(std::memory_order_acquire))
            return true;
        os::SleepMilliseconds(1);
        if (done.load(std::memory_order_acquire))
            return true;
        if (ElapsedSecondsSince(start) * 1000.0 >= kPreloadWaitMilliseconds)
        {
            EngineLog(LogLevel::Ordinary, "Sound", "preloads not finished after %u ms; going on without them\n",
                      kPreloadWaitMilliseconds);
            return false;
        }
    }
}
