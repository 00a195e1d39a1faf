// Channel calls beside the mixer's own: the 3D distances read back, the reverb send levels (kept
// for whoever asks; the stand-in's reverb is not heard).

#include "fmod/FmodChannel.h"
#include "fmod/FmodChannelState.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodLowLevelState.h"

#include <mutex>

using fmodstandin::ChannelState;

namespace
{
constexpr int32_t kReverbInstances = 4;

template <class Use>
FMOD_RESULT WithChannelRecord(const void* handle, Use use)
{
    std::lock_guard<std::recursive_mutex> lock(fmodstandin::ObjectLock());
    ChannelState* channel = fmodstandin::FindHeld<ChannelState>(handle);
    if (channel == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    return use(*channel);
}
} // namespace

namespace FMOD
{

FMOD_RESULT Channel::get3DMinMaxDistance(float* minDistance, float* maxDistance)
{
    return WithChannelRecord(this, [&](ChannelState& channel) {
        if (minDistance != nullptr)
            *minDistance = channel.minDistance;
        if (maxDistance != nullptr)
            *maxDistance = channel.maxDistance;
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::setReverbProperties(int32_t instance, float wet)
{
    if (instance < 0 || instance >= kReverbInstances)
        return FMOD_ERR_INVALID_PARAM;
    return WithChannelRecord(this, [&](ChannelState& channel) {
        channel.reverbWet[instance] = wet;
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::getReverbProperties(int32_t instance, float* wet)
{
    if (instance < 0 || instance >= kReverbInstances || wet == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithChannelRecord(this, [&](ChannelState& channel) {
        *wet = channel.reverbWet[instance];
        return FMOD_OK;
    });
}

} // namespace FMOD
