#include "sound/AudioStreamChannelHandlers.h"

#include "sound/AudioChannelMap.h"
#include "sound/AudioStreamChannel.h"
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
T ReadStreamField(const uint8_t* payload, size_t offset)
{
    T value;
    std::memcpy(&value, payload + offset, sizeof(T));
    return value;
}

void OnPlayStream(void* owner, const uint8_t* payload)
{
    State& state = *static_cast<State*>(owner);
    ChannelParameters parameters;
    std::memcpy(static_cast<void*>(&parameters), payload + 8, kChannelParametersSize);
    parameters.id = ReadStreamField<int32_t>(payload, 0);
    StreamRequest request;
    request.fill = ReadStreamField<StreamFillFunction>(payload, 128);
    request.release = ReadStreamField<StreamReleaseFunction>(payload, 136);
    request.fillContext = ReadStreamField<void*>(payload, 144);
    request.releaseContext = ReadStreamField<void*>(payload, 152);
    request.channelCount = ReadStreamField<int32_t>(payload, 160);
    request.frequency = ReadStreamField<int32_t>(payload, 164);
    request.decodeBufferSize = ReadStreamField<uint32_t>(payload, 168);
    request.length = ReadStreamField<uint32_t>(payload, 172);
    request.format = ReadStreamField<int32_t>(payload, 176);
    RegisterChannel(
        state, Ptr<Channel>(new StreamChannel(state, NextChannelId(state), parameters, MakeStreamRequest(request))));
}

constexpr MessageHandlerRow kStreamChannelCommandRows[] = {
    {"PlayStream", &OnPlayStream},
};
} // namespace

void RegisterStreamChannelHandlers(State& state)
{
    state.mCommandHandlers.Register(&state, kStreamChannelCommandRows);
}

} // namespace AudioThread
} // namespace SoundSystemInternal
