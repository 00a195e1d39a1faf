#include "AudioThreadTestSupport.h"

#include "sound/SoundCacheFlush.h"
#include "sound/SoundEventResources.h"
#include "sound/SoundPreloads.h"
#include "sound/SoundSynchronize.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"
#include "sound/SoundSystemStartUp.h"
#include "sound/SoundWaveLengths.h"

#include "address/ResourceAddress.h"
#include "fmod/FmodStudio.h"
#include "meta/MetaClassDescription.h"
#include "resources/HandleBase.h"

#include <chrono>
#include <cstring>
#include <thread>

void OnReplyCreateBus(void* owner, const uint8_t* payload);

namespace
{

class SoundSystemLife : public ::testing::Test
{
protected:
    void SetUp() override { fmodstandin::ClearInjectedFailures(); }
    void TearDown() override
    {
        SoundSystem::Shutdown();
        fmodstandin::ClearInjectedFailures();
    }
    SoundSystem::Implementation& Impl() { return *SoundSystem::Get()->GetImplementation(); }
};

TEST_F(SoundSystemLife, StartsTheAudioThreadAndLearnsItsBusesThreaded)
{
    SoundSystem::Shutdown(); // without a system: nothing happens
    EXPECT_FALSE(SoundSystem::IsInitialized());
    SoundSystem::Initialize();
    ASSERT_TRUE(SoundSystem::IsInitialized());
    SoundSystem* first = SoundSystem::Get();
    SoundSystem::Initialize();
    EXPECT_EQ(SoundSystem::Get(), first);

    SoundSystem::Implementation& impl = Impl();
    EXPECT_TRUE(impl.mbInitComplete.load());
    EXPECT_FALSE(impl.mbDisabled);
    EXPECT_EQ(impl.mAudioThread.mpDialogWaveMap, &impl.mDialogWaveMap);
    EXPECT_TRUE(impl.mDialogWaveMap.IsEmpty());
    EXPECT_FALSE(SoundSystem::IsEventMode());
    EXPECT_TRUE(SoundSystem::IsReadyForPlayback(first));
    ASSERT_EQ(impl.mBuses.size(), 5u);
    const char* names[] = {"master", "music", "voice", "ambient", "sfx"};
    for (int kind = 0; kind < 5; ++kind)
    {
        ASSERT_NE(impl.mpWellKnownBuses[kind], nullptr) << kind;
        EXPECT_STREQ(impl.mpWellKnownBuses[kind]->mName.c_str(), names[kind]);
        EXPECT_EQ(impl.mpWellKnownBuses[kind]->mUserControlKind, kind);
    }
    EXPECT_EQ(SoundSystem::GetOutputSampleRate(), 48000);
    EXPECT_EQ(SoundSystem::GetOutputRawSpeakerCount(), 2);
}

TEST_F(SoundSystemLife, SystemRequestsReachTheRunningAudioThreadThreaded)
{
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    SoundSystem::MuteSystem(system, true);
    SoundSystem::PauseSystem(system, true);
    SoundSystem::SetAudioThreadPauseThreshold(system, 2.5f);
    // The parked thread saw the threshold; the mute and pause were taken before it.
    EXPECT_EQ(Impl().mAudioThread.mPauseThreshold, 2.5);
    SoundSystem::SetAudioThreadPauseThreshold(system, 0.5f); // handled only after both above
    SoundSystemInternal::AudioThread::State& state = Impl().mAudioThread;
    EXPECT_TRUE(state.mbMixerSuspended);
    EXPECT_EQ(state.mUserControlBuses[0]->mbSystemMute, 1);
    SoundSystem::PauseSystem(system, false);
    SoundSystem::MuteSystem(system, false);

    SoundSystem::ShutdownTemporarily(system);
    SoundSystem::SetAudioThreadPauseThreshold(system, 1.0f);
    EXPECT_TRUE(state.mbShutDownTemporarily);
    EXPECT_EQ(state.mpStudio, nullptr);
    SoundSystem::RestartFromTemporaryShutdown(system);
    SoundSystem::SetAudioThreadPauseThreshold(system, 1.0f);
    EXPECT_FALSE(state.mbShutDownTemporarily);
    EXPECT_NE(state.mpStudio, nullptr);
    EXPECT_EQ(state.mBuses.size(), 5u);
    EXPECT_EQ(SoundSystem::QuerySoundEventLength(system, Symbol("unknown")), 0.0f);
    EXPECT_EQ(SoundSystem::GetEventGuidFromDisplayName(system, Symbol("/nothing")), Symbol());

    SoundSystem::Shutdown();
    EXPECT_FALSE(SoundSystem::IsInitialized());
    EXPECT_EQ(fmodstandin::StudioSystemCount(), 0); // the thread was joined after releasing FMOD
}

TEST_F(SoundSystemLife, AFailedFmodStartLeavesTheSystemDisabledThreaded)
{
    fmodstandin::InjectFailure("Studio::System::create", FMOD_ERR_MEMORY);
    SoundSystem::Initialize();
    ASSERT_TRUE(SoundSystem::IsInitialized());
    SoundSystem* system = SoundSystem::Get();
    SoundSystem::Implementation& impl = Impl();
    EXPECT_TRUE(impl.mbDisabled);
    EXPECT_TRUE(impl.mBuses.empty());

    SoundSystem::MuteSystem(system, true);
    SoundSystem::PauseSystem(system, true);
    SoundSystem::ShutdownTemporarily(system);
    SoundSystem::RestartFromTemporaryShutdown(system);
    SoundSystem::SetAudioThreadPauseThreshold(system, 3.0f);
    SoundSystem::Synchronize(system);
    EXPECT_EQ(SoundSystem::QuerySoundEventLength(system, Symbol("x")), 0.0f);
    EXPECT_EQ(SoundSystem::GetEventGuidFromDisplayName(system, Symbol("/x")), Symbol());
    SoundSystem::LoadEventBank(system, Symbol("a.bank"), Symbol("scene"));
    SoundSystem::PostEventBankRequests(system); // the requests wait
    SoundSystem::QueueSoundDataForPreload(system, 1, Symbol("a.wav"), Symbol("<x>"), 0.0f, -1.0f, true);
    SoundSystem::QueueSoundEventDataForPreload(system, 1, Symbol("{e}"), 0.0f, -1.0f, false);
    EXPECT_TRUE(SoundSystem::WaitForPreloads(system)); // at once
    EXPECT_EQ(impl.mBanksToLoad[Symbol("scene")].size(), 1u);
    EXPECT_FALSE(impl.mbBanksSettled);
    // Nothing was posted.
    EXPECT_TRUE(impl.mpImmediateQueue->IsWriteBufferEmpty());
    EXPECT_TRUE(impl.mpImmediateQueue->IsHandOverEmpty());
    EXPECT_TRUE(impl.mpCommandQueue->IsWriteBufferEmpty());
    EXPECT_EQ(impl.mAudioThread.mPauseThreshold, 1.0);
}

TEST_F(SoundSystemLife, EventModeAnswersFromTheMasterBanksAndSynchronizeReloadsThemThreaded)
{
    StudioTestProject project({"bus:/", "bus:/SFX"});
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    ASSERT_TRUE(SoundSystem::IsEventMode());
    EXPECT_FALSE(SoundSystem::IsReadyForPlayback(system)); // no bank settled yet
    const Symbol theme(SoundSystemInternal::AudioThread::FormatGuidText(StudioTestProject::Guid(1)));
    EXPECT_FLOAT_EQ(SoundSystem::QuerySoundEventLength(system, theme), 2.5f);
    // An event resource asks the system for its length once and keeps it.
    const Handle<SoundEventData> themeEvent = FindOrCreateSoundEventData(theme);
    ASSERT_NE(themeEvent.GetObject(), nullptr);
    EXPECT_FLOAT_EQ(themeEvent->GetLength(), 2.5f);
    EXPECT_FLOAT_EQ(themeEvent->mLength, 2.5f);
    EXPECT_EQ(SoundSystem::GetEventGuidFromDisplayName(system, Symbol("/Music/Theme")), theme);
    EXPECT_EQ(Impl().mBuses.size(), 2u);

    // A changed master bank is read again from where it lies now.
    fmodstandin::BankManifest manifest;
    manifest.entries.push_back({false, StudioTestProject::Guid(7), 4000, "event:/Music/Other"});
    std::ofstream(project.folder->mPath / "Master Bank.bank", std::ios::binary | std::ios::trunc)
        << fmodstandin::WriteBankManifest(manifest);
    SoundSystem::Synchronize(system);
    const Symbol other(SoundSystemInternal::AudioThread::FormatGuidText(StudioTestProject::Guid(7)));
    EXPECT_FLOAT_EQ(SoundSystem::QuerySoundEventLength(system, other), 4.0f);
    EXPECT_EQ(SoundSystem::QuerySoundEventLength(system, theme), 0.0f);
}

TEST_F(SoundSystemLife, PatchSetNoticesAndOwnerBanksThreaded)
{
    SoundSystem::NotifyPatchSetChanged(nullptr); // before start: remembered
    SoundSystem::NotifyPatchSetDisabled(nullptr);
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    SoundSystem::Implementation& impl = Impl();
    EXPECT_TRUE(impl.mbResourcesChanged);
    EXPECT_FALSE(impl.mbPatchSetDisabled);
    SoundSystem::NotifyPatchSetDisabled(system);
    EXPECT_TRUE(impl.mbPatchSetDisabled);
    SoundSystem::MarkEventPreloadFoldersChanged(system);
    EXPECT_TRUE(impl.mbEventPreloadFoldersChanged);

    impl.mLoadedBanks[Symbol("scene")] = {Symbol("a.bank"), Symbol("b.bank")};
    SoundSystem::UnloadOwnerEventBanks(system, Symbol("nobody"));
    EXPECT_TRUE(impl.mBanksToUnload.empty());
    SoundSystem::UnloadOwnerEventBanks(system, Symbol("scene"));
    ASSERT_EQ(impl.mBanksToUnload.count(Symbol("scene")), 1u);
    EXPECT_EQ(impl.mBanksToUnload[Symbol("scene")].size(), 2u);

    impl.mbBanksSettled = true;
    SoundSystem::LoadEventBank(system, Symbol("c.bank"), Symbol("speaker"));
    SoundSystem::LoadEventBank(system, Symbol("c.bank"), Symbol("speaker"));
    EXPECT_EQ(impl.mBanksToLoad[Symbol("speaker")], std::set<Symbol>{Symbol("c.bank")});
    EXPECT_FALSE(impl.mbBanksSettled);
    SoundSystem::LoadEventBank(nullptr, Symbol("d.bank"), Symbol("speaker")); // no system: nothing
    EXPECT_EQ(impl.mBanksToLoad[Symbol("speaker")].size(), 1u);

    SoundSystem::UnloadEventBank(system, Symbol("e.bank"), Symbol("speaker"));
    EXPECT_EQ(impl.mBanksToUnload[Symbol("speaker")], std::set<Symbol>{Symbol("e.bank")});
    // The frame's posting empties the requests, merges them and settles the banks.
    SoundSystem::PostEventBankRequests(system);
    EXPECT_TRUE(impl.mBanksToLoad.empty());
    EXPECT_TRUE(impl.mBanksToUnload.empty());
    EXPECT_TRUE(impl.mLoadedBanks[Symbol("scene")].empty());
    EXPECT_EQ(impl.mLoadedBanks[Symbol("speaker")], std::set<Symbol>{Symbol("c.bank")});
    EXPECT_TRUE(impl.mbBanksSettled);
}

TEST_F(SoundSystemLife, DisabledPatchSetFlushesMovedSoundsOnceThreaded)
{
    using SoundSystemInternal::AudioThread::SoundEntryState;
    using SoundSystemInternal::AudioThread::SoundKey;
    using SoundSystemInternal::AudioThread::SoundRequestMode;
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    SoundSystem::Implementation& impl = Impl();
    ASSERT_FALSE(impl.mbDisabled);
    // A sound opened from a location that no longer holds its name.
    const SoundKey key{Symbol("flushed.wav"), Symbol("<NoLongerThere>")};
    auto entryState = [&]() {
        CriticalSection* lock = RequestSynchronize(*impl.mpImmediateQueue, impl.mpWakeEvent);
        const auto* entry = impl.mAudioThread.mSoundCache.FindEntry(key);
        const SoundEntryState state = entry != nullptr ? entry->GetState() : SoundEntryState::Released;
        ReleaseSynchronize(lock);
        return state;
    };
    CriticalSection* lock = RequestSynchronize(*impl.mpImmediateQueue, impl.mpWakeEvent);
    ASSERT_NE(lock, nullptr);
    impl.mAudioThread.mSoundCache.Request(key, SoundRequestMode::Use, false, 0.0f, -1.0f, -1);
    ReleaseSynchronize(lock);
    // Its open ends (failed: no location holds it) on FMOD's loader thread; bounded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (entryState() == SoundEntryState::Opening && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(entryState(), SoundEntryState::Failed);

    FlushSoundCacheAfterPatchSetDisabled(impl); // no patch set disabled: nothing
    EXPECT_NE(entryState(), SoundEntryState::Released);
    SoundSystem::NotifyPatchSetDisabled(system);
    FlushSoundCacheAfterPatchSetDisabled(impl);
    EXPECT_FALSE(impl.mbPatchSetDisabled);
    EXPECT_EQ(entryState(), SoundEntryState::Released);
}

TEST_F(SoundSystemLife, PreloadsGoWhereTheCallingThreadMayPostThemThreaded)
{
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    SoundSystem::Implementation& impl = Impl();
    ASSERT_FALSE(impl.mbDisabled);
    MessageBuffer* frameBuffer = impl.mpCommandQueue->GetWriteBuffer();
    const uint64_t before = frameBuffer->mSize;
    // Main thread, not immediate: with the next frame's flush.
    SoundSystem::QueueSoundDataForPreload(system, 4, Symbol("a.wav"), Symbol("<x>"), 1.0f, -1.0f, false);
    ASSERT_EQ(frameBuffer->mSize, before + MessageBuffer::kHeaderSize + kSoundDataPreloadPayloadSize);
    uint64_t key[2];
    std::memcpy(key, frameBuffer->mpData + before + MessageBuffer::kHeaderSize, sizeof(key));
    EXPECT_EQ(key[0], Symbol("a.wav").GetCRC());
    EXPECT_EQ(key[1], Symbol("<x>").GetCRC());
    // Another thread, even immediate: into the shared buffer, under its lock.
    std::thread([system] {
        SoundSystem::QueueSoundEventDataForPreload(system, 4, Symbol("{e}"), 1.0f, 2.0f, true);
    }).join();
    EXPECT_EQ(frameBuffer->mSize, before + MessageBuffer::kHeaderSize + kSoundDataPreloadPayloadSize);
    MessageBuffer* shared = impl.mpCommandQueue->LockShared();
    const uint64_t sharedSize = shared != nullptr ? shared->mSize : 0;
    impl.mpCommandQueue->UnlockShared();
    EXPECT_EQ(sharedSize, MessageBuffer::kHeaderSize + kSoundEventPreloadPayloadSize);
}

TEST_F(SoundSystemLife, WaveLengthsComeFromTheLoadedDialogBanksThreaded)
{
    EXPECT_EQ(SoundSystem::GetVoiceWaveLength(nullptr, 1234), 0.0f);
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    SoundBankWaveMap lines;
    lines.mWaveMap[Symbol("1234.wav")] = SoundBankWaveMapEntry{2.5f, String("1234.wav")};
    lines.mWaveMap[Symbol("door.wav")] = SoundBankWaveMapEntry{1.25f, String("door.wav")};
    // No dialog channel exists, so the audio thread does not read the map meanwhile.
    Impl().mDialogWaveMap.AddBank(Symbol("Alice"), Symbol("lines.bank"), lines);

    struct Row
    {
        int32_t line;
        const char* wave;
        float seconds;
    };
    const Row rows[] = {{1234, nullptr, 2.5f}, {99, nullptr, 0.0f}, {0, "door.wav", 1.25f}, {0, "gone.wav", 0.0f}};
    ASSERT_TRUE(InstallSoundSystemHooks());
    for (const Row& row : rows)
    {
        if (row.wave == nullptr)
        {
            EXPECT_EQ(SoundSystem::GetVoiceWaveLength(system, row.line), row.seconds) << row.line;
            EXPECT_EQ(GetVoiceWaveLength(static_cast<uint32_t>(row.line)), row.seconds) << row.line; // the slot
        }
        else
        {
            EXPECT_EQ(SoundSystem::GetWaveLength(system, Symbol(row.wave)), row.seconds) << row.wave;
            EXPECT_EQ(GetWaveLength(Symbol(row.wave)), row.seconds) << row.wave;
        }
    }
    RemoveSoundSystemHooks();
    EXPECT_EQ(GetVoiceWaveLength(1234), 0.0f);
    // The layer's start-up installed them for the whole program: the tests after this one need them.
    ASSERT_TRUE(InstallSoundSystemHooks());
}

TEST_F(SoundSystemLife, HoldsTheSoundDataModuleForItsLifeThreaded)
{
    HandleBase watcher;
    watcher.SetObject(ResourceAddress(kSoundDataModuleName), FindMetaClassDescriptionByExtension("prop"));
    ASSERT_NE(watcher.GetHandleObjectInfo(), nullptr);
    const int32_t alone = watcher.GetHandleObjectInfo()->GetRefCount();

    SoundSystem::Initialize();
    const HandleBase& held = Impl().mhSoundDataModule;
    EXPECT_EQ(held, watcher); // the same record: the module's name, typed as a property set
    EXPECT_EQ(held.GetObjectName(), Symbol("module_sound_data.prop"));
    EXPECT_EQ(watcher.GetHandleObjectInfo()->GetRefCount(), alone + 1);

    SoundSystem::Shutdown();
    EXPECT_EQ(watcher.GetHandleObjectInfo()->GetRefCount(), alone);
}

TEST(SoundMainThreadBuses, CreateBusRepliesMakeOrOverwriteRecords)
{
    SoundSystem::Implementation* impl = new SoundSystem::Implementation;
    auto post = [&](const char* name, uint64_t key, int32_t kind, uint8_t lowPass) {
        uint8_t payload[56] = {};
        std::memcpy(payload, name, strnlen(name, 31));
        std::memcpy(payload + 32, &key, 8);
        const uint64_t parent = Symbol("master").GetCRC();
        std::memcpy(payload + 40, &parent, 8);
        std::memcpy(payload + 48, &kind, 4);
        payload[52] = lowPass;
        OnReplyCreateBus(impl, payload);
    };
    post("music", 1, 1, 0);
    impl->mBuses[Symbol("music")].SetVolume(0.5f);
    EXPECT_EQ(impl->mBuses[Symbol("music")].mDirty, 0x1u);
    post("music", 2, 1, 1); // a second report overwrites the record
    const SoundSystemInternal::MainThread::Bus& music = impl->mBuses[Symbol("music")];
    EXPECT_EQ(music.mVolume, 1.0f);
    EXPECT_EQ(music.mDirty, 0u);
    EXPECT_TRUE(music.mbHasLowPass);
    EXPECT_EQ(impl->mpWellKnownBuses[1], &music);
    post("", 0xABCDu, -1, 0); // a Studio bus: keyed by the audio thread's key
    EXPECT_EQ(impl->mBuses.count(Symbol(uint64_t{0xABCD})), 1u);
    const std::string longName(40, 'x');
    post(longName.c_str(), 3, 7, 0);
    EXPECT_EQ(impl->mBuses.count(Symbol(std::string(31, 'x').c_str())), 1u);
    EXPECT_EQ(impl->mBuses.size(), 3u);
    delete impl;
}

} // namespace

namespace
{

// The engine frame holds the sound frame's wake-up of the audio thread until it ends; outside a held
// frame the hand-over wakes the thread at once.
TEST_F(SoundSystemLife, AHeldFrameWakeReachesTheAudioThreadOnlyWhenReleasedThreaded)
{
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    SoundSystem::Implementation& impl = Impl();
    SyncEvent* const threadWake = impl.mpWakeEvent;
    ASSERT_NE(threadWake, nullptr);
    // Lets the audio thread take the batch in hand, so that the next frame hands over again.
    const auto settle = [&] {
        impl.mpWakeEvent = threadWake;
        threadWake->Set();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!impl.mpCommandQueue->IsHandOverEmpty() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        return impl.mpCommandQueue->IsHandOverEmpty();
    };
    ASSERT_TRUE(settle());

    for (const bool hold : {true, false})
    {
        SCOPED_TRACE(hold);
        SyncEvent watched;
        impl.mpWakeEvent = &watched;
        SoundSystem::HoldFrameWake(system, hold);
        const uint64_t batchesBefore = impl.mAudioThread.mBatchesTaken.load();
        SoundSystem::UnloadSoundData(system, Symbol("door.wav"), Symbol("<SoundDataFolder>"));
        SoundSystem::Update(system, 1.0f / 30.0f);
        // A wake the thread had not yet taken when the last settle ended may take this batch at
        // once; that the frame handed it over is all this asks (the thread's count rises just after
        // it takes the batch, so a short wait covers the moment between the two).
        const auto handedOver = [&] {
            return !impl.mpCommandQueue->IsHandOverEmpty() || impl.mAudioThread.mBatchesTaken.load() > batchesBefore;
        };
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!handedOver() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        ASSERT_TRUE(handedOver()) << "the frame handed its changes over";
        EXPECT_EQ(watched.IsSignaled(), !hold);
        SoundSystem::HoldFrameWake(system, false);
        EXPECT_TRUE(watched.IsSignaled()) << "the frame's end wakes the thread";
        ASSERT_TRUE(settle());
    }
}

} // namespace
