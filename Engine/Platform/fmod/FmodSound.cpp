#include "fmod/FmodSound.h"

#include "fmod/FmodLowLevelState.h"
#include "fmod/FmodSoundData.h"
#include "fmod/FmodSoundState.h"

#include <algorithm>
#include <cstring>

using fmodstandin::SoundState;

namespace
{
using SoundLock = std::lock_guard<std::recursive_mutex>;

// The sound of a handle when it is ready; otherwise what a query answers: an invalid handle, not
// ready while it opens, the open's failure in the error state. The caller holds ObjectLock().
FMOD_RESULT ReadySound(const void* handle, SoundState*& out)
{
    out = fmodstandin::FindHeld<SoundState>(handle);
    if (out == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (out->openState == FMOD_OPENSTATE_LOADING)
        return FMOD_ERR_NOTREADY;
    if (out->openState == FMOD_OPENSTATE_ERROR)
        return out->openResult;
    return FMOD_OK;
}

// A frame offset in the unit asked for; false for a unit sounds do not answer in.
bool FramesInUnit(uint64_t frames, FMOD_TIMEUNIT unit, int32_t sampleRate, uint32_t& out)
{
    if (unit == FMOD_TIMEUNIT_PCM)
        out = static_cast<uint32_t>(frames);
    else if (unit == FMOD_TIMEUNIT_MS && sampleRate > 0)
        out = static_cast<uint32_t>(frames * 1000 / static_cast<uint64_t>(sampleRate));
    else
        return false;
    return true;
}

void ForgetSound(SoundState& sound, void* handle)
{
    sound.cancelled->store(true, std::memory_order_release);
    if (auto* system = fmodstandin::FindHeld<fmodstandin::LowLevelSystemState>(sound.system))
        system->sounds.erase(std::remove(system->sounds.begin(), system->sounds.end(), handle), system->sounds.end());
    fmodstandin::RemoveObject(handle);
}
} // namespace

namespace FMOD
{

FMOD_RESULT Sound::getOpenState(FMOD_OPENSTATE* state, uint32_t* percentBuffered, bool* starving, bool* diskBusy)
{
    SoundLock lock(fmodstandin::ObjectLock());
    SoundState* sound = fmodstandin::FindHeld<SoundState>(this);
    if (sound == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (state != nullptr)
        *state = sound->openState;
    if (percentBuffered != nullptr)
        *percentBuffered = sound->openState == FMOD_OPENSTATE_READY ? 100 : 0;
    if (starving != nullptr)
        *starving = false;
    if (diskBusy != nullptr)
        *diskBusy = sound->openState == FMOD_OPENSTATE_LOADING;
    return sound->openState == FMOD_OPENSTATE_ERROR ? sound->openResult : FMOD_OK;
}

FMOD_RESULT Sound::getLength(uint32_t* length, FMOD_TIMEUNIT unit)
{
    if (length == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *length = 0;
    SoundLock lock(fmodstandin::ObjectLock());
    SoundState* sound = nullptr;
    if (const FMOD_RESULT result = ReadySound(this, sound))
        return result;
    return FramesInUnit(sound->format.frames, unit, sound->format.sampleRate, *length) ? FMOD_OK
                                                                                       : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT Sound::getNumSubSounds(int32_t* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *count = 0;
    SoundLock lock(fmodstandin::ObjectLock());
    SoundState* sound = nullptr;
    return ReadySound(this, sound);
}

FMOD_RESULT Sound::getSubSound(int32_t, Sound** subSound)
{
    if (subSound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *subSound = nullptr;
    SoundLock lock(fmodstandin::ObjectLock());
    SoundState* sound = nullptr;
    if (const FMOD_RESULT result = ReadySound(this, sound))
        return result;
    return FMOD_ERR_INVALID_PARAM; // no index names a subsound of a loose file
}

FMOD_RESULT Sound::getNumSyncPoints(int32_t* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *count = 0;
    SoundLock lock(fmodstandin::ObjectLock());
    SoundState* sound = nullptr;
    if (const FMOD_RESULT result = ReadySound(this, sound))
        return result;
    *count = static_cast<int32_t>(sound->format.syncPoints.size());
    return FMOD_OK;
}

FMOD_RESULT Sound::getLoopPoints(uint32_t* loopStart, FMOD_TIMEUNIT startUnit, uint32_t* loopEnd, FMOD_TIMEUNIT endUnit)
{
    if (loopStart != nullptr)
        *loopStart = 0;
    if (loopEnd != nullptr)
        *loopEnd = 0;
    SoundLock lock(fmodstandin::ObjectLock());
    SoundState* sound = nullptr;
    if (const FMOD_RESULT result = ReadySound(this, sound))
        return result;
    const int32_t rate = sound->format.sampleRate;
    uint32_t start = 0;
    uint32_t end = 0;
    if ((loopStart != nullptr && !FramesInUnit(sound->format.loopStart, startUnit, rate, start)) ||
        (loopEnd != nullptr && !FramesInUnit(sound->format.loopEnd, endUnit, rate, end)))
        return FMOD_ERR_INVALID_PARAM;
    if (loopStart != nullptr)
        *loopStart = start;
    if (loopEnd != nullptr)
        *loopEnd = end;
    return FMOD_OK;
}

FMOD_RESULT Sound::getSystemObject(System** system)
{
    SoundLock lock(fmodstandin::ObjectLock());
    SoundState* sound = fmodstandin::FindHeld<SoundState>(this);
    if (sound == nullptr || system == nullptr)
        return sound == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *system = static_cast<System*>(sound->system);
    return FMOD_OK;
}

FMOD_RESULT Sound::setUserData(void* userData)
{
    SoundLock lock(fmodstandin::ObjectLock());
    SoundState* sound = fmodstandin::FindHeld<SoundState>(this);
    if (sound == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    sound->userData = userData;
    return FMOD_OK;
}

FMOD_RESULT Sound::getUserData(void** userData)
{
    SoundLock lock(fmodstandin::ObjectLock());
    SoundState* sound = fmodstandin::FindHeld<SoundState>(this);
    if (sound == nullptr || userData == nullptr)
        return sound == nullptr ? FMOD_ERR_INVALID_HANDLE : FMOD_ERR_INVALID_PARAM;
    *userData = sound->userData;
    return FMOD_OK;
}

FMOD_RESULT Sound::release()
{
    SoundLock lock(fmodstandin::ObjectLock());
    SoundState* sound = fmodstandin::FindHeld<SoundState>(this);
    if (sound == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    ForgetSound(*sound, this);
    return FMOD_OK;
}

} // namespace FMOD

namespace fmodstandin
{

void CancelSoundOpens(LowLevelSystemState& system)
{
    for (void* handle : system.sounds)
        if (SoundState* sound = FindHeld<SoundState>(handle))
            sound->cancelled->store(true, std::memory_order_release);
}

void ReleaseSystemSounds(LowLevelSystemState& system)
{
    const std::vector<void*> sounds = system.sounds;
    for (void* handle : sounds)
        if (SoundState* sound = FindHeld<SoundState>(handle))
            ForgetSound(*sound, handle);
    system.sounds.clear();
}

bool GetSoundFormat(const void* handle, SoundFormat& out)
{
    std::lock_guard<std::recursive_mutex> lock(ObjectLock());
    SoundState* sound = nullptr;
    if (ReadySound(handle, sound) != FMOD_OK)
        return false;
    out = sound->format;
    return true;
}

uint32_t ReadSoundFrames(const void* handle, uint32_t frame, float* out, uint32_t count)
{
    std::lock_guard<std::recursive_mutex> lock(ObjectLock());
    SoundState* sound = nullptr;
    if (out == nullptr || ReadySound(handle, sound) != FMOD_OK || frame >= sound->format.frames)
        return 0;
    const uint32_t frames = std::min(count, sound->format.frames - frame);
    const size_t channels = static_cast<size_t>(sound->format.channels);
    if (sound->userStream != nullptr)
    {
        for (uint32_t i = 0; i < frames; ++i)
            sound->userStream->Frame(const_cast<void*>(handle), frame + i, out + static_cast<size_t>(i) * channels);
        return frames;
    }
    if (sound->stream == nullptr)
    {
        std::memcpy(out, sound->samples.data() + static_cast<size_t>(frame) * channels,
                    static_cast<size_t>(frames) * channels * sizeof(float));
        return frames;
    }
    if (!sound->stream->Seek(frame))
        return 0;
    return sound->stream->Read(out, frames);
}

} // namespace fmodstandin
