// Measures a sound capture (the 32-bit float stereo WAVE the executable's --sound-capture writes) for
// the executable's test cases, with the sound tests' own measures:
//
//   SoundCaptureMeasure CAPTURE
//
// prints "frames N rate R audible FIRST LAST" (seconds from the capture's start to the first audible
// frame and to the end of the last; "audible none" when all is silent), then, when something is
// audible, "frequency F rms V" of the left side between them.

#include "support/RenderedMixMeasures.h"

#include <cstdint>
#include <cstdio>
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
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: SoundCaptureMeasure CAPTURE\n");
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
    std::printf("audible %.4f %.4f frequency %.2f rms %.4f\n", static_cast<double>(first) / rate,
                static_cast<double>(end) / rate, SignalFrequency(left, rate), SignalRms(left));
    return 0;
}
