#pragma once

// Measures of rendered audio for the sound tests: one side of an interleaved stereo capture, its RMS,
// its frequency and how long it stays audible.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// One side of an interleaved stereo capture, from frame `from` on, at most `count` frames.
inline std::vector<float> StereoSide(const std::vector<float>& stereo, int side, size_t from = 0,
                                     size_t count = SIZE_MAX)
{
    std::vector<float> out;
    for (size_t i = from; i < stereo.size() / 2 && out.size() < count; ++i)
        out.push_back(stereo[i * 2 + static_cast<size_t>(side)]);
    return out;
}

inline double SignalRms(const std::vector<float>& mono)
{
    double sum = 0.0;
    for (float v : mono)
        sum += static_cast<double>(v) * v;
    return mono.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(mono.size()));
}

// Frequency from the positive-going zero crossings, measured between the first and the last.
inline double SignalFrequency(const std::vector<float>& mono, int32_t rate)
{
    std::vector<double> crossings;
    for (size_t i = 1; i < mono.size(); ++i)
        if (mono[i - 1] < 0.0f && mono[i] >= 0.0f)
            crossings.push_back(static_cast<double>(i - 1) + mono[i - 1] / (mono[i - 1] - mono[i]));
    if (crossings.size() < 2)
        return 0.0;
    return static_cast<double>(crossings.size() - 1) * rate / (crossings.back() - crossings.front());
}

// Frames of a stereo capture up to the last one in which either side is not silent.
inline size_t AudibleFrames(const std::vector<float>& stereo)
{
    size_t last = 0;
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[i * 2] != 0.0f || stereo[i * 2 + 1] != 0.0f)
            last = i + 1;
    return last;
}
