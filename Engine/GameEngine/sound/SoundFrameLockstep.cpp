#include "sound/SoundFrameLockstep.h"

#include "core/diag/Diagnostics.h"
#include "sound/SoundSystemImplementation.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
std::atomic<bool> gSoundFrameLockstep{false};

// How long a frame waits for the audio thread at most (real time).
constexpr std::chrono::milliseconds kLockstepWait(2000);
// The pause between two looks while waiting.
constexpr std::chrono::microseconds kLockstepPoll(50);
} // namespace

void SetSoundFrameLockstep(bool lockstep)
{
    gSoundFrameLockstep.store(lockstep);
}

bool IsSoundFrameLockstep()
{
    return gSoundFrameLockstep.load();
}

void WaitForAudioPassInLockstep(SoundSystem::Implementation& impl, bool handedOver)
{
    if (handedOver)
        ++impl.mBatchesHandedOver;
    SoundSystemInternal::AudioThread::State& audio = impl.mAudioThread;
    if (!IsSoundFrameLockstep() || impl.mpWakeEvent == nullptr || audio.mpThread == nullptr)
        return;
    const auto giveUp = std::chrono::steady_clock::now() + kLockstepWait;
    for (;;)
    {
        const bool settled = audio.mBatchesSettled.load(std::memory_order_acquire) >= impl.mBatchesHandedOver;
        const bool opening = audio.mbChannelsOpening.load(std::memory_order_relaxed);
        if (settled && !opening)
        {
            impl.mbLockstepUnbound = false;
            return;
        }
        if (impl.mbLockstepUnbound)
            return;
        if (std::chrono::steady_clock::now() >= giveUp)
        {
            impl.mbLockstepUnbound = true;
            EngineLog(LogLevel::Diagnostic, "Sound", "the audio thread did not keep up with the frame within %d ms\n",
                      static_cast<int>(kLockstepWait.count()));
            return;
        }
        // Every look wakes the audio thread for another pass, so that an opening that ended is
        // seen at once and not after the thread's idle wait.
        impl.mpWakeEvent->Set();
        std::this_thread::sleep_for(kLockstepPoll);
    }
}
