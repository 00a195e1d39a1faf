#include "sound/SoundFrameLockstep.h"

#include "core/diag/Diagnostics.h"
#include "sound/SoundSystemImplementation.h"

#include <algorithm>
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

// The frames go on unbound until the audio thread catches up.
void GiveUpLockstep(SoundSystem::Implementation& impl)
{
    impl.mAudioThread.mbPassAwaited.store(false, std::memory_order_relaxed);
    impl.mbLockstepUnbound = true;
    EngineLog(LogLevel::Diagnostic, "Sound", "the audio thread did not keep up with the frame within %d ms\n",
              static_cast<int>(kLockstepWait.count()));
}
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
        const bool settled = audio.mBatchesSettled.load(std::memory_order_seq_cst) >= impl.mBatchesHandedOver;
        const bool opening = audio.mbChannelsOpening.load(std::memory_order_relaxed);
        if (settled && !opening)
        {
            audio.mbPassAwaited.store(false, std::memory_order_relaxed);
            impl.mbLockstepUnbound = false;
            return;
        }
        if (impl.mbLockstepUnbound)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now >= giveUp)
        {
            GiveUpLockstep(impl);
            return;
        }
        if (opening)
        {
            // Every look wakes the audio thread for another pass, so that an opening that ended is
            // seen at once and not after the thread's idle wait.
            impl.mpWakeEvent->Set();
            std::this_thread::sleep_for(kLockstepPoll);
            continue;
        }
        // The batch is handed over and the audio thread woken for it: the end of its pass wakes
        // this thread, which sleeps until then instead of looking again and again (each look would
        // have the audio thread run another pass with nothing new). No pass ending within the wait
        // is the audio thread not keeping up.
        audio.mbPassAwaited.store(true, std::memory_order_seq_cst);
        if (audio.mBatchesSettled.load(std::memory_order_seq_cst) >= impl.mBatchesHandedOver)
            continue;
        impl.mpWakeEvent->Set();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUp - now);
        if (!audio.mPassEnded.WaitFor(static_cast<uint32_t>(std::max<int64_t>(left.count(), 1))))
        {
            GiveUpLockstep(impl);
            return;
        }
    }
}
