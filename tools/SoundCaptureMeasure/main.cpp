// Measures a sound capture (the 32-bit float stereo WAVE the executable's --sound-capture writes) for
// the executable's test cases, with the sound tests' own measures:
//
//   SoundCaptureMeasure CAPTURE
//
// prints "frames N rate R audible FIRST LAST" (seconds from the capture's start to the first audible
// frame and to the end of the last; "audible none" when all is silent), then, when something is
// audible, "frequency F rms V" of the left side between them and "peak P", the largest magnitude of
// any sample on either side (1 is a 16-bit device's full scale).
//
//   SoundCaptureMeasure CAPTURE --tone HZ
//
// follows one pitch among others: the amplitude of the HZ sine in the mean of both sides, over
// windows of 40 ms (Hann) every 10 ms. A window holds the tone when its amplitude is at least 0.05;
// the tone's span runs from the centre of the first such window to the centre of the last, and a
// window in between whose amplitude falls below half the median of the tone's windows is a gap. It
// prints "tone HZ first FIRST last LAST gaps G level A" (seconds from the capture's start, A the
// median amplitude), or "tone HZ none".

#include "support/RenderedMixMeasures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr size_t kHeaderBytes = 44;

uint32_t ReadLittleEndian(const std::string& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}
constexpr size_t kToneWindow = 1920;
constexpr size_t kToneHop = 480;
constexpr double kTonePresent = 0.05;

// The amplitude of the sine at `hz` in the Hann-windowed frames of `mono` from `at` (Goertzel).
double ToneAmplitude(const std::vector<float>& mono, size_t at, double hz, int32_t rate)
{
    const double pi = std::acos(-1.0);
    const double coefficient = 2.0 * std::cos(2.0 * pi * hz / rate);
    double previous = 0.0;
    double before = 0.0;
    double weights = 0.0;
    for (size_t i = 0; i < kToneWindow; ++i)
    {
        const double weight = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / kToneWindow);
        weights += weight;
        const double next = weight * mono[at + i] + coefficient * previous - before;
        before = previous;
        previous = next;
    }
    const double power = previous * previous + before * before - coefficient * previous * before;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / weights;
}

int MeasureTone(const std::vector<float>& stereo, int32_t rate, double hz)
{
    std::vector<float> mono(stereo.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (stereo[i * 2] + stereo[i * 2 + 1]);
    std::vector<double> amplitudes;
    for (size_t at = 0; at + kToneWindow <= mono.size(); at += kToneHop)
        amplitudes.push_back(ToneAmplitude(mono, at, hz, rate));
    std::vector<double> present;
    for (const double amplitude : amplitudes)
        if (amplitude >= kTonePresent)
            present.push_back(amplitude);
    if (present.empty())
    {
        std::printf("tone %g none\n", hz);
        return 0;
    }
    std::nth_element(present.begin(), present.begin() + static_cast<ptrdiff_t>(present.size() / 2), present.end());
    const double level = present[present.size() / 2];
    // The span: windows at least half the tone's level, first to last.
    size_t first = amplitudes.size();
    size_t last = 0;
    for (size_t i = 0; i < amplitudes.size(); ++i)
    {
        if (amplitudes[i] >= 0.5 * level)
        {
            first = std::min(first, i);
            last = i;
        }
    }
    size_t gaps = 0;
    for (size_t i = first; i <= last; ++i)
        if (amplitudes[i] < 0.5 * level)
            ++gaps;
    const auto centre = [rate](size_t window) {
        return static_cast<double>(window * kToneHop + kToneWindow / 2) / rate;
    };
    std::printf("tone %g first %.4f last %.4f gaps %zu level %.4f\n", hz, centre(first), centre(last), gaps, level);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const bool tone = argc == 4 && std::strcmp(argv[2], "--tone") == 0;
    if (argc != 2 && !tone)
    {
        std::fprintf(stderr, "usage: SoundCaptureMeasure CAPTURE [--tone HZ]\n");
        return 1;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < kHeaderBytes || bytes.compare(0, 4, "RIFF") != 0 || ReadLittleEndian(bytes, 20, 2) != 3 ||
        ReadLittleEndian(bytes, 22, 2) != 2)
    {
        std::fprintf(stderr, "SoundCaptureMeasure: %s is not a stereo float WAVE\n", argv[1]);
        return 1;
    }
    const auto rate = static_cast<int32_t>(ReadLittleEndian(bytes, 24, 4));
    std::vector<float> stereo((bytes.size() - kHeaderBytes) / sizeof(float));
    std::memcpy(stereo.data(), bytes.data() + kHeaderBytes, stereo.size() * sizeof(float));
    if (tone)
    {
        const double hz = std::atof(argv[3]);
        if (!(hz > 0.0 && hz < rate / 2.0))
        {
            std::fprintf(stderr, "SoundCaptureMeasure: %s is no pitch below half the rate\n", argv[3]);
            return 1;
        }
        return MeasureTone(stereo, rate, hz);
    }
    const size_t frames = stereo.size() / 2;
    const size_t end = AudibleFrames(stereo);
    std::printf("frames %zu rate %d ", frames, rate);
    if (end == 0)
    {
        std::printf("audible none\n");
        return 0;
    }
    size_t first = 0;
    while (stereo[first * 2] == 0.0f && stereo[first * 2 + 1] == 0.0f)
        ++first;
    const std::vector<float> left = StereoSide(stereo, 0, first, end - first);
    float peak = 0.0f;
    for (const float sample : stereo)
        peak = std::max(peak, std::fabs(sample));
    std::printf("audible %.4f %.4f frequency %.2f rms %.4f peak %.4f\n", static_cast<double>(first) / rate,
                static_cast<double>(end) / rate, SignalFrequency(left, rate), SignalRms(left),
                static_cast<double>(peak));
    return 0;
}
