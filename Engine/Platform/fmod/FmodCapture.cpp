#include "fmod/FmodCapture.h"

#include "fmod/FmodDebug.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace fmodstandin
{

namespace
{

constexpr uint16_t kWaveFormatFloat = 3;
constexpr uint32_t kWaveHeaderBytes = 44;

struct Capture
{
    std::mutex mutex;
    std::FILE* file = nullptr;
    int32_t channels = 0;
    int32_t sampleRate = 0;
    uint64_t dataBytes = 0;
    bool failed = false;
    bool mismatchReported = false;
};

// Never destroyed: an audio thread still mixing while the process exits may still reach it.
Capture& TheCapture()
{
    static Capture* capture = new Capture;
    return *capture;
}

void PutLittle(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The 44-byte header of a float WAVE with `dataBytes` of frames (sizes beyond 32 bits are clamped).
void MakeWaveHeader(uint8_t (&header)[kWaveHeaderBytes], int32_t channels, int32_t sampleRate, uint64_t dataBytes)
{
    const uint32_t data = dataBytes > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFu - 36 : static_cast<uint32_t>(dataBytes);
    const uint32_t blockAlign = static_cast<uint32_t>(channels) * 4;
    std::memcpy(header, "RIFF", 4);
    PutLittle(header + 4, 36 + data, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLittle(header + 16, 16, 4);
    PutLittle(header + 20, kWaveFormatFloat, 2);
    PutLittle(header + 22, static_cast<uint32_t>(channels), 2);
    PutLittle(header + 24, static_cast<uint32_t>(sampleRate), 4);
    PutLittle(header + 28, static_cast<uint32_t>(sampleRate) * blockAlign, 4);
    PutLittle(header + 32, blockAlign, 2);
    PutLittle(header + 34, 32, 2);
    std::memcpy(header + 36, "data", 4);
    PutLittle(header + 40, data, 4);
}

bool WriteHeader(Capture& capture)
{
    uint8_t header[kWaveHeaderBytes];
    MakeWaveHeader(header, capture.channels > 0 ? capture.channels : 2,
                   capture.sampleRate > 0 ? capture.sampleRate : 48000, capture.dataBytes);
    return std::fseek(capture.file, 0, SEEK_SET) == 0 &&
           std::fwrite(header, 1, sizeof(header), capture.file) == sizeof(header);
}

} // namespace

bool StartOutputCapture(const std::string& path, std::string& error)
{
    Capture& capture = TheCapture();
    std::lock_guard<std::mutex> lock(capture.mutex);
    if (capture.file != nullptr)
    {
        error = "a sound capture is already being written";
        return false;
    }
    capture.file = std::fopen(path.c_str(), "wb");
    if (capture.file == nullptr)
    {
        error = "cannot write the sound capture " + path;
        return false;
    }
    capture.channels = 0;
    capture.sampleRate = 0;
    capture.dataBytes = 0;
    capture.failed = false;
    capture.mismatchReported = false;
    // A header of no frames until the capture is finished.
    if (!WriteHeader(capture))
        capture.failed = true;
    return true;
}

bool FinishOutputCapture()
{
    Capture& capture = TheCapture();
    std::lock_guard<std::mutex> lock(capture.mutex);
    if (capture.file == nullptr)
        return false;
    const bool written = !capture.failed && WriteHeader(capture);
    const bool closed = std::fclose(capture.file) == 0;
    capture.file = nullptr;
    return written && closed;
}

bool IsOutputCaptureOpen()
{
    Capture& capture = TheCapture();
    std::lock_guard<std::mutex> lock(capture.mutex);
    return capture.file != nullptr;
}

void CaptureOutputBlock(const float* samples, uint32_t frames, int32_t channels, int32_t sampleRate)
{
    Capture& capture = TheCapture();
    std::lock_guard<std::mutex> lock(capture.mutex);
    if (capture.file == nullptr || capture.failed || frames == 0 || channels <= 0)
        return;
    if (capture.channels == 0)
    {
        capture.channels = channels;
        capture.sampleRate = sampleRate;
    }
    if (channels != capture.channels || sampleRate != capture.sampleRate)
    {
        if (!capture.mismatchReported)
            ReportDebugMessage(FMOD_DEBUG_LEVEL_WARNING, "capture",
                               "the output's format changed: its blocks are left out of the capture");
        capture.mismatchReported = true;
        return;
    }
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    if (std::fwrite(samples, sizeof(float), count, capture.file) != count)
    {
        capture.failed = true;
        return;
    }
    capture.dataBytes += count * sizeof(float);
}

} // namespace fmodstandin
