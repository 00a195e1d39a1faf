// The audio thread's replies about channels and sound lengths, handled on the main thread at the
// start of the sound frame.

#include "address/ResourceAddress.h"
#include "resources/Handle.h"
#include "sound/SoundData.h"
#include "sound/SoundSystemImplementation.h"

#include <cstring>

// "ChannelStopped" {int32 id, uint8 event missing}: the channel's record goes (its playback with its
// last holder).
void OnReplyChannelStopped(void* owner, const uint8_t* payload)
{
    auto* impl = static_cast<SoundSystem::Implementation*>(owner);
    int32_t id = -1;
    std::memcpy(&id, payload, sizeof(id));
    impl->mChannels.erase(id);
}

// "ChannelPlayed" {int32 id, uint8 started}: only music channels ask for it, and the music system
// is what answers it; until then there is nothing to change.
void OnReplyChannelPlayed(void*, const uint8_t*) {}

// "AsyncSoundDataLengthResult" {Symbol sound, float seconds}: the sound keeps its length when it is
// loaded or loads at once, and the next frame corrects the controllers that started with a
// provisional one.
void OnReplyAsyncSoundDataLengthResult(void* owner, const uint8_t* payload)
{
    auto* impl = static_cast<SoundSystem::Implementation*>(owner);
    uint64_t name = 0;
    float length = 0.0f;
    std::memcpy(&name, payload, sizeof(name));
    std::memcpy(&length, payload + 8, sizeof(length));
    const Handle<SoundData> sound{ResourceAddress(Symbol(name))};
    SoundData* data = sound.GetObject();
    if (data == nullptr)
        return;
    data->mLength = length;
    impl->mbSoundLengthsArrived = true;
}
