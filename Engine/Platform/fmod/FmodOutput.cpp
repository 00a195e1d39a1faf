#include "fmod/FmodOutput.h"

#include "fmod/FmodCapture.h"
#include "fmod/FmodDebug.h"
#include "sdl/SdlLibrary.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fmodstandin
{

namespace
{

constexpr int32_t kOutputRate = 48000;
constexpr int32_t kOutputChannels = 2;

std::atomic<OutputChoice> gOutputChoice{OutputChoice::Environment};

// The clock's output unless SDL's device is asked for; SDL's own driver that plays nowhere needs no
// device thread either. Left to the environment, a named driver asks for the device.
bool WantsHeadlessOutput()
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const bool named = driver != nullptr && driver[0] != '\0';
    if (named && std::strcmp(driver, "dummy") == 0)
        return true;
    switch (gOutputChoice.load(std::memory_order_acquire))
    {
    case OutputChoice::Clock: return true;
    case OutputChoice::Device: return false;
    case OutputChoice::Environment: break;
    }
    return !named;
}

std::atomic<OutputClock> gOutputClock{nullptr};

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The clock in use now: the installed one, or the steady clock.
OutputClock CurrentOutputClock()
{
    const OutputClock clock = gOutputClock.load(std::memory_order_acquire);
    return clock != nullptr ? clock : &SteadySeconds;
}

} // namespace

void SetOutputChoice(OutputChoice choice)
{
    gOutputChoice.store(choice, std::memory_order_release);
}

void SetOutputClock(OutputClock clock)
{
    gOutputClock.store(clock, std::memory_order_release);
}

bool OutputDevice::Open()
{
    if (IsOpen())
        return true;
    if (WantsHeadlessOutput() || !OpenDevice())
        OpenHeadless();
    return true;
}

void OutputDevice::OpenHeadless()
{
    mbHeadless = true;
    mSampleRate = kOutputRate;
    mChannels = kOutputChannels;
    mOpenClock = CurrentOutputClock();
    mOpenedAt = mOpenClock() - static_cast<double>(mFramesMixed.load()) / mSampleRate;
}

bool OutputDevice::OpenDevice()
{
    const SdlLibrary* sdl = LoadSdl();
    if (sdl == nullptr)
    {
        ReportDebugMessage(FMOD_DEBUG_LEVEL_ERROR, "Studio::System::initialize",
                           std::string("the sound device needs SDL2, but ") + GetSdlLoadFailure() +
                               "; sound plays nowhere");
        return false;
    }
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        ReportDebugMessage(FMOD_DEBUG_LEVEL_ERROR, "Studio::System::initialize",
                           std::string("the sound device cannot be opened: ") + sdl->GetError() +
                               "; sound plays nowhere");
        return false;
    }
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof(want));
    want.freq = kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = kOutputChannels;
    want.samples = kPeriodFrames;
    want.callback = &OutputDevice::Mix;
    want.userdata = this;
    SDL_AudioSpec have;
    std::memset(&have, 0, sizeof(have));
    const SDL_AudioDeviceID device = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0)
    {
        ReportDebugMessage(FMOD_DEBUG_LEVEL_ERROR, "Studio::System::initialize",
                           std::string("the sound device cannot be opened: ") + sdl->GetError() +
                               "; sound plays nowhere");
        sdl->QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mDevice = device;
    mSampleRate = have.freq;
    mChannels = have.channels;
    sdl->PauseAudioDevice(device, 0);
    return true;
}

void OutputDevice::Close()
{
    if (mbHeadless)
    {
        mbHeadless = false;
        return;
    }
    if (mDevice == 0)
        return;
    // A device was opened, so SDL is loaded. The device thread may be waiting for the lock the
    // closing thread holds: it gives up its block once closing is set.
    const SdlLibrary* sdl = LoadedSdl();
    mClosing.store(true);
    sdl->CloseAudioDevice(mDevice);
    mClosing.store(false);
    mDevice = 0;
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
}

void OutputDevice::Advance()
{
    if (!mbHeadless)
        return;
    const double mixedSeconds = static_cast<double>(mFramesMixed.load()) / mSampleRate;
    const OutputClock clock = CurrentOutputClock();
    const double now = clock();
    if (clock != mOpenClock)
    {
        // The opening time was read on another clock, whose readings say nothing of this one's:
        // the mix goes on from where it is, on the new clock, with nothing lost or repeated.
        mOpenClock = clock;
        mOpenedAt = now - mixedSeconds;
    }
    double elapsed = now - mOpenedAt;
    if (!(elapsed - mixedSeconds <= kLongestAdvanceSeconds))
    {
        mOpenedAt += elapsed - mixedSeconds - kLongestAdvanceSeconds;
        elapsed = mixedSeconds + kLongestAdvanceSeconds;
    }
    if (!(elapsed > 0.0))
        return;
    const uint64_t periodsDue = static_cast<uint64_t>(elapsed * mSampleRate) / kPeriodFrames;
    static_assert(sizeof(mPeriod) == sizeof(float) * kPeriodFrames * kOutputChannels);
    const int periodBytes = static_cast<int>(sizeof(float)) * kPeriodFrames * mChannels;
    while (mFramesMixed.load() / kPeriodFrames < periodsDue)
        MixBlock(reinterpret_cast<uint8_t*>(mPeriod), periodBytes, &mbPeriodSilent);
}

void OutputDevice::Mix(void* userData, uint8_t* stream, int length)
{
    // SDL's block: what it held before is not known.
    static_cast<OutputDevice*>(userData)->MixBlock(stream, length, nullptr);
}

void OutputDevice::MixBlock(uint8_t* stream, int length, bool* pSilent)
{
    OutputDevice* self = this;
    const int channels = self->mChannels > 0 ? self->mChannels : 1;
    const int frameBytes = static_cast<int>(sizeof(float)) * channels;
    const auto frames = static_cast<uint32_t>(length / frameBytes);
    // A stereo mix writes the whole block itself: it is cleared here only when nothing writes it
    // (the block's tail past its last whole frame included).
    const bool mixedWhole =
        self->mMixer != nullptr && frames > 0 && channels == 2 &&
        frames * static_cast<uint32_t>(frameBytes) == static_cast<uint32_t>(length) &&
        self->mMixer(self->mMixerContext, reinterpret_cast<float*>(stream), frames, self->mClosing, pSilent);
    if (!mixedWhole)
    {
        if (pSilent == nullptr || !*pSilent)
            std::memset(stream, 0, static_cast<size_t>(length));
        if (pSilent != nullptr)
            *pSilent = true;
    }
    if (self->mMixer != nullptr && frames > 0 && channels != 2)
    {
        // The mix is stereo: a mono device hears both sides, a wider one the front pair. A mix that
        // wrote nothing leaves the (zeroed) stereo block silent.
        auto* out = reinterpret_cast<float*>(stream);
        std::vector<float> stereo(static_cast<size_t>(frames) * 2);
        self->mMixer(self->mMixerContext, stereo.data(), frames, self->mClosing, nullptr);
        if (pSilent != nullptr)
            *pSilent = false;
        for (uint32_t i = 0; i < frames; ++i)
        {
            float* frame = out + static_cast<size_t>(i) * static_cast<size_t>(channels);
            if (channels == 1)
                frame[0] = 0.5f * (stereo[i * 2] + stereo[i * 2 + 1]);
            else
            {
                frame[0] = stereo[i * 2];
                frame[1] = stereo[i * 2 + 1];
            }
        }
    }
    CaptureOutputBlock(reinterpret_cast<const float*>(stream), frames, channels, self->mSampleRate);
    self->mFramesMixed.fetch_add(frames);
}

} // namespace fmodstandin
