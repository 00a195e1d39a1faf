#pragma once

// The stand-in's output: its master mix goes to an SDL2 audio device, or, headless, nowhere, mixed
// by a clock. Its owner chooses (SetOutputChoice); left to the environment, SDL_AUDIODRIVER naming a
// driver asks for the device. SDL's device plays on SDL's default audio output, or on the driver
// SDL_AUDIODRIVER names ("disk" writes what was played); only the audio subsystem of SDL is started
// and stopped here, so the window and the sound start and stop apart. SDL's "dummy" driver, which
// plays nowhere, gives the headless output too. Headless there is no SDL and no device thread; the
// mix runs in whole periods on the clock of whoever updates the system, so closing never waits out
// a device thread's period (and SDL is not even loaded). A device that cannot open (no SDL, no audio
// subsystem, no device) says why to the debug callback and leaves the headless output in its place:
// nothing is heard, and time goes on as headless. The mixer set by its owner fills each block.
// Every block mixed also goes to the output capture when one is open (fmod/FmodCapture.h).

#include <atomic>
#include <cstdint>

namespace fmodstandin
{

// The clock a headless output mixes by, in seconds; null (the default) for the steady clock. The
// engine installs its own, so that a run on a fixed step hears exactly the time its frames took.
// An output that opened on another clock than the one its next advance reads goes on from what it
// has mixed, on the clock now in place (two clocks' readings are never compared).
using OutputClock = double (*)();
void SetOutputClock(OutputClock clock);

// Where the next output to open plays: as the environment says (the default), headless by the
// clock, or on SDL's device.
enum class OutputChoice
{
    Environment,
    Clock,
    Device,
};
void SetOutputChoice(OutputChoice choice);

class OutputDevice
{
public:
    OutputDevice() = default;
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;
    ~OutputDevice() { Close(); }

    // What fills a block: `frames` stereo frames into `out`, answering true when it wrote every
    // sample (false leaves the block to be cleared). Called on the device's thread (or the updating thread when
    // headless); it must give up when `closing` is set. `pSilent`, when not null, says whether the
    // block holds only zeros already and is told back whether it still does (RenderMasterMix).
    using MixFunction = bool (*)(void* context, float* out, uint32_t frames, const std::atomic<bool>& closing,
                                 bool* pSilent);
    void SetMixer(MixFunction mixer, void* context)
    {
        mMixer = mixer;
        mMixerContext = context;
    }

    // Opens the output chosen; a device that cannot start leaves the headless output (true).
    bool Open();
    void Close();
    // Headless: mixes the whole periods due since the device opened, by the output clock. A device
    // of SDL's mixes on its own thread, so this does nothing there.
    void Advance();
    bool IsOpen() const { return mDevice != 0 || mbHeadless; }
    bool IsHeadless() const { return mbHeadless; }
    int32_t GetSampleRate() const { return mSampleRate; }
    int32_t GetChannels() const { return mChannels; }
    uint64_t GetFramesMixed() const { return mFramesMixed.load(); }

    static constexpr int32_t kPeriodFrames = 1024;
    // A clock that jumps further than this between two advances is followed from where it landed:
    // the updating thread never mixes a long jump's worth in one call.
    static constexpr double kLongestAdvanceSeconds = 10.0;

private:
    static void Mix(void* userData, uint8_t* stream, int length);
    // Mixes one block; `pSilent` as the mixer takes it (null for a block the output does not own).
    void MixBlock(uint8_t* stream, int length, bool* pSilent);
    void OpenHeadless();
    // False, with the reason told to the debug callback, when SDL's audio or the device cannot start.
    bool OpenDevice();

    uint32_t mDevice = 0;
    bool mbHeadless = false;
    // The reading of mOpenClock at which the mix's first frame was due.
    double mOpenedAt = 0.0;
    OutputClock mOpenClock = nullptr;
    int32_t mSampleRate = 48000;
    int32_t mChannels = 2;
    std::atomic<uint64_t> mFramesMixed{0};
    MixFunction mMixer = nullptr;
    void* mMixerContext = nullptr;
    std::atomic<bool> mClosing{false};
    // The headless output's block, kept from one period to the next so that a silent mix need not
    // clear it again; mbPeriodSilent says it holds nothing but zeros.
    float mPeriod[kPeriodFrames * 2] = {};
    bool mbPeriodSilent = true;
};

} // namespace fmodstandin
