#include "fmod/FmodChannel.h"

#include "fmod/FmodChannelState.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodLowLevelState.h"

#include <algorithm>

using fmodstandin::ChannelState;
using fmodstandin::DspState;

namespace
{
using ChannelLock = std::lock_guard<std::recursive_mutex>;

// Runs `change` on the channel's record under the lock; FMOD_ERR_INVALID_HANDLE for a stale one.
template <class Change>
FMOD_RESULT WithChannel(const void* handle, Change change)
{
    ChannelLock lock(fmodstandin::ObjectLock());
    ChannelState* channel = fmodstandin::FindHeld<ChannelState>(handle);
    if (channel == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    return change(*channel);
}

template <class Field>
FMOD_RESULT ReadChannelField(const void* handle, Field* out, Field ChannelState::*field)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithChannel(handle, [&](ChannelState& channel) {
        *out = channel.*field;
        return FMOD_OK;
    });
}

template <class Field>
FMOD_RESULT WriteChannelField(const void* handle, Field ChannelState::*field, Field value)
{
    return WithChannel(handle, [&](ChannelState& channel) {
        channel.*field = value;
        return FMOD_OK;
    });
}

uint32_t ToFrames(const ChannelState& channel, uint32_t value, FMOD_TIMEUNIT unit)
{
    if (unit == FMOD_TIMEUNIT_MS)
        return static_cast<uint32_t>(static_cast<uint64_t>(value) * static_cast<uint64_t>(channel.sampleRate) / 1000u);
    return value;
}

bool KnownUnit(FMOD_TIMEUNIT unit)
{
    return unit == FMOD_TIMEUNIT_MS || unit == FMOD_TIMEUNIT_PCM;
}
} // namespace

namespace FMOD
{

FMOD_RESULT Channel::setVolume(float volume)
{
    return WriteChannelField(this, &ChannelState::volume, volume);
}

FMOD_RESULT Channel::getVolume(float* volume)
{
    return ReadChannelField(this, volume, &ChannelState::volume);
}

FMOD_RESULT Channel::setPitch(float pitch)
{
    if (!(pitch >= 0.0f))
        return FMOD_ERR_INVALID_PARAM;
    return WriteChannelField(this, &ChannelState::pitch, pitch);
}

FMOD_RESULT Channel::getPitch(float* pitch)
{
    return ReadChannelField(this, pitch, &ChannelState::pitch);
}

FMOD_RESULT Channel::setFrequency(float frequency)
{
    if (!(frequency >= 0.0f))
        return FMOD_ERR_INVALID_PARAM;
    return WriteChannelField(this, &ChannelState::frequency, frequency);
}

FMOD_RESULT Channel::getFrequency(float* frequency)
{
    return ReadChannelField(this, frequency, &ChannelState::frequency);
}

FMOD_RESULT Channel::setPan(float pan)
{
    return WriteChannelField(this, &ChannelState::pan, std::clamp(pan, -1.0f, 1.0f));
}

FMOD_RESULT Channel::setMode(FMOD_MODE mode)
{
    return WithChannel(this, [&](ChannelState& channel) {
        channel.mode = fmodstandin::MergeChannelMode(channel.mode, mode);
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::getMode(FMOD_MODE* mode)
{
    return ReadChannelField(this, mode, &ChannelState::mode);
}

FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR*)
{
    return WithChannel(this, [&](ChannelState& channel) {
        if (position != nullptr)
            channel.position3D = *position;
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    if (!(minDistance > 0.0f) || !(maxDistance >= minDistance))
        return FMOD_ERR_INVALID_PARAM;
    return WithChannel(this, [&](ChannelState& channel) {
        channel.minDistance = minDistance;
        channel.maxDistance = maxDistance;
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::setPaused(bool paused)
{
    return WriteChannelField(this, &ChannelState::paused, paused);
}

FMOD_RESULT Channel::getPaused(bool* paused)
{
    return ReadChannelField(this, paused, &ChannelState::paused);
}

FMOD_RESULT Channel::setMute(bool mute)
{
    return WriteChannelField(this, &ChannelState::mute, mute);
}

FMOD_RESULT Channel::getMute(bool* mute)
{
    return ReadChannelField(this, mute, &ChannelState::mute);
}

FMOD_RESULT Channel::setLoopCount(int32_t count)
{
    if (count < -1)
        return FMOD_ERR_INVALID_PARAM;
    return WriteChannelField(this, &ChannelState::loopCount, count);
}

FMOD_RESULT Channel::getLoopCount(int32_t* count)
{
    return ReadChannelField(this, count, &ChannelState::loopCount);
}

FMOD_RESULT Channel::setLoopPoints(uint32_t start, FMOD_TIMEUNIT startUnit, uint32_t end, FMOD_TIMEUNIT endUnit)
{
    if (!KnownUnit(startUnit) || !KnownUnit(endUnit))
        return FMOD_ERR_INVALID_PARAM;
    return WithChannel(this, [&](ChannelState& channel) {
        const uint32_t first = ToFrames(channel, start, startUnit);
        const uint32_t last = ToFrames(channel, end, endUnit);
        if (first > last || last >= channel.frames)
            return FMOD_ERR_INVALID_PARAM;
        channel.loopStart = first;
        channel.loopEnd = last;
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::setPosition(uint32_t position, FMOD_TIMEUNIT unit)
{
    if (!KnownUnit(unit))
        return FMOD_ERR_INVALID_PARAM;
    return WithChannel(this, [&](ChannelState& channel) {
        const uint32_t frame = ToFrames(channel, position, unit);
        if (frame >= channel.frames)
            return FMOD_ERR_INVALID_PARAM;
        channel.position = frame;
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::getPosition(uint32_t* position, FMOD_TIMEUNIT unit)
{
    if (position == nullptr || !KnownUnit(unit))
        return FMOD_ERR_INVALID_PARAM;
    return WithChannel(this, [&](ChannelState& channel) {
        const auto frame = static_cast<uint64_t>(channel.position);
        *position = unit == FMOD_TIMEUNIT_PCM || channel.sampleRate <= 0
                        ? static_cast<uint32_t>(frame)
                        : static_cast<uint32_t>(frame * 1000u / static_cast<uint64_t>(channel.sampleRate));
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::isPlaying(bool* playing)
{
    if (playing == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *playing = false;
    return WithChannel(this, [&](ChannelState&) {
        *playing = true;
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::getAudibility(float* audibility)
{
    if (audibility == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithChannel(this, [&](ChannelState& channel) {
        float chain = 0.0f;
        auto* group = static_cast<ChannelGroup*>(channel.group);
        if (group == nullptr || group->getAudibility(&chain) != FMOD_OK)
            chain = 0.0f;
        *audibility = channel.mute || channel.paused ? 0.0f : channel.volume * chain;
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::stop()
{
    FMOD_CHANNELCONTROL_CALLBACK callback = nullptr;
    {
        ChannelLock lock(fmodstandin::ObjectLock());
        ChannelState* channel = fmodstandin::FindHeld<ChannelState>(this);
        if (channel == nullptr)
            return FMOD_ERR_INVALID_HANDLE;
        if (auto* system = fmodstandin::FindHeld<fmodstandin::LowLevelSystemState>(channel->system))
            fmodstandin::DetachChannel(*system, this);
        callback = channel->callback;
    }
    // Heard outside the lock, before the handle goes, so the callback may still read the channel.
    if (callback != nullptr)
        callback(this, FMOD_CHANNELCONTROL_CHANNEL, FMOD_CHANNELCONTROL_CALLBACK_END, nullptr, nullptr);
    ChannelLock lock(fmodstandin::ObjectLock());
    fmodstandin::RemoveObject(this);
    return FMOD_OK;
}

FMOD_RESULT Channel::setChannelGroup(ChannelGroup* group)
{
    return WithChannel(this, [&](ChannelState& channel) {
        auto* system = fmodstandin::FindHeld<fmodstandin::LowLevelSystemState>(channel.system);
        void* target = group != nullptr ? static_cast<void*>(group) : (system != nullptr ? system->master : nullptr);
        if (fmodstandin::FindHeld<fmodstandin::ChannelGroupState>(target) == nullptr)
            return FMOD_ERR_INVALID_HANDLE;
        channel.group = target;
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::getChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithChannel(this, [&](ChannelState& channel) {
        *group = static_cast<ChannelGroup*>(channel.group);
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::setCallback(FMOD_CHANNELCONTROL_CALLBACK callback)
{
    return WriteChannelField(this, &ChannelState::callback, callback);
}

FMOD_RESULT Channel::addDSP(int32_t index, DSP* dspHandle)
{
    return WithChannel(this, [&](ChannelState& channel) {
        DspState* dsp = fmodstandin::FindHeld<DspState>(dspHandle);
        if (dsp == nullptr)
            return FMOD_ERR_INVALID_HANDLE;
        fmodstandin::DetachDspFromOwner(*dsp, dspHandle);
        const size_t at =
            index < 0 ? channel.dsps.size() : std::min<size_t>(static_cast<size_t>(index), channel.dsps.size());
        channel.dsps.insert(channel.dsps.begin() + static_cast<std::ptrdiff_t>(at), dspHandle);
        dsp->owner = this;
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::removeDSP(DSP* dspHandle)
{
    return WithChannel(this, [&](ChannelState& channel) {
        DspState* dsp = fmodstandin::FindHeld<DspState>(dspHandle);
        if (dsp == nullptr)
            return FMOD_ERR_INVALID_HANDLE;
        if (std::find(channel.dsps.begin(), channel.dsps.end(), dspHandle) == channel.dsps.end())
            return FMOD_ERR_INVALID_PARAM;
        fmodstandin::DetachDspFromOwner(*dsp, dspHandle);
        return FMOD_OK;
    });
}

FMOD_RESULT Channel::setUserData(void* userData)
{
    return WriteChannelField(this, &ChannelState::userData, userData);
}

FMOD_RESULT Channel::getUserData(void** userData)
{
    return ReadChannelField(this, userData, &ChannelState::userData);
}

FMOD_RESULT Channel::getCurrentSound(Sound** sound)
{
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithChannel(this, [&](ChannelState& channel) {
        *sound = static_cast<Sound*>(channel.sound);
        return FMOD_OK;
    });
}

} // namespace FMOD

namespace fmodstandin
{

void DetachChannel(LowLevelSystemState& system, void* channel)
{
    system.channels.erase(std::remove(system.channels.begin(), system.channels.end(), channel), system.channels.end());
}

void ReleaseSystemChannels(LowLevelSystemState& system)
{
    for (void* channel : system.channels)
        RemoveObject(channel);
    system.channels.clear();
}

} // namespace fmodstandin
