#include "sound/AudioSoundCacheHandlers.h"

#include "fmod/FmodSound.h"
#include "sound/AudioThreadState.h"
#include "sound/MessageRoundTrip.h"

#include <cstring>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
template <class T>
T ReadCacheField(const uint8_t* payload, size_t offset)
{
    T value;
    std::memcpy(&value, payload + offset, sizeof(T));
    return value;
}

State& CacheStateOf(void* owner)
{
    return *static_cast<State*>(owner);
}

SoundKey ReadSoundKey(const uint8_t* payload, size_t offset)
{
    return SoundKey{Symbol(ReadCacheField<uint64_t>(payload, offset)),
                    Symbol(ReadCacheField<uint64_t>(payload, offset + 8))};
}

// The length in seconds, or false while the sound is still opening.
bool TryMeasureLength(SoundCache& cache, const SoundKey& key, float& seconds)
{
    seconds = 0.0f;
    if (cache.IsFailed(key))
        return true;
    FMOD::Sound* sound = cache.GetSound(key, false);
    if (sound == nullptr)
        return false;
    FMOD_OPENSTATE openState = FMOD_OPENSTATE_READY;
    sound->getOpenState(&openState, nullptr, nullptr, nullptr);
    if (openState == FMOD_OPENSTATE_ERROR)
        return true;
    uint32_t milliseconds = 0;
    FMOD_RESULT result = sound->getLength(&milliseconds, FMOD_TIMEUNIT_MS);
    while (result == FMOD_ERR_NOTREADY)
        result = sound->getLength(&milliseconds, FMOD_TIMEUNIT_MS);
    if (result == FMOD_OK)
        seconds = static_cast<float>(milliseconds) / 1000.0f;
    return true;
}

void AnswerLengthQuery(State& state, const SoundLengthQuery& query, float seconds)
{
    if (query.pReplySlot != nullptr)
    {
        uint8_t slotPayload[sizeof(void*)];
        std::memcpy(slotPayload, &query.pReplySlot, sizeof(void*));
        WriteReply(slotPayload, seconds);
        return;
    }
    if (state.mpReplyQueue == nullptr)
        return;
    uint8_t reply[16] = {};
    const uint64_t name = query.key.name.GetCRC();
    std::memcpy(reply, &name, 8);
    std::memcpy(reply + 8, &seconds, 4);
    state.mpReplyQueue->GetWriteBuffer()->Post(Symbol("AsyncSoundDataLengthResult"), reply, sizeof(reply));
}

void StartLengthQuery(State& state, const SoundLengthQuery& query, bool stream)
{
    float seconds = 0.0f;
    if (TryMeasureLength(state.mSoundCache, query.key, seconds))
    {
        AnswerLengthQuery(state, query, seconds);
        return;
    }
    state.mSoundCache.Request(query.key, stream ? SoundRequestMode::StreamedUse : SoundRequestMode::Use, false, 0.0f,
                              -1.0f, -1);
    state.mLengthQueries.push_back(query);
}

void OnQueueSoundEventDataForPreload(void* owner, const uint8_t* payload)
{
    CacheStateOf(owner).mSoundCache.QueueEventPreload(
        Symbol(ReadCacheField<uint64_t>(payload, 0)), ReadCacheField<float>(payload, 8),
        ReadCacheField<float>(payload, 12), ReadCacheField<int32_t>(payload, 16));
}

void OnQueueSoundDataForPreload(void* owner, const uint8_t* payload)
{
    CacheStateOf(owner).mSoundCache.QueueSoundPreload(ReadSoundKey(payload, 0), ReadCacheField<float>(payload, 16),
                                                      ReadCacheField<float>(payload, 20),
                                                      ReadCacheField<int32_t>(payload, 24));
}

void OnUnloadSoundData(void* owner, const uint8_t* payload)
{
    CacheStateOf(owner).mSoundCache.Release(ReadSoundKey(payload, 0), false);
}

void OnLoadEventBank(void* owner, const uint8_t* payload)
{
    CacheStateOf(owner).mSoundCache.AddBankOwner(Symbol(ReadCacheField<uint64_t>(payload, 0)),
                                                 Symbol(ReadCacheField<uint64_t>(payload, 8)),
                                                 Symbol(ReadCacheField<uint64_t>(payload, 16)));
}

void OnUnloadEventBank(void* owner, const uint8_t* payload)
{
    CacheStateOf(owner).mSoundCache.RemoveBankOwner(Symbol(ReadCacheField<uint64_t>(payload, 0)),
                                                    Symbol(ReadCacheField<uint64_t>(payload, 8)),
                                                    Symbol(ReadCacheField<uint64_t>(payload, 16)));
}

void OnLoadDialogSoundBank(void* owner, const uint8_t* payload)
{
    CacheStateOf(owner).mSoundCache.AddBankOwner(Symbol(ReadCacheField<uint64_t>(payload, 0)),
                                                 Symbol(ReadCacheField<uint64_t>(payload, 8)),
                                                 Symbol(kDialogBankOwner));
}

void OnUnloadDialogSoundBank(void* owner, const uint8_t* payload)
{
    CacheStateOf(owner).mSoundCache.RemoveBankOwner(Symbol(ReadCacheField<uint64_t>(payload, 0)),
                                                    Symbol(ReadCacheField<uint64_t>(payload, 8)),
                                                    Symbol(kDialogBankOwner));
}

void OnQueryAsyncSoundDataLength(void* owner, const uint8_t* payload)
{
    StartLengthQuery(CacheStateOf(owner), SoundLengthQuery{ReadSoundKey(payload, 0), nullptr}, payload[16] != 0);
}

void OnSoundLength(void* owner, const uint8_t* payload)
{
    std::atomic<void*>* slot = nullptr;
    std::memcpy(&slot, payload, sizeof(slot));
    StartLengthQuery(CacheStateOf(owner), SoundLengthQuery{ReadSoundKey(payload, 8), slot}, payload[24] != 0);
}

// The sender's done flag is written only once both preload queues are empty; it asks again
// otherwise.
void OnWaitForPreloads(void* owner, const uint8_t* payload)
{
    std::atomic<bool>* done = nullptr;
    std::memcpy(&done, payload, sizeof(done));
    if (done != nullptr && CacheStateOf(owner).mSoundCache.ArePreloadsDone())
        done->store(true, std::memory_order_release);
}

void OnPreloadEventFolders(void*, const uint8_t* payload)
{
    delete ReadCacheField<EventFolderList*>(payload, 0);
    delete ReadCacheField<EventFolderList*>(payload, 8);
}

constexpr MessageHandlerRow kCacheCommandRows[] = {
    {"QueueSoundEventDataForPreload", &OnQueueSoundEventDataForPreload},
    {"QueueSoundDataForPreload", &OnQueueSoundDataForPreload},
    {"UnloadSoundData", &OnUnloadSoundData},
    {"LoadEventBank", &OnLoadEventBank},
    {"UnloadEventBank", &OnUnloadEventBank},
    {"LoadDialogSoundBank", &OnLoadDialogSoundBank},
    {"UnloadDialogSoundBank", &OnUnloadDialogSoundBank},
    {"QueryAsyncSoundDataLength", &OnQueryAsyncSoundDataLength},
    {"PreloadEventFolders", &OnPreloadEventFolders},
};

constexpr MessageHandlerRow kCacheImmediateRows[] = {
    {"QueueSoundEventDataForPreload", &OnQueueSoundEventDataForPreload},
    {"QueueSoundDataForPreload", &OnQueueSoundDataForPreload},
    {"WaitForPreloads", &OnWaitForPreloads},
    {"LoadEventBank", &OnLoadEventBank},
    {"UnloadEventBank", &OnUnloadEventBank},
    {"LoadDialogSoundBank", &OnLoadDialogSoundBank},
    {"UnloadDialogSoundBank", &OnUnloadDialogSoundBank},
    {"SoundLength", &OnSoundLength},
};
} // namespace

void RegisterSoundCacheHandlers(State& state)
{
    state.mCommandHandlers.Register(&state, kCacheCommandRows);
    state.mImmediateHandlers.Register(&state, kCacheImmediateRows);
}

void RetryLengthQueries(State& state)
{
    std::erase_if(state.mLengthQueries, [&state](const SoundLengthQuery& query) {
        float seconds = 0.0f;
        if (!TryMeasureLength(state.mSoundCache, query.key, seconds))
        {
            // Still opening: wait. An open that ran out of memory, or whose entry went, answers 0.
            if (state.mSoundCache.FindEntry(query.key) != nullptr && !state.mSoundCache.IsUnloaded(query.key))
                return false;
        }
        AnswerLengthQuery(state, query, seconds);
        state.mSoundCache.Release(query.key, true);
        return true;
    });
}

void AbandonLengthQueries(State& state)
{
    for (const SoundLengthQuery& query : state.mLengthQueries)
        AnswerLengthQuery(state, query, 0.0f);
    state.mLengthQueries.clear();
}

} // namespace AudioThread
} // namespace SoundSystemInternal
