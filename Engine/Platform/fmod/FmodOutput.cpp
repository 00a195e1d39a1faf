#include "fmod/FmodOutput.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace fmodstandin
{

bool OutputDevice::Open()
{
    if (mDevice != 0)
        return true;
    if (std::getenv("SDL_AUDIODRIVER") == nullptr)
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof(want));
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &OutputDevice::Mix;
    want.userdata = this;
    SDL_AudioSpec have;
    std::memset(&have, 0, sizeof(have));
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mDevice = device;
    mSampleRate = have.freq;
    mChannels = have.channels;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void OutputDevice::Close()
{
    if (mDevice == 0)
        return;
    SDL_CloseAudioDevice(mDevice);
    mDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void OutputDevice::Mix(void* userData, uint8_t* stream, int length)
{
    auto* self = static_cast<OutputDevice*>(userData);
    // No sound plays yet: the master mix is silence whatever its volume.
    std::memset(stream, 0, static_cast<size_t>(length));
    const int frameBytes = static_cast<int>(sizeof(float)) * (self->mChannels > 0 ? self->mChannels : 1);
    self->mFramesMixed.fetch_add(static_cast<uint64_t>(length / frameBytes));
}

} // namespace fmodstandin
