#pragma once

// Channels of the FMOD stand-in: a sound playing through a channel group. System::playSound starts
// one; it is heard only as the master mix is rendered (fmod/FmodMixer.h), which is also what moves
// its position. A channel that plays to its end or is stopped is gone: its handle then answers
// FMOD_ERR_INVALID_HANDLE, as a stolen or finished channel does.

#include "fmod/FmodSoundTypes.h"
#include "fmod/FmodTypes.h"

namespace FMOD
{
class Channel;
class ChannelGroup;
class DSP;
} // namespace FMOD

// What a channel's callback hears: the channel reached its end, or its position passed a sync point
// of its sound (commandData1 is the point's index).
using FMOD_CHANNELCONTROL_CALLBACK_TYPE = int32_t;
inline constexpr FMOD_CHANNELCONTROL_CALLBACK_TYPE FMOD_CHANNELCONTROL_CALLBACK_END = 0;
inline constexpr FMOD_CHANNELCONTROL_CALLBACK_TYPE FMOD_CHANNELCONTROL_CALLBACK_SYNCPOINT = 2;
inline constexpr int32_t FMOD_CHANNELCONTROL_CHANNEL = 0;
using FMOD_CHANNELCONTROL_CALLBACK = FMOD_RESULT (*)(FMOD::Channel* channel, int32_t controlType,
                                                     FMOD_CHANNELCONTROL_CALLBACK_TYPE callbackType, void* commandData1,
                                                     void* commandData2);

namespace FMOD
{

class Channel
{
public:
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    // Multiplies the playback rate (1 is the sound's own speed).
    FMOD_RESULT setPitch(float pitch);
    FMOD_RESULT getPitch(float* pitch);
    // The rate the sound's frames are played at, in Hz; it starts at the sound's own rate.
    FMOD_RESULT setFrequency(float frequency);
    FMOD_RESULT getFrequency(float* frequency);
    // -1 left, 0 centre, 1 right.
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity);
    FMOD_RESULT set3DMinMaxDistance(float minDistance, float maxDistance);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    // -1 loops for ever, 0 plays once, n repeats the loop n more times (with FMOD_LOOP_NORMAL).
    FMOD_RESULT setLoopCount(int32_t count);
    FMOD_RESULT getLoopCount(int32_t* count);
    // The loop's first and last frame (inclusive), in PCM frames or milliseconds.
    FMOD_RESULT setLoopPoints(uint32_t start, FMOD_TIMEUNIT startUnit, uint32_t end, FMOD_TIMEUNIT endUnit);
    FMOD_RESULT setPosition(uint32_t position, FMOD_TIMEUNIT unit);
    FMOD_RESULT getPosition(uint32_t* position, FMOD_TIMEUNIT unit);
    // A stale channel answers FMOD_ERR_INVALID_HANDLE and false.
    FMOD_RESULT isPlaying(bool* playing);
    // Its volume times its group chain's (ChannelGroup::getAudibility); 0 when it is muted or paused.
    FMOD_RESULT getAudibility(float* audibility);
    // Ends the channel at once; its end callback is heard.
    FMOD_RESULT stop();
    FMOD_RESULT setChannelGroup(ChannelGroup* group);
    FMOD_RESULT getChannelGroup(ChannelGroup** group);
    // Heard on the thread that renders the mix, outside the stand-in's lock.
    FMOD_RESULT setCallback(FMOD_CHANNELCONTROL_CALLBACK callback);
    FMOD_RESULT addDSP(int32_t index, DSP* dsp);
    FMOD_RESULT removeDSP(DSP* dsp);
    FMOD_RESULT setUserData(void* userData);
    FMOD_RESULT getUserData(void** userData);
    FMOD_RESULT getCurrentSound(Sound** sound);

    // Distances and reverb send (FmodChannelMixSettings.cpp).
    FMOD_RESULT get3DMinMaxDistance(float* minDistance, float* maxDistance);
    // The send level (linear) to reverb instance 0..3; recorded, not heard.
    FMOD_RESULT setReverbProperties(int32_t instance, float wet);
    FMOD_RESULT getReverbProperties(int32_t instance, float* wet);
    Channel() = delete;
};

} // namespace FMOD
