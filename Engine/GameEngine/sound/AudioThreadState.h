#pragma once

// The audio thread's state: everything the thread that alone talks to FMOD keeps, owned by the main
// thread's sound system and living longer than the thread. The main thread touches only the queues,
// the wake event and the quit counter, and the rest only inside a Synchronize rendezvous or before
// the thread starts.

#include "core/math/Quaternion.h"
#include "core/math/RandomGenerator.h"
#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/thread/SyncEvent.h"
#include "core/thread/SyncSemaphore.h"
#include "fmod/FmodTypes.h"
#include "sound/AudioBus.h"
#include "sound/AudioChannelTable.h"
#include "sound/AudioSnapshotMix.h"
#include "sound/AudioSoundCacheHandlers.h"
#include "sound/MessageQueue.h"
#include "sound/SoundReverbDefinition.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

class Thread;
class CriticalSection;

namespace FMOD
{
class System;
namespace Studio
{
class Bank;
class System;
} // namespace Studio
} // namespace FMOD

namespace SoundBusSystem
{
class BusDescription;
class BusHolder;
} // namespace SoundBusSystem

class DialogWaveMap;

namespace SoundSystemInternal
{
namespace AudioThread
{

inline constexpr uint64_t kCommandQueueCapacity = 81920;
inline constexpr uint64_t kImmediateQueueCapacity = 1024;
inline constexpr uint32_t kAudioWaitMilliseconds = 20;

// A Studio object by the Symbol of its GUID text.
struct CatalogueEntry
{
    FMOD_GUID guid;
    Symbol path;
    String pathText;
};
using Catalogue = std::map<Symbol, CatalogueEntry>;

class State
{
public:
    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    Thread* mpThread = nullptr;
    FMOD::Studio::System* mpStudio = nullptr;
    FMOD::System* mpLowLevel = nullptr;
    Symbol mMasterBankLocation;
    Symbol mStringsBankLocation;
    FMOD::Studio::Bank* mpMasterBank = nullptr;
    FMOD::Studio::Bank* mpStringsBank = nullptr;

    // Every bus by key (the Symbol of its name in low-level mode, of its GUID text in event-system
    // mode), and the buses of the five user controls (owned by the map).
    std::map<Symbol, Ptr<Bus>> mBuses;
    // The map's buses in map order, for the walk of every pass (ListBusesForPass): whatever takes a
    // bus out of the map lists them again, and a map that grew is listed again by the pass.
    std::vector<Bus*> mBusPassOrder;
    // Moves on each time the list is made again or emptied: the snapshot mix finds its buses again.
    uint64_t mBusListVersion = 0;
    Bus* mUserControlBuses[eUserControl_Count] = {};
    bool mbBusesFromDescriptions = false;
    bool mbEventSystemMode = false;
    bool mbWalkingChannels = false;
    bool mbBusReverbChanged = false;
    bool mbShutDownTemporarily = false;
    bool mbMixerSuspended = false;

    SnapshotMix mSnapshotMix;

    Vector3 mListenerPosition;
    Quaternion mListenerOrientation;
    bool mbUsesPlayerOrigin = false;
    Vector3 mPlayerOrigin;

    std::atomic<int32_t> mQuitCounter{0};
    int32_t mNextChannelId = 0;

    SoundReverbDefinition mReverbFrom;
    SoundReverbDefinition mReverbCurrent;
    SoundReverbDefinition mReverbTarget;
    float mReverbBlend = 1.0f;
    uint64_t mLastReverbStep = 0;

    RandomGenerator mRandom;

    SyncEvent mWakeEvent;
    MessageHandlerTable mCommandHandlers;
    MessageQueue mCommandQueue{kCommandQueueCapacity, true};
    MessageHandlerTable mImmediateHandlers;
    MessageQueue mImmediateQueue{kImmediateQueueCapacity, false};
    MessageQueue* mpReplyQueue = nullptr;
    // The main thread's dialog wave tables, read by dialog channels; changed only while parked.
    const DialogWaveMap* mpDialogWaveMap = nullptr;

    Catalogue mEventCatalogue;
    Catalogue mSnapshotCatalogue;
    Catalogue mLanguageEventCatalogue;
    Catalogue mBusCatalogue;

    double mPauseThreshold = 1.0;
    uint64_t mLastHeartbeat = 0;
    void* mpDialogWaveLookup = nullptr;

    // Set by the owner before the thread starts: the default bus description and the loaded bus
    // holder ("master.audiobus", or none), which the low-level bus tree is built from.
    const SoundBusSystem::BusDescription* mpDefaultBusDescription = nullptr;
    const SoundBusSystem::BusHolder* mpBusHolder = nullptr;
    CriticalSection* mpCallbackLock = nullptr;

    // The sounds opened from sound data and the Studio banks by owner (stepped once per pass).
    SoundCache mSoundCache;
    // Length queries whose sound is still opening, retried every pass.
    std::vector<SoundLengthQuery> mLengthQueries;

    // Channels: every live one by audio-thread id, those created while the table is walked (merged
    // after the walk), the main thread's ids to audio-thread ids, and the pass's stopped channels.
    ChannelTable mChannels;
    ChannelTable mChannelsAddedMeanwhile;
    std::map<int32_t, int32_t> mChannelIds;
    std::vector<Ptr<Channel>> mStoppedChannels;

    // Frame lockstep (SoundFrameLockstep.h): the command batches taken, those a finished pass has
    // gone over, and whether that pass left a channel still opening its sound. A main thread
    // waiting for a pass says so, and the end of every pass then gives it a count.
    std::atomic<uint64_t> mBatchesTaken{0};
    std::atomic<uint64_t> mBatchesSettled{0};
    std::atomic<bool> mbChannelsOpening{false};
    std::atomic<bool> mbPassAwaited{false};
    SyncSemaphore mPassEnded;
};

// The thread: start (on the main thread) and stop (join).
bool StartAudioThread(State& state);
void StopAudioThread(State& state);

// The thread body in three parts, so that tests can run it pass by pass on their own thread:
// FMOD set-up, banks, catalogue, buses and InitComplete (false when FMOD failed to start, after
// InitComplete reported it); one loop pass; and the teardown.
bool BeginAudioThread(State& state, Symbol masterBankLocation, Symbol stringsBankLocation);
void RunAudioThreadPass(State& state);
void EndAudioThread(State& state);

bool InitFmodStudio(State& state);
void ShutdownFmodStudio(State& state);
bool LoadMasterBanks(State& state, Symbol masterLocation, Symbol stringsLocation);
void UnloadMasterBanks(State& state);
void EnumerateStudioObjects(State& state);
void ProcessMessages(State& state);
void ShutDownTemporarily(State& state);
void RestartFromTemporaryShutdown(State& state);

// Catalogue look-ups by the Symbol of a GUID text (null when none), and from a path Symbol to the
// GUID-text key (the empty Symbol when none).
const CatalogueEntry* FindEventGuid(const State& state, Symbol key);
const CatalogueEntry* FindBusGuid(const State& state, Symbol key);
Symbol KeyFromPath(const State& state, Symbol path);
Symbol BusKeyFromPath(const State& state, Symbol path);
int32_t NextChannelId(State& state);

// "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}".
String FormatGuidText(const FMOD_GUID& guid);
// The path of a Studio object: asks once for the length, then into a buffer of that length.
String GetStudioPath(FMOD::Studio::System* studio, const FMOD_GUID& guid);

// Where a 3D sound is placed: p, or, when the listener uses a player origin and the sound does not
// ignore it, the listener position plus p's direction from the listener scaled to its distance
// from the player origin.
Vector3 PlaceRelativeToListener(const State& state, const Vector3& p, bool ignoresPlayerOrigin);

// The handler tables of the two audio-thread queues.
void RegisterAudioThreadHandlers(State& state);

} // namespace AudioThread
} // namespace SoundSystemInternal
