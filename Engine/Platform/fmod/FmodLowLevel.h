#pragma once

// The low-level half of the FMOD stand-in: the system, its channel-group tree and DSP effects. Every
// object is a handle: a released object's handle stays invalid (FMOD_ERR_INVALID_HANDLE) and is never
// reused. Groups keep volume, mute and pause and a list of DSPs whose float parameters are kept;
// the system records its reverb and whether the mixer is suspended. The master group is what the
// output device plays, rendered by fmod/FmodMixer.h from the channels of fmod/FmodChannel.h.

#include "fmod/FmodChannel.h"
#include "fmod/FmodSound.h"
#include "fmod/FmodTypes.h"

namespace FMOD
{

class ChannelGroup;
class DSP;

class ChannelControl
{
public:
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    // Inserts the DSP at index (0 is the head of the chain); a DSP belongs to one group at a time.
    FMOD_RESULT addDSP(int32_t index, DSP* dsp);
    FMOD_RESULT getNumDSPs(int32_t* count);
    FMOD_RESULT getDSP(int32_t index, DSP** dsp);

    ChannelControl() = delete;
};

class ChannelGroup : public ChannelControl
{
public:
    // Moves the group under this one (out of its former parent).
    FMOD_RESULT addGroup(ChannelGroup* group, bool propagateDspClock, void* connection = nullptr);
    FMOD_RESULT getNumGroups(int32_t* count);
    FMOD_RESULT getGroup(int32_t index, ChannelGroup** group);
    // The channels playing in this group itself (not in its sub-groups), in the order they started.
    FMOD_RESULT getNumChannels(int32_t* count);
    FMOD_RESULT getChannel(int32_t index, Channel** channel);
    FMOD_RESULT getParentGroup(ChannelGroup** group);
    FMOD_RESULT getName(char* name, int32_t length);
    // Releases the group; its children move to the master group, as with FMOD.
    FMOD_RESULT release();
    // The product of the volumes up to the master and whether any of them is muted or paused.
    FMOD_RESULT getAudibility(float* audibility);
};

class DSP
{
public:
    FMOD_RESULT setParameterFloat(int32_t index, float value);
    FMOD_RESULT getParameterFloat(int32_t index, float* value, char* valueText, int32_t valueTextLength);
    FMOD_RESULT getType(int32_t* type);
    FMOD_RESULT release();
    // Integer parameters, kept beside the float ones (FmodDspIntParameters.cpp).
    FMOD_RESULT setParameterInt(int32_t index, int32_t value);
    FMOD_RESULT getParameterInt(int32_t index, int32_t* value, char* valueText, int32_t valueTextLength);

    DSP() = delete;
};

class System
{
public:
    FMOD_RESULT setFileSystem(FMOD_FILE_OPEN_CALLBACK open, FMOD_FILE_CLOSE_CALLBACK close,
                              FMOD_FILE_READ_CALLBACK read, FMOD_FILE_SEEK_CALLBACK seek,
                              FMOD_FILE_ASYNCREAD_CALLBACK asyncRead, FMOD_FILE_ASYNCCANCEL_CALLBACK asyncCancel,
                              int32_t blockAlign);
    FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback, uint32_t typeMask);
    FMOD_RESULT setUserData(void* userData);
    FMOD_RESULT getUserData(void** userData);
    FMOD_RESULT getVersion(uint32_t* version);
    FMOD_RESULT setReverbProperties(int32_t instance, const FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT getReverbProperties(int32_t instance, FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT mixerSuspend();
    FMOD_RESULT mixerResume();
    // One driver while the output device is open, none otherwise.
    FMOD_RESULT getNumDrivers(int32_t* count);
    FMOD_RESULT setDriver(int32_t driver);
    FMOD_RESULT getMasterChannelGroup(ChannelGroup** group);
    // Sample rate, speaker mode (1 mono, 3 stereo) and raw speaker count of the output.
    FMOD_RESULT getSoftwareFormat(int32_t* sampleRate, int32_t* speakerMode, int32_t* rawSpeakers);
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** group);
    FMOD_RESULT createDSPByType(int32_t type, DSP** dsp);
    // Opens the named file through the file hooks (fmod/FmodSound.h). Blocking, it answers the
    // open's result and gives no sound on a failure; with FMOD_NONBLOCKING it gives a loading sound
    // at once (FMOD_ERR_UNINITIALIZED before the Studio system is initialized) and the callback of
    // `info` hears the result on the loader thread. Decoded whole unless FMOD_CREATESTREAM or
    // FMOD_OPENONLY is set. With FMOD_OPENMEMORY the name is the address of `info->length` bytes of
    // an audio file, copied at the call; with FMOD_OPENUSER there is no name and the sound is a user
    // stream (fmod/FmodUserStream.h), ready at once; a missing or bad `info` is FMOD_ERR_INVALID_PARAM.
    FMOD_RESULT createSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, Sound** sound);
    // Starts the sound on a new channel in the group (the master group when null), paused or not;
    // FMOD_ERR_NOTREADY while the sound opens or after its open failed.
    FMOD_RESULT playSound(Sound* sound, ChannelGroup* group, bool paused, Channel** channel);
    // Where the one listener stands; 3D channels roll off by their distance from it.
    FMOD_RESULT set3DListenerAttributes(int32_t listener, const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
                                        const FMOD_VECTOR* forward, const FMOD_VECTOR* up);
    // createSound with FMOD_CREATESTREAM.
    FMOD_RESULT createStream(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, Sound** sound);

    System() = delete;
};

} // namespace FMOD

namespace fmodstandin
{
// What tests observe of a low-level system beyond the API: how often the reverb was set, whether
// the mixer is suspended, the frames the output device has mixed and whether it is open.
struct LowLevelObservation
{
    int32_t reverbSetCount = 0;
    bool mixerSuspended = false;
    bool outputOpen = false;
    uint64_t framesMixed = 0;
    int32_t channelGroupCount = 0;
};
bool ObserveLowLevelSystem(FMOD::System* system, LowLevelObservation& out);
// Simulates a system callback (the device list changed, the device was lost).
void RaiseSystemCallback(FMOD::System* system, uint32_t type);
} // namespace fmodstandin
