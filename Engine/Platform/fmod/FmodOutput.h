#pragma once

// The stand-in's output: its master mix goes to an SDL2 audio device. Only the audio subsystem of
// SDL is started and stopped here, so the window and the sound start and stop apart. The driver is
// the one the environment names (SDL_AUDIODRIVER: "dummy" in CI, "disk" to write what was played);
// without one, the headless default "dummy". Nothing plays yet, so the mix is silence.

#include <atomic>
#include <cstdint>

namespace fmodstandin
{

class OutputDevice
{
public:
    OutputDevice() = default;
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;
    ~OutputDevice() { Close(); }

    // False (and no device) when SDL's audio or the device cannot start.
    bool Open();
    void Close();
    bool IsOpen() const { return mDevice != 0; }
    int32_t GetSampleRate() const { return mSampleRate; }
    int32_t GetChannels() const { return mChannels; }
    uint64_t GetFramesMixed() const { return mFramesMixed.load(); }

private:
    static void Mix(void* userData, uint8_t* stream, int length);

    uint32_t mDevice = 0;
    int32_t mSampleRate = 48000;
    int32_t mChannels = 2;
    std::atomic<uint64_t> mFramesMixed{0};
};

} // namespace fmodstandin
