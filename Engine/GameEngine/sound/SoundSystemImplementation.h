#pragma once

// The main-thread half of the sound system, with the audio thread's state embedded.

#include "address/ResourceLogicalLocation.h"
#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "resources/Handle.h"
#include "resources/HandleBase.h"
#include "sound/AudioThreadState.h"
#include "sound/DialogWaveMap.h"
#include "sound/MessageQueue.h"
#include "sound/SoundChannelState.h"
#include "sound/SoundChannelStore.h"
#include "sound/SoundEventBankPosting.h"
#include "sound/SoundListener.h"
#include "sound/SoundMainThreadBus.h"
#include "sound/SoundPlaybackScheduler.h"
#include "sound/SoundReverbDefinition.h"
#include "sound/SoundSceneMusic.h"
#include "sound/SoundSystem.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace SoundBusSystem
{
class BusDescription;
class BusHolder;
} // namespace SoundBusSystem

inline constexpr uint64_t kReplyQueueCapacity = 81920;
inline constexpr const char* kSoundDataModuleName = "module_sound_data.prop";
// How long start-up waits for the audio thread's InitComplete before running without sound.
inline constexpr uint32_t kAudioInitTimeoutMilliseconds = 10000;

class SoundSystem::Implementation
{
public:
    Implementation();
    ~Implementation();
    Implementation(const Implementation&) = delete;
    Implementation& operator=(const Implementation&) = delete;

    // Starts the audio thread and handles its replies until InitComplete (or the time-out).
    void StartAudioThread();
    // Handles the published reply buffer, if any.
    void DispatchReplies();
    // The frame's bank posting (see SoundSystem::PostEventBankRequests).
    void PostBankRequests();

    using BankSets = EventBankSets;

    int32_t mNextChannelId = 0;
    std::map<Symbol, SoundSystemInternal::MainThread::Bus> mBuses;
    SoundSystemInternal::MainThread::Bus* mpWellKnownBuses[5] = {};
    BankSets mLoadedBanks;
    BankSets mBanksToUnload;
    BankSets mBanksToLoad;
    // The wave tables of the dialog banks loaded per owner; changed only while the audio thread is
    // parked.
    DialogWaveMap mDialogWaveMap;
    // "module_sound_data.prop", the property set every sound's own properties descend from; held
    // for the system's life so that the module stays known while sounds check against it.
    HandleBase mhSoundDataModule;

    // Bank maps: the names of the bank map resources found at the last scan, and the names the scan
    // collects (kept between scans, emptied first). mbResourcesChanged asks for the next scan.
    std::set<Symbol> mBankMapNames;
    ResourceFileNameSet mBankMapFiles;

    bool mbEventPreloadFoldersChanged = false;
    bool mbResourcesChanged = false;
    std::atomic<bool> mbInitComplete{false};
    // Written by the audio thread through its address; lives with the system because a preload
    // wait that gave up may leave a question on its way.
    std::atomic<bool> mbPreloadsDone{false};
    bool mbDisabled = false;
    bool mbMixerMode = false;
    bool mbEventMode = false;
    bool mbBanksSettled = false;
    bool mbSoundLengthsArrived = false;
    bool mbPatchSetDisabled = false;
    int32_t mLastValue = -1;

    SyncEvent* mpWakeEvent = nullptr;
    // While the engine frame holds it, the sound frame's hand-over wakes the audio thread only when
    // the frame ends (HoldFrameWake).
    bool mbHoldFrameWake = false;
    bool mbFrameWakePending = false;
    MessageHandlerTable mReplyHandlers;
    MessageQueue mReplyQueue{kReplyQueueCapacity, false};
    MessageQueue* mpCommandQueue = nullptr;
    MessageQueue* mpImmediateQueue = nullptr;
    SoundSystemInternal::AudioThread::State mAudioThread;

    // The listener step's state: the placements read and sent, the glide, the player-origin agent.
    SoundListenerState mListener;

    // The reverb step's state (filled by the scene layer's reverb): the reverb last sent, by handle
    // (mixer mode) and by value, and the playback of the reverb snapshot in event mode (-1: none).
    Handle<SoundReverbDefinition> mhReverbDefinition;
    SoundReverbDefinition mReverbDefinition;
    int32_t mReverbSnapshotId = -1;

    // Channels: the records of the live channels and the frame that keeps the audio thread told.
    // Runs the sound frame (nothing while disabled).
    void Update();
    // A new channel playing the playback, with the next id, its values computed and marked new;
    // announced to the audio thread by the next frame's flush.
    SoundSystemInternal::MainThread::ChannelState* CreateChannelForPlayback(ChannelPlayback* playback);
    SoundSystemInternal::MainThread::ChannelStore mChannels;
    // The frame's working list of changed channels (kept to spare an allocation per frame).
    std::vector<SoundSystemInternal::MainThread::ChannelState*> mChangedChannels;

    // Playing: the playback scheduler entries by the channel id their play call gave out.
    SoundSystemInternal::MainThread::PlaybackScheduler& SchedulePlayback(const SoundPlayRequest& request);
    std::map<int32_t, SoundSystemInternal::MainThread::PlaybackScheduler> mPlaybacks;
    // A record played once: a request with no ranges, scheduled like any other.
    SoundSystemInternal::MainThread::PlaybackScheduler& PlayRecord(const SoundPlaybackRecord& record);
    // SoundSystem::StopWithCoda of this system: an entry stops all its channels, a channel id that
    // channel; other ids do nothing.
    void StopWithCoda(int32_t id);

    // Streams: an entry with a new controller and its paused, kept-alive channel, announced to the
    // audio thread at once ("PlayStream"). Null when the controller could not be made or the message
    // did not fit; nothing is left behind then (the caller's release function is not called here).
    SoundSystemInternal::MainThread::PlaybackScheduler* PlayStream(const SoundStreamDescription& stream);
    // Frame lockstep (SoundFrameLockstep.h): the batches handed over, and whether a wait gave up.
    uint64_t mBatchesHandedOver = 0;
    bool mbLockstepUnbound = false;

    // The scenes' ambiences and music (SoundSceneMusic.h). Last, so that they go first: a music
    // controller that dies with them stops its channel while the channel records still exist.
    SoundAmbienceSystem mAmbience;
    SoundMusicSystem mMusic;
};

// The main-thread replies about sound data ("AsyncSoundDataLengthResult"), added to the reply
// handlers when the system is built.
void RegisterSoundDataReplies(SoundSystem::Implementation& impl);

// The root bus description (created by Initialize), read by the audio thread's bus set-up.
const SoundBusSystem::BusDescription* GetRootBusDescription();
