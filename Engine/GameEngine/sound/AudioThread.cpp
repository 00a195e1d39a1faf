#include "sound/AudioThreadState.h"

#include "address/ResourceConcreteLocation.h"
#include "core/diag/EngineClock.h"
#include "core/thread/FrameTimer.h"
#include "core/thread/Thread.h"
#include "fmod/FmodStudio.h"
#include "os/CriticalSection.h"
#include "resources/HandleObjectInfo.h"
#include "sound/AudioBanksChanged.h"
#include "sound/AudioBusSetUp.h"
#include "sound/AudioChannel.h"
#include "sound/AudioChannelMap.h"

#include <cmath>
#include <cstring>
#include <new>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
constexpr int32_t kAudioThreadStackSize = 0x20000;
constexpr double kReverbMinStep = 1e-6;
constexpr double kReverbMaxStep = 0.05;

struct AudioThreadStart
{
    State* state = nullptr;
    Symbol masterLocation;
    Symbol stringsLocation;
};

void PostInitComplete(State& state, bool failed)
{
    const uint8_t payload[3] = {static_cast<uint8_t>(failed ? 1 : 0),
                                static_cast<uint8_t>(state.mbBusesFromDescriptions ? 1 : 0),
                                static_cast<uint8_t>(state.mbEventSystemMode ? 1 : 0)};
    if (state.mpReplyQueue == nullptr)
        return;
    state.mpReplyQueue->GetWriteBuffer()->Post(Symbol("InitComplete"), payload, sizeof(payload));
    state.mpReplyQueue->Flush();
}

// The location that holds a resource, by the Symbol of its name; 0 when none does.
Symbol LocationHolding(const char* resource)
{
    Ptr<ResourceConcreteLocation> location = ResourceFindLocation(Symbol(resource));
    return location ? location->mName : Symbol();
}

void AudioThreadEntry(void* userData)
{
    AudioThreadStart* start = static_cast<AudioThreadStart*>(userData);
    State& state = *start->state;
    if (BeginAudioThread(state, start->masterLocation, start->stringsLocation))
    {
        while (state.mQuitCounter.load() == 0)
            RunAudioThreadPass(state);
        EndAudioThread(state);
    }
    delete start;
}

void StepReverbRamp(State& state, const ChannelPassClock& clock)
{
    if (state.mbEventSystemMode || state.mReverbBlend >= 1.0f)
        return;
    const uint64_t now = clock.now;
    const double elapsed =
        now > state.mLastReverbStep ? static_cast<double>(now - state.mLastReverbStep) * clock.secondsPerCycle : 0.0;
    if (elapsed <= kReverbMinStep)
        return;
    state.mLastReverbStep = now;
    const double step =
        elapsed < kReverbMinStep ? kReverbMinStep : (elapsed > kReverbMaxStep ? kReverbMaxStep : elapsed);
    state.mReverbBlend += static_cast<float>(2.0 * step);
    state.mReverbCurrent = SoundReverbDefinition::Lerp(state.mReverbFrom, state.mReverbTarget, state.mReverbBlend);
    const FMOD_REVERB_PROPERTIES properties = state.mReverbCurrent.ToFmodReverb();
    if (state.mpLowLevel != nullptr)
        state.mpLowLevel->setReverbProperties(0, &properties);
}
} // namespace

State::State() : mReverbFrom(SoundReverbDefinition::FromPreset(0)), mReverbCurrent(SoundReverbDefinition::FromPreset(0))
{
    RegisterAudioThreadHandlers(*this);
    mSoundCache.SetOwner(this);
}

State::~State()
{
    StopAudioThread(*this);
}

bool StartAudioThread(State& state)
{
    auto* start = new (std::nothrow) AudioThreadStart;
    if (start == nullptr)
        return false;
    start->state = &state;
    const Symbol master = LocationHolding("Master Bank.bank");
    const Symbol strings = LocationHolding("Master Bank.strings.bank");
    if (master.GetCRC() != 0 && strings.GetCRC() != 0)
    {
        start->masterLocation = master;
        start->stringsLocation = strings;
    }

    // The thread's generator: the counter's two halves (or the low half with a constant when the
    // counter fits 32 bits) and two draws of a fresh generator.
    const uint64_t counter = GetPerformanceCounter();
    const uint32_t low = static_cast<uint32_t>(counter);
    const uint32_t high = (counter >> 32) != 0 ? static_cast<uint32_t>(counter >> 32) : low ^ 0x600d600fu;
    RandomGenerator shared;
    const uint32_t third = shared.Next();
    state.mRandom.Seed(low, high, third, shared.Next());

    ThreadParams params;
    params.name = "Audio Thread";
    params.entry = &AudioThreadEntry;
    params.userData = start;
    params.stackSize = kAudioThreadStackSize;
    params.index = eThreadIndex_Audio;
    params.threadClass = 1;
    params.processor = 2;
    state.mpThread = StartThread(params);
    if (state.mpThread == nullptr)
    {
        delete start;
        return false;
    }
    return true;
}

void StopAudioThread(State& state)
{
    if (state.mpThread == nullptr)
        return;
    state.mQuitCounter.fetch_add(1);
    state.mWakeEvent.Set();
    state.mpThread->Join();
    delete state.mpThread;
    state.mpThread = nullptr;
}

bool BeginAudioThread(State& state, Symbol masterBankLocation, Symbol stringsBankLocation)
{
    if (!InitFmodStudio(state))
    {
        ShutdownFmodStudio(state);
        PostInitComplete(state, true);
        return false;
    }
    state.mpCallbackLock = new (std::nothrow) CriticalSection(CriticalSection::kDefaultSpinCount);
    if (masterBankLocation.GetCRC() != 0 && stringsBankLocation.GetCRC() != 0 &&
        LoadMasterBanks(state, masterBankLocation, stringsBankLocation))
    {
        state.mbEventSystemMode = true;
        state.mMasterBankLocation = masterBankLocation;
        state.mStringsBankLocation = stringsBankLocation;
    }
    EnumerateStudioObjects(state);
    SetUpBuses(state);
    state.mLastReverbStep = GetPerformanceCounter();
    PostInitComplete(state, false);
    return true;
}

void RunAudioThreadPass(State& state)
{
    state.mSoundCache.Step(SoundCacheClock{FrameTimer::GetGameClock(),
                                           HandleObjectInfo::smCurrentPreloadBatch.load(std::memory_order_relaxed)});
    // The loaded banks changed: the catalogues and the Studio buses follow.
    if (state.mSoundCache.TakeBanksChanged())
        RebuildAfterBanksChanged(state);
    ProcessMessages(state);
    if (state.mpStudio != nullptr)
        state.mpStudio->update();
    // What a main thread in lockstep waits for: the batches this pass went over (the openings were
    // gathered by the channels' update). Stored before the look at the waiter, which stores its
    // flag before it looks at this: either it sees the pass or the pass sees it.
    state.mBatchesSettled.store(state.mBatchesTaken.load(std::memory_order_relaxed), std::memory_order_seq_cst);
    if (state.mbPassAwaited.load(std::memory_order_seq_cst))
        state.mPassEnded.Release(1);
}

void EndAudioThread(State& state)
{
    // The time since the last pass is mixed too, so that a headless output (and its capture) ends
    // where the engine clock ended.
    if (state.mpStudio != nullptr)
        state.mpStudio->update();
    StopAllChannels(state);
    DestroyBuses(state);
    AbandonLengthQueries(state);
    state.mSoundCache.Shutdown();
    state.mSoundCache.Attach(nullptr, nullptr);
    ShutdownFmodStudio(state);
    delete state.mpCallbackLock;
    state.mpCallbackLock = nullptr;
}

void ProcessMessages(State& state)
{
    if (state.mWakeEvent.WaitFor(kAudioWaitMilliseconds))
    {
        state.mWakeEvent.Reset();
        state.mImmediateQueue.Dispatch(state.mImmediateHandlers);
        state.mSoundCache.BankLoadStep();
        if (state.mCommandQueue.Dispatch(state.mCommandHandlers) > 0)
            state.mBatchesTaken.fetch_add(1, std::memory_order_relaxed);
    }
    // One clock reading for the whole pass: the reverb ramp, every channel and every bus.
    const ChannelPassClock clock{GetPerformanceCounter(), GetSecondsPerCycle()};
    StepReverbRamp(state, clock);
    RetryLengthQueries(state);
    UpdateChannels(state, clock);
    state.mbBusReverbChanged = false;
    if (!state.mbEventSystemMode)
    {
        if (state.mBusPassOrder.size() != state.mBuses.size())
            ListBusesForPass(state);
        for (Bus* bus : state.mBusPassOrder)
            bus->Update(clock.now, clock.secondsPerCycle);
        state.mSnapshotMix.Update(state.mBuses, state.mBusListVersion);
    }
    ReportStoppedChannels(state);
    if (state.mpReplyQueue != nullptr)
        state.mpReplyQueue->Flush();
}

int32_t NextChannelId(State& state)
{
    return state.mNextChannelId++;
}

Vector3 PlaceRelativeToListener(const State& state, const Vector3& p, bool ignoresPlayerOrigin)
{
    if (!state.mbUsesPlayerOrigin || ignoresPlayerOrigin)
        return p;
    Vector3 direction = p - state.mListenerPosition;
    if (direction.LengthSquared() >= 1e-20f)
        direction = direction / direction.Length();
    return state.mListenerPosition + direction * (state.mPlayerOrigin - p).Length();
}

} // namespace AudioThread
} // namespace SoundSystemInternal
