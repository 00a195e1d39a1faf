#pragma once

// The audio thread's cache of low-level sounds opened from sound data resources and of Studio banks
// by owner. It counts each sound's uses, keeps preloaded sounds alive while their requests ask,
// lets go of them when their time is up or FMOD's pool runs short, runs the preload queue a few
// entries per pass and loads or unloads banks as their owners come and go. Audio thread only; the
// open callback, which runs on FMOD's loader thread, writes only its entry's sounds and state.

#include "core/text/Symbol.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace FMOD
{
class Sound;
class System;
namespace Studio
{
class Bank;
class EventDescription;
class System;
} // namespace Studio
} // namespace FMOD

namespace SoundSystemInternal
{
namespace AudioThread
{

class State;

// A sound data resource by its name and the location that holds it; ordered by name, then location.
struct SoundKey
{
    Symbol name;
    Symbol location;
    friend bool operator<(const SoundKey& a, const SoundKey& b)
    {
        return a.name != b.name ? a.name < b.name : a.location < b.location;
    }
    friend bool operator==(const SoundKey& a, const SoundKey& b) = default;
};

enum class SoundEntryState : int32_t
{
    NotLoaded = 0, // never opened, or the open ran out of memory: the next request opens it again
    Failed = 1,
    Opening = 2,
    Ready = 3,
    Releasing = 4, // let go while FMOD was still busy with it
    Released = 5,  // erased at the next step
};

enum class SoundRequestMode : int32_t
{
    Use = 0,
    StreamedUse = 1,
    Preload = 2,
    StreamedPreload = 3,
};

inline constexpr uint32_t kCachedSampleMode = 0x0A01020A;
inline constexpr uint32_t kCachedStreamMode = 0x0A01008A;
inline constexpr uint32_t kPreloadProbeMode = 0x12080;
inline constexpr uint32_t kLongestPreloadedSampleMs = 9999;
inline constexpr int32_t kPreloadsPerStep = 10;
inline constexpr double kShutdownBusyWaitSeconds = 2.0;

struct SoundCacheEntry
{
    SoundKey key;
    uint8_t keyType = 0;
    std::atomic<FMOD::Sound*> pSound{nullptr};
    std::atomic<FMOD::Sound*> pPlayable{nullptr};
    std::atomic<int32_t> state{static_cast<int32_t>(SoundEntryState::NotLoaded)};
    int32_t useCount = 0;
    bool bWholeSound = false;
    bool bStream = false;

    SoundEntryState GetState() const { return static_cast<SoundEntryState>(state.load()); }
    void SetState(SoundEntryState s) { state.store(static_cast<int32_t>(s)); }
};

struct KeepAliveKey
{
    Symbol name;
    Symbol location;
    uint8_t keyType = 0;
    friend bool operator<(const KeepAliveKey& a, const KeepAliveKey& b)
    {
        if (a.name != b.name)
            return a.name < b.name;
        if (a.location != b.location)
            return a.location < b.location;
        return a.keyType < b.keyType;
    }
};

struct KeepAliveRecord
{
    float requestTime = 0.0f;
    float keepUntil = -1.0f;
    int32_t frame = 0;
};

struct EventPreloadEntry
{
    Symbol guidKey;
    float requestTime = 0.0f;
    float keepUntil = -1.0f;
    int32_t frame = -1;
};

struct SoundPreloadEntry
{
    FMOD::Sound* pProbe = nullptr;
    FMOD::Sound* pOpening = nullptr;
    SoundKey key;
    float requestTime = 0.0f;
    float keepUntil = -1.0f;
    int32_t frame = -1;
    bool bDone = false;
};

// What one cache step is judged against: the object cache's frame time and preload batch, and
// FMOD's allocation (read once at the start of the step).
struct SoundCacheClock
{
    float now = 0.0f;
    int32_t preloadBatch = 0;
};

class SoundCache
{
public:
    SoundCache() = default;
    ~SoundCache();
    SoundCache(const SoundCache&) = delete;
    SoundCache& operator=(const SoundCache&) = delete;

    void Attach(FMOD::System* lowLevel, FMOD::Studio::System* studio);
    // The state whose event catalogue event preloads consult.
    void SetOwner(const State* state) { mpState = state; }

    // frame -1: no keep-alive record.
    void Request(const SoundKey& key, SoundRequestMode mode, bool wholeSound, float requestTime, float keepUntil,
                 int32_t frame);
    FMOD::Sound* GetSound(const SoundKey& key, bool countUse);
    bool IsFailed(const SoundKey& key) const;
    bool IsUnloaded(const SoundKey& key) const;
    void Release(const SoundKey& key, bool unloadWhenUnused);
    void QueueSoundPreload(const SoundKey& key, float requestTime, float keepUntil, int32_t frame);
    void QueueEventPreload(Symbol guidKey, float requestTime, float keepUntil, int32_t frame);
    // True only when both preload queues are empty.
    bool ArePreloadsDone() const;

    void AddBankOwner(Symbol bank, Symbol location, Symbol owner);
    // An empty bank name removes the owner from every bank; an empty location from the first bank
    // of that name.
    void RemoveBankOwner(Symbol bank, Symbol location, Symbol owner);
    bool AreBanksDirty() const { return mbBanksDirty; }
    bool TakeBanksChanged();

    void Step(const SoundCacheClock& clock);
    void BankLoadStep();
    // After patch sets change: lets go of (or marks releasing) every sound whose name no longer
    // resolves to the location it was opened from, so that the next request opens the one now seen.
    void FlushMovedSounds();

    // Stops the channels playing each sound, waits (at most kShutdownBusyWaitSeconds, then says so on the
    // console) until FMOD is done with it, and releases every sound.
    void ReleaseAllForShutdown();
    void UnloadAllBanks();
    void ReloadBanks();
    void Shutdown();

    // What tests and the handlers read.
    const SoundCacheEntry* FindEntry(const SoundKey& key) const;
    const KeepAliveRecord* FindRecord(const SoundKey& key) const;
    size_t GetEntryCount() const { return mEntries.size(); }
    size_t GetRecordCount() const { return mKeepAlive.size(); }
    size_t GetPreloadCount() const { return mSoundPreloads.size() + mEventPreloads.size(); }
    const KeepAliveRecord* FindEventRecord(Symbol guidKey) const;
    size_t GetReleasingCount() const { return mReleasing.size(); }
    FMOD::Studio::Bank* GetBank(Symbol bank, Symbol location) const;
    size_t GetBankCount() const { return mBanks.size(); }

private:
    struct BankKey
    {
        Symbol name;
        Symbol location;
        friend bool operator<(const BankKey& a, const BankKey& b)
        {
            return a.name != b.name ? a.name < b.name : a.location < b.location;
        }
    };
    struct BankEntry
    {
        FMOD::Studio::Bank* pBank = nullptr;
        std::set<Symbol> owners;
    };

    void Unload(SoundCacheEntry& entry);
    void ReleaseRecord(const KeepAliveKey& key);
    // The Studio description of a catalogued event; null when it is not catalogued or not loaded.
    FMOD::Studio::EventDescription* FindEventDescription(Symbol guidKey) const;
    void TouchRecord(const SoundKey& key, SoundCacheEntry& entry, float requestTime, float keepUntil, int32_t frame);
    void OpenEntry(SoundCacheEntry& entry, SoundRequestMode mode);
    void StepSoundPreloads();
    void StepEventPreloads();
    // Lowers the record bounds to a record just written.
    void NoteRecord(const KeepAliveRecord& record);
    bool ReleaseWhenIdle(SoundCacheEntry& entry);
    static void UnloadBank(BankEntry& bank);

    FMOD::System* mpLowLevel = nullptr;
    FMOD::Studio::System* mpStudio = nullptr;
    bool mbSoundPreloadsDirty = false;
    std::vector<SoundPreloadEntry> mSoundPreloads;
    bool mbEventPreloadsDirty = false;
    std::vector<EventPreloadEntry> mEventPreloads;
    const State* mpState = nullptr;
    std::map<KeepAliveKey, KeepAliveRecord> mKeepAlive;
    // Lower bounds over the keep-alive records (the earliest keep-until time that is set, the lowest
    // preload batch): a step walks the records for expiry only when one may have expired. Writes
    // lower them; the walk sets them to the survivors' values.
    float mEarliestKeepUntil = std::numeric_limits<float>::infinity();
    int32_t mLowestRecordFrame = std::numeric_limits<int32_t>::max();
    std::map<SoundKey, SoundCacheEntry> mEntries;
    std::map<BankKey, BankEntry> mBanks;
    std::vector<SoundKey> mReleasing;
    bool mbBanksChanged = false;
    bool mbBanksDirty = false;
    bool mbBusy = false;
    // Some entry was released since the last step: the step erases the released ones.
    bool mbHasReleased = false;
    SoundCacheClock mLastClock;
};

} // namespace AudioThread
} // namespace SoundSystemInternal
