#include "sound/AudioAmbienceChannelHandlers.h"

#include "sound/AudioAmbienceChannel.h"
#include "sound/AudioChannelMap.h"
#include "sound/AudioThreadState.h"
#include "sound/MessageHandlerTable.h"

#include <cstring>

namespace SoundSystemInternal
{
namespace AudioThread
{

namespace
{
template <class T>
T ReadAmbienceField(const uint8_t* payload, size_t offset)
{
    T value;
    std::memcpy(&value, payload + offset, sizeof(T));
    return value;
}

void OnPlayAmbience(void* owner, const uint8_t* payload)
{
    State& state = *static_cast<State*>(owner);
    // The sender's reference is ours from here on.
    Ptr<AmbienceDefinitionCopy> definition(ReadAmbienceField<AmbienceDefinitionCopy*>(payload, 128));
    if (definition)
        PtrModifyRefCount(definition.Get(), -1);
    ChannelParameters parameters;
    std::memcpy(static_cast<void*>(&parameters), payload + 8, kChannelParametersSize);
    parameters.id = ReadAmbienceField<int32_t>(payload, 0);
    const Symbol key(ReadAmbienceField<uint64_t>(payload, 136));
    RegisterChannel(state, Ptr<Channel>(new AmbienceChannel(state, NextChannelId(state), parameters, definition, key)));
}

constexpr MessageHandlerRow kAmbienceChannelCommandRows[] = {
    {"PlayAmbience", &OnPlayAmbience},
};
} // namespace

void RegisterAmbienceChannelHandlers(State& state)
{
    state.mCommandHandlers.Register(&state, kAmbienceChannelCommandRows);
}

} // namespace AudioThread
} // namespace SoundSystemInternal
