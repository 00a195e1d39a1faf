#include "sound/AudioEventChannelHandlers.h"

#include "sound/AudioChannelMap.h"
#include "sound/AudioEventChannel.h"
#include "sound/AudioEventDialogChannel.h"
#include "sound/AudioEventSnapshotChannel.h"
#include "sound/AudioThreadState.h"
#include "sound/MessageHandlerTable.h"

#include <cstring>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
enum EventChannelRequestKind : int32_t
{
    eEventChannelRequest_Event = 0,
    eEventChannelRequest_Snapshot = 1,
    eEventChannelRequest_Dialog = 2,
};

template <class T>
T ReadEventField(const uint8_t* payload, size_t offset)
{
    T value;
    std::memcpy(&value, payload + offset, sizeof(T));
    return value;
}

void OnPlaySoundEventData(void* owner, const uint8_t* payload)
{
    State& state = *static_cast<State*>(owner);
    ChannelParameters parameters;
    std::memcpy(static_cast<void*>(&parameters), payload + 16, kChannelParametersSize);
    parameters.id = ReadEventField<int32_t>(payload, 0);
    const Symbol key(ReadEventField<uint64_t>(payload, 8));
    Ptr<Channel> channel;
    switch (ReadEventField<int32_t>(payload, 136))
    {
    case eEventChannelRequest_Event:
        channel = Ptr<Channel>(new EventChannel(state, NextChannelId(state), parameters, key));
        break;
    case eEventChannelRequest_Snapshot:
        channel = Ptr<Channel>(new EventSnapshotChannel(state, NextChannelId(state), parameters, key));
        break;
    case eEventChannelRequest_Dialog:
    {
        DialogLineRequest request;
        request.sound =
            SoundKey{Symbol(ReadEventField<uint64_t>(payload, 144)), Symbol(ReadEventField<uint64_t>(payload, 152))};
        request.waveMapOwner = Symbol(ReadEventField<uint64_t>(payload, 160));
        request.wave = Symbol(ReadEventField<uint64_t>(payload, 168));
        request.lengthSeconds = ReadEventField<float>(payload, 176);
        channel = Ptr<Channel>(new EventDialogChannel(state, NextChannelId(state), parameters, key, request));
        break;
    }
    default: return;
    }
    RegisterChannel(state, channel);
}

constexpr MessageHandlerRow kEventChannelCommandRows[] = {
    {"PlaySoundEventData", &OnPlaySoundEventData},
};
} // namespace

void RegisterEventChannelHandlers(State& state)
{
    state.mCommandHandlers.Register(&state, kEventChannelCommandRows);
}

} // namespace AudioThread
} // namespace SoundSystemInternal
