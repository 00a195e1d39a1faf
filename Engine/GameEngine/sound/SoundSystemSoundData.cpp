// The sound system's operations on sound data: length queries (waited for, or answered later by a
// reply), giving a sound back to the audio thread's cache, and the reply that stores a length.

#include "sound/SoundDataLengths.h"

#include "resources/Handle.h"
#include "sound/MessageRoundTrip.h"
#include "sound/SoundData.h"
#include "sound/SoundSystemImplementation.h"

#include <cstring>

namespace
{
// Payload of "UnloadSoundData": the sound key.
constexpr uint64_t kSoundKeyPayloadSize = 16;

SoundSystem::Implementation* RunningSoundDataSystem(SoundSystem* system)
{
    if (system == nullptr || system->GetImplementation() == nullptr || system->GetImplementation()->mbDisabled)
        return nullptr;
    return system->GetImplementation();
}

void EncodeSoundKey(uint8_t* payload, Symbol sound, Symbol location)
{
    const uint64_t key[2] = {sound.GetCRC(), location.GetCRC()};
    std::memcpy(payload, key, sizeof(key));
}

constexpr MessageHandlerRow kSoundDataReplyRows[] = {
    {"AsyncSoundDataLengthResult", &OnReplyAsyncSoundDataLengthResult},
};
} // namespace

void EncodeSoundLengthQuery(uint8_t (&payload)[kSoundLengthQueryPayloadSize], Symbol sound, Symbol location,
                            bool stream)
{
    std::memset(payload, 0, sizeof(payload));
    EncodeSoundKey(payload, sound, location);
    const int32_t flag = stream ? 1 : 0;
    std::memcpy(payload + 16, &flag, sizeof(flag));
}

float SoundSystem::QuerySoundLength(SoundSystem* system, Symbol sound, Symbol location, bool stream)
{
    Implementation* impl = RunningSoundDataSystem(system);
    if (impl == nullptr)
        return 0.0f;
    uint8_t fields[kSoundLengthQueryPayloadSize];
    EncodeSoundLengthQuery(fields, sound, location, stream);
    return RoundTrip<float>(*impl->mpImmediateQueue, impl->mpWakeEvent, Symbol("SoundLength"), fields, sizeof(fields),
                            0.0f);
}

void SoundSystem::UnloadSoundData(SoundSystem* system, Symbol sound, Symbol location)
{
    Implementation* impl = RunningSoundDataSystem(system);
    if (impl == nullptr)
        return;
    uint8_t payload[kSoundKeyPayloadSize];
    EncodeSoundKey(payload, sound, location);
    impl->mpCommandQueue->GetWriteBuffer()->Post(Symbol("UnloadSoundData"), payload, sizeof(payload));
}

SoundDataPlayLength BeginSoundDataPlayLength(SoundSystem* system, const SoundData& sound)
{
    const float cached = sound.GetCachedLength();
    if (cached > 0.0f)
        return {cached, false};
    SoundSystem::Implementation* impl = RunningSoundDataSystem(system);
    if (impl == nullptr)
        return {0.0f, false};
    uint8_t payload[kSoundLengthQueryPayloadSize];
    EncodeSoundLengthQuery(payload, sound.mName, sound.GetLocationName(), sound.GetPlaybackFlag());
    impl->mpCommandQueue->GetWriteBuffer()->Post(Symbol("QueryAsyncSoundDataLength"), payload, sizeof(payload));
    return {kProvisionalSoundDataLength, true};
}

void OnReplyAsyncSoundDataLengthResult(void* owner, const uint8_t* payload)
{
    auto* impl = static_cast<SoundSystem::Implementation*>(owner);
    uint64_t name = 0;
    float seconds = 0.0f;
    std::memcpy(&name, payload, sizeof(name));
    std::memcpy(&seconds, payload + 8, sizeof(seconds));
    const Handle<SoundData> sound = Handle<SoundData>::HandleFromName(Symbol(name));
    SoundData* data = sound.IsEmpty() ? nullptr : sound.GetObject();
    if (data == nullptr)
        return;
    data->SetCachedLength(seconds);
    impl->mbSoundLengthsArrived = true;
}

void RegisterSoundDataReplies(SoundSystem::Implementation& impl)
{
    impl.mReplyHandlers.Register(&impl, kSoundDataReplyRows);
}
