#include "sound/AudioSoundCache.h"

#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodMemory.h"
#include "fmod/FmodSound.h"
#include "fmod/FmodStudio.h"
#include "sound/AudioChannelGroupWalk.h"
#include "sound/AudioThreadState.h"
#include "sound/FmodFileHooks.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
struct CacheFileName
{
    char text[40];
};

// The name the file hooks open: "<location>/<name>", both hexadecimal.
CacheFileName FileNameOf(Symbol name, Symbol location)
{
    CacheFileName out;
    std::snprintf(out.text, sizeof(out.text), "%" PRIx64 "/%" PRIx64, location.GetCRC(), name.GetCRC());
    return out;
}

FMOD_OPENSTATE OpenStateOf(FMOD::Sound* sound)
{
    FMOD_OPENSTATE openState = FMOD_OPENSTATE_ERROR;
    if (sound == nullptr)
        return openState;
    sound->getOpenState(&openState, nullptr, nullptr, nullptr);
    return openState;
}

// FMOD is done with the sound: it may be released without waiting.
bool IsIdle(FMOD::Sound* sound)
{
    const FMOD_OPENSTATE openState = OpenStateOf(sound);
    return openState == FMOD_OPENSTATE_READY || openState == FMOD_OPENSTATE_ERROR;
}

void ReleaseSound(FMOD::Sound* sound)
{
    if (sound == nullptr)
        return;
    sound->setUserData(nullptr);
    sound->release();
}

// Subsound 0 when the sound has subsounds, else the sound itself.
FMOD::Sound* PlayableOf(FMOD::Sound* sound)
{
    int32_t count = 0;
    FMOD_RESULT result = sound->getNumSubSounds(&count);
    while (result == FMOD_ERR_NOTREADY)
        result = sound->getNumSubSounds(&count);
    if (result == FMOD_OK && count > 0)
    {
        FMOD::Sound* sub = nullptr;
        return sound->getSubSound(0, &sub) == FMOD_OK ? sub : nullptr;
    }
    return sound;
}

// Runs on FMOD's loader thread when an open ends; acts only on an entry still opening.
FMOD_RESULT OnCachedSoundOpened(FMOD::Sound* sound, FMOD_RESULT result)
{
    void* userData = nullptr;
    if (sound == nullptr || sound->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return FMOD_OK;
    auto& entry = *static_cast<SoundCacheEntry*>(userData);
    if (entry.GetState() != SoundEntryState::Opening)
        return FMOD_OK;
    if (result != FMOD_OK || OpenStateOf(sound) == FMOD_OPENSTATE_ERROR)
    {
        entry.SetState(result == FMOD_ERR_MEMORY ? SoundEntryState::NotLoaded : SoundEntryState::Failed);
        return FMOD_OK;
    }
    FMOD::Sound* playable = entry.bWholeSound ? sound : PlayableOf(sound);
    entry.pPlayable.store(playable);
    entry.SetState(playable != nullptr ? SoundEntryState::Ready : SoundEntryState::Failed);
    return FMOD_OK;
}
} // namespace

SoundCache::~SoundCache()
{
    Shutdown();
}

void SoundCache::Attach(FMOD::System* lowLevel, FMOD::Studio::System* studio)
{
    mpLowLevel = lowLevel;
    mpStudio = studio;
}

void SoundCache::TouchRecord(const SoundKey& key, SoundCacheEntry& entry, float requestTime, float keepUntil,
                             int32_t frame)
{
    auto [it, created] = mKeepAlive.try_emplace(KeepAliveKey{key.name, key.location, 0});
    KeepAliveRecord& record = it->second;
    if (created)
    {
        ++entry.useCount;
        record.keepUntil = keepUntil;
    }
    else
        record.keepUntil = std::max(record.keepUntil, keepUntil);
    record.requestTime = requestTime;
    record.frame = frame;
    NoteRecord(record);
}

void SoundCache::NoteRecord(const KeepAliveRecord& record)
{
    if (record.keepUntil >= 0.0f)
        mEarliestKeepUntil = std::min(mEarliestKeepUntil, record.keepUntil);
    mLowestRecordFrame = std::min(mLowestRecordFrame, record.frame);
}

void SoundCache::Request(const SoundKey& key, SoundRequestMode mode, bool wholeSound, float requestTime,
                         float keepUntil, int32_t frame)
{
    const bool use = mode == SoundRequestMode::Use || mode == SoundRequestMode::StreamedUse;
    auto found = mEntries.find(key);
    if (found != mEntries.end())
    {
        SoundCacheEntry& entry = found->second;
        auto listed = std::find(mReleasing.begin(), mReleasing.end(), key);
        if (listed != mReleasing.end() || entry.GetState() == SoundEntryState::Releasing)
        {
            if (listed != mReleasing.end())
                mReleasing.erase(listed);
            entry.SetState(entry.pPlayable.load() != nullptr ? SoundEntryState::Ready : SoundEntryState::Opening);
        }
        // An open that ran out of memory is tried again: its failed sound makes way for a new one.
        if (entry.GetState() == SoundEntryState::NotLoaded && entry.pSound.load() != nullptr)
        {
            ReleaseSound(entry.pSound.load());
            entry.pSound.store(nullptr);
            entry.pPlayable.store(nullptr);
        }
        if (entry.pSound.load() != nullptr)
        {
            if (use)
                ++entry.useCount;
            if (frame != -1)
                TouchRecord(key, entry, requestTime, keepUntil, frame);
            return;
        }
    }
    Step(mLastClock);
    auto [it, created] = mEntries.try_emplace(key);
    SoundCacheEntry& entry = it->second;
    entry.key = key;
    entry.keyType = 0;
    entry.bWholeSound = wholeSound;
    entry.bStream = mode == SoundRequestMode::StreamedUse || mode == SoundRequestMode::StreamedPreload;
    entry.SetState(SoundEntryState::Opening);
    if (frame != -1)
        TouchRecord(key, entry, requestTime, keepUntil, frame);
    OpenEntry(entry, mode);
}

void SoundCache::OpenEntry(SoundCacheEntry& entry, SoundRequestMode mode)
{
    const bool use = mode == SoundRequestMode::Use || mode == SoundRequestMode::StreamedUse;
    FMOD_CREATESOUNDEXINFO info;
    info.cbsize = 232;
    info.nonblockcallback = &OnCachedSoundOpened;
    info.userdata = &entry;
    info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
    FMOD::Sound* sound = nullptr;
    const CacheFileName file = FileNameOf(entry.key.name, entry.key.location);
    const FMOD_RESULT result =
        mpLowLevel == nullptr
            ? FMOD_ERR_UNINITIALIZED
            : mpLowLevel->createSound(file.text, entry.bStream ? kCachedStreamMode : kCachedSampleMode, &info, &sound);
    if (result != FMOD_OK)
    {
        ReleaseSound(sound);
        entry.SetState(result == FMOD_ERR_MEMORY ? SoundEntryState::NotLoaded : SoundEntryState::Failed);
        return;
    }
    if (use)
        ++entry.useCount;
    entry.pSound.store(sound);
}

FMOD::Sound* SoundCache::GetSound(const SoundKey& key, bool countUse)
{
    auto it = mEntries.find(key);
    if (it == mEntries.end() || it->second.GetState() != SoundEntryState::Ready)
        return nullptr;
    if (countUse)
        ++it->second.useCount;
    return it->second.pPlayable.load();
}

bool SoundCache::IsFailed(const SoundKey& key) const
{
    const SoundCacheEntry* entry = FindEntry(key);
    return entry != nullptr && entry->GetState() == SoundEntryState::Failed;
}

bool SoundCache::IsUnloaded(const SoundKey& key) const
{
    const SoundCacheEntry* entry = FindEntry(key);
    return entry != nullptr && entry->GetState() == SoundEntryState::NotLoaded;
}

const SoundCacheEntry* SoundCache::FindEntry(const SoundKey& key) const
{
    auto it = mEntries.find(key);
    return it == mEntries.end() ? nullptr : &it->second;
}

const KeepAliveRecord* SoundCache::FindRecord(const SoundKey& key) const
{
    auto it = mKeepAlive.find(KeepAliveKey{key.name, key.location, 0});
    return it == mKeepAlive.end() ? nullptr : &it->second;
}

void SoundCache::Release(const SoundKey& key, bool unloadWhenUnused)
{
    auto it = mEntries.find(key);
    if (it == mEntries.end())
        return;
    SoundCacheEntry& entry = it->second;
    if (entry.useCount > 0)
        --entry.useCount;
    if (entry.useCount == 0 && unloadWhenUnused)
        Unload(entry);
}

bool SoundCache::ReleaseWhenIdle(SoundCacheEntry& entry)
{
    FMOD::Sound* sound = entry.pSound.load();
    if (sound != nullptr && !IsIdle(sound))
        return false;
    ReleaseSound(sound);
    entry.pSound.store(nullptr);
    entry.pPlayable.store(nullptr);
    entry.SetState(SoundEntryState::Released);
    mbHasReleased = true;
    return true;
}

void SoundCache::Unload(SoundCacheEntry& entry)
{
    mReleasing.erase(std::remove(mReleasing.begin(), mReleasing.end(), entry.key), mReleasing.end());
    if (ReleaseWhenIdle(entry))
        return;
    entry.SetState(SoundEntryState::Releasing);
    mReleasing.push_back(entry.key);
}

void SoundCache::ReleaseRecord(const KeepAliveKey& key)
{
    if (key.keyType == 0)
    {
        Release(SoundKey{key.name, key.location}, true);
        return;
    }
    // An event's record holds one load of its sample data (an event no longer catalogued has none
    // left to give back).
    if (FMOD::Studio::EventDescription* description = FindEventDescription(key.name))
        description->unloadSampleData();
}

FMOD::Studio::EventDescription* SoundCache::FindEventDescription(Symbol guidKey) const
{
    const CatalogueEntry* catalogued = mpState != nullptr ? FindEventGuid(*mpState, guidKey) : nullptr;
    FMOD::Studio::EventDescription* description = nullptr;
    if (catalogued == nullptr || mpStudio == nullptr ||
        mpStudio->getEventByID(&catalogued->guid, &description) != FMOD_OK)
        return nullptr;
    return description;
}

void SoundCache::QueueSoundPreload(const SoundKey& key, float requestTime, float keepUntil, int32_t frame)
{
    SoundPreloadEntry preload;
    preload.key = key;
    preload.requestTime = requestTime;
    preload.keepUntil = keepUntil;
    preload.frame = frame;
    // Requests arrive mostly in time order: the queue needs sorting only when one arrives out of it.
    if (!mSoundPreloads.empty() && requestTime < mSoundPreloads.back().requestTime)
        mbSoundPreloadsDirty = true;
    mSoundPreloads.push_back(preload);
}

void SoundCache::QueueEventPreload(Symbol guidKey, float requestTime, float keepUntil, int32_t frame)
{
    if (!mEventPreloads.empty() && requestTime < mEventPreloads.back().requestTime)
        mbEventPreloadsDirty = true;
    mEventPreloads.push_back(EventPreloadEntry{guidKey, requestTime, keepUntil, frame});
}

bool SoundCache::ArePreloadsDone() const
{
    return mSoundPreloads.empty() && mEventPreloads.empty();
}

const KeepAliveRecord* SoundCache::FindEventRecord(Symbol guidKey) const
{
    auto it = mKeepAlive.find(KeepAliveKey{guidKey, Symbol(), 1});
    return it == mKeepAlive.end() ? nullptr : &it->second;
}

void SoundCache::StepEventPreloads()
{
    const size_t count = std::min(mEventPreloads.size(), static_cast<size_t>(kPreloadsPerStep));
    for (size_t i = 0; i < count; ++i)
    {
        const EventPreloadEntry& preload = mEventPreloads[i];
        FMOD::Studio::EventDescription* description = FindEventDescription(preload.guidKey);
        if (description == nullptr)
            continue;
        // The first request loads the event's sample data; its record (when it has a frame) gives
        // that load back when it expires.
        auto it = mKeepAlive.find(KeepAliveKey{preload.guidKey, Symbol(), 1});
        if (it == mKeepAlive.end())
        {
            description->loadSampleData();
            if (preload.frame != -1)
            {
                const KeepAliveRecord record{preload.requestTime, preload.keepUntil, preload.frame};
                mKeepAlive.emplace(KeepAliveKey{preload.guidKey, Symbol(), 1}, record);
                NoteRecord(record);
            }
        }
        else if (preload.frame != -1)
        {
            it->second.frame = preload.frame;
            it->second.keepUntil = std::max(it->second.keepUntil, preload.keepUntil);
            it->second.requestTime = preload.requestTime;
            NoteRecord(it->second);
        }
    }
    mEventPreloads.erase(mEventPreloads.begin(), mEventPreloads.begin() + static_cast<std::ptrdiff_t>(count));
}

void SoundCache::Step(const SoundCacheClock& clock)
{
    if (mbBusy)
        return;
    mbBusy = true;
    mLastClock = clock;
    int32_t allocated = 0;
    int32_t peak = 0;
    FMOD_Memory_GetStats(&allocated, &peak, false);
    const bool memoryFailed = TakeFmodMemoryFailed();

    // Expiry: a record past its time, or not asked for in the last two preload batches. The walk is
    // needed only when the bounds say one may be.
    if (mEarliestKeepUntil < clock.now || mLowestRecordFrame < clock.preloadBatch - 1)
    {
        mEarliestKeepUntil = std::numeric_limits<float>::infinity();
        mLowestRecordFrame = std::numeric_limits<int32_t>::max();
        for (auto it = mKeepAlive.begin(); it != mKeepAlive.end();)
        {
            const KeepAliveRecord& record = it->second;
            const bool expired =
                (record.keepUntil >= 0.0f && record.keepUntil < clock.now) || record.frame < clock.preloadBatch - 1;
            if (!expired)
            {
                NoteRecord(record);
                ++it;
                continue;
            }
            const KeepAliveKey key = it->first;
            it = mKeepAlive.erase(it);
            ReleaseRecord(key);
        }
    }

    // Memory pressure: drop what is kept without a time limit, judged once for the whole walk.
    if (allocated > kFmodMemoryPressure || memoryFailed)
    {
        for (auto it = mKeepAlive.begin(); it != mKeepAlive.end();)
        {
            if (it->second.keepUntil >= 0.0f)
            {
                ++it;
                continue;
            }
            const KeepAliveKey key = it->first;
            it = mKeepAlive.erase(it);
            ReleaseRecord(key);
        }
    }

    for (size_t i = 0; i < mReleasing.size();)
    {
        auto it = mEntries.find(mReleasing[i]);
        if (it == mEntries.end() || ReleaseWhenIdle(it->second))
            mReleasing.erase(mReleasing.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    if (mbHasReleased)
    {
        std::erase_if(mEntries, [](const auto& item) { return item.second.GetState() == SoundEntryState::Released; });
        mbHasReleased = false;
    }

    if (mbSoundPreloadsDirty)
    {
        std::stable_sort(
            mSoundPreloads.begin(), mSoundPreloads.end(),
            [](const SoundPreloadEntry& a, const SoundPreloadEntry& b) { return a.requestTime < b.requestTime; });
        mbSoundPreloadsDirty = false;
    }
    if (mbEventPreloadsDirty)
    {
        std::stable_sort(
            mEventPreloads.begin(), mEventPreloads.end(),
            [](const EventPreloadEntry& a, const EventPreloadEntry& b) { return a.requestTime < b.requestTime; });
        mbEventPreloadsDirty = false;
    }
    StepSoundPreloads();
    StepEventPreloads();
    mbBusy = false;
}

void SoundCache::StepSoundPreloads()
{
    const size_t count = std::min(mSoundPreloads.size(), static_cast<size_t>(kPreloadsPerStep));
    for (size_t i = 0; i < count; ++i)
    {
        SoundPreloadEntry& preload = mSoundPreloads[i];
        if (preload.pProbe == nullptr && preload.pOpening == nullptr)
        {
            FMOD_CREATESOUNDEXINFO info;
            info.cbsize = 232;
            info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
            const CacheFileName file = FileNameOf(preload.key.name, preload.key.location);
            FMOD::Sound* probe = nullptr;
            if (mpLowLevel == nullptr ||
                mpLowLevel->createSound(file.text, kPreloadProbeMode, &info, &probe) != FMOD_OK)
            {
                ReleaseSound(probe);
                preload.bDone = true;
                continue;
            }
            preload.pOpening = probe;
        }
        FMOD::Sound* opening = preload.pOpening;
        const FMOD_OPENSTATE openState = OpenStateOf(opening);
        if (openState == FMOD_OPENSTATE_LOADING)
            continue;
        if (openState != FMOD_OPENSTATE_READY)
        {
            ReleaseSound(opening);
            preload.pOpening = nullptr;
            preload.bDone = true;
            continue;
        }
        preload.pProbe = PlayableOf(opening);
        uint32_t milliseconds = 0;
        if (preload.pProbe != nullptr)
            preload.pProbe->getLength(&milliseconds, FMOD_TIMEUNIT_MS);
        ReleaseSound(opening);
        preload.pOpening = nullptr;
        preload.pProbe = nullptr;
        preload.bDone = true;
        Request(preload.key,
                milliseconds > kLongestPreloadedSampleMs ? SoundRequestMode::StreamedPreload
                                                         : SoundRequestMode::Preload,
                false, preload.requestTime, preload.keepUntil, preload.frame);
    }
    std::erase_if(mSoundPreloads, [](const SoundPreloadEntry& preload) { return preload.bDone; });
}

void SoundCache::AddBankOwner(Symbol bank, Symbol location, Symbol owner)
{
    mBanks[BankKey{bank, location}].owners.insert(owner);
    mbBanksDirty = true;
}

void SoundCache::RemoveBankOwner(Symbol bank, Symbol location, Symbol owner)
{
    mbBanksDirty = true;
    if (bank == Symbol())
    {
        for (auto& [key, entry] : mBanks)
            entry.owners.erase(owner);
        return;
    }
    for (auto& [key, entry] : mBanks)
    {
        if (key.name != bank || (location != Symbol() && key.location != location))
            continue;
        entry.owners.erase(owner);
        return;
    }
}

bool SoundCache::TakeBanksChanged()
{
    const bool changed = mbBanksChanged;
    mbBanksChanged = false;
    return changed;
}

FMOD::Studio::Bank* SoundCache::GetBank(Symbol bank, Symbol location) const
{
    auto it = mBanks.find(BankKey{bank, location});
    return it == mBanks.end() ? nullptr : it->second.pBank;
}

void SoundCache::UnloadBank(BankEntry& bank)
{
    if (bank.pBank != nullptr && bank.pBank->isValid())
        bank.pBank->unload();
    bank.pBank = nullptr;
}

void SoundCache::BankLoadStep()
{
    if (!mbBanksDirty)
        return;
    mbBanksDirty = false;
    const size_t before = mBanks.size();
    for (auto it = mBanks.begin(); it != mBanks.end();)
    {
        if (!it->second.owners.empty())
        {
            ++it;
            continue;
        }
        UnloadBank(it->second);
        it = mBanks.erase(it);
    }
    if (mBanks.size() != before)
        mbBanksChanged = true;
    ReloadBanks();
}

void SoundCache::ReloadBanks()
{
    if (mpStudio == nullptr)
        return;
    for (auto& [key, entry] : mBanks)
    {
        if (entry.pBank != nullptr && entry.pBank->isValid())
            continue;
        const CacheFileName file = FileNameOf(key.name, key.location);
        FMOD::Studio::Bank* bank = nullptr;
        if (mpStudio->loadBankFile(file.text, 0, &bank) == FMOD_OK && bank != nullptr)
        {
            entry.pBank = bank;
            mbBanksChanged = true;
        }
    }
}

void SoundCache::UnloadAllBanks()
{
    for (auto& [key, entry] : mBanks)
        UnloadBank(entry);
}

void SoundCache::FlushMovedSounds()
{
    for (auto& [key, entry] : mEntries)
    {
        if (entry.GetState() == SoundEntryState::Released)
            continue;
        const Ptr<ResourceConcreteLocation> holder = ResourceFindLocation(key.name);
        if (!holder || holder->mName != key.location)
            Unload(entry);
    }
}

void SoundCache::ReleaseAllForShutdown()
{
    mReleasing.clear();
    FMOD::ChannelGroup* master = nullptr;
    if (mpLowLevel != nullptr && mpLowLevel->getMasterChannelGroup(&master) != FMOD_OK)
        master = nullptr;
    for (auto& [key, entry] : mEntries)
    {
        FMOD::Sound* sound = entry.pSound.load();
        FMOD::Sound* playable = entry.pPlayable.load();
        // Nothing may go on playing a sound that is about to be released.
        StopChannelsPlayingSound(master, sound);
        if (playable != sound)
            StopChannelsPlayingSound(master, playable);
        if (sound != nullptr && !IsIdle(sound))
        {
            // Bounded: a sound FMOD never finishes with must not hold the shutdown forever.
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::duration<double>(kShutdownBusyWaitSeconds);
            while (!IsIdle(sound) && std::chrono::steady_clock::now() < deadline)
            {
                if (mpStudio != nullptr)
                    mpStudio->update();
            }
            if (!IsIdle(sound))
                EngineLog(LogLevel::Ordinary, "Sound",
                          "Sound cache: gave up waiting %.0f s for a busy sound; released anyway\n",
                          kShutdownBusyWaitSeconds);
        }
        ReleaseSound(sound);
        entry.pSound.store(nullptr);
        entry.pPlayable.store(nullptr);
        entry.SetState(SoundEntryState::Released);
    }
    mEntries.clear();
}

void SoundCache::Shutdown()
{
    mReleasing.clear();
    for (auto& [key, entry] : mEntries)
    {
        ReleaseSound(entry.pSound.load());
        entry.pSound.store(nullptr);
        entry.pPlayable.store(nullptr);
    }
    mEntries.clear();
    UnloadAllBanks();
    mBanks.clear();
    mKeepAlive.clear();
    for (SoundPreloadEntry& preload : mSoundPreloads)
        ReleaseSound(preload.pOpening);
    mSoundPreloads.clear();
    mEventPreloads.clear();
}

} // namespace AudioThread
} // namespace SoundSystemInternal
