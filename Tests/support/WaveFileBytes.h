#pragma once

// RIFF WAVE files written byte by byte for the sound tests: 16-bit PCM or 32-bit float samples, any
// channel count and rate, with optional "cue " points and a "smpl" loop; and the sine samples they
// often carry.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

struct WaveLoop
{
    uint32_t start = 0;
    uint32_t last = 0; // the loop's last frame, as the chunk names it
};

struct WaveFileSpec
{
    int32_t channels = 1;
    int32_t rate = 44100;
    std::vector<int16_t> pcm16; // interleaved samples, written when `floatSamples` is false
    std::vector<float> float32; // interleaved samples written as they are when `floatSamples` is true
    bool floatSamples = false;
    std::vector<uint32_t> cues;   // a "cue " chunk with these frame positions, when there are any
    std::optional<WaveLoop> loop; // a "smpl" chunk with one endless forward loop
    bool smplNamesPeriod = false; // the "smpl" chunk names the sample period and unity note 60, not zeroes
};

inline void WavePutLittleEndian(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string WaveFileBytes(const WaveFileSpec& spec)
{
    const uint32_t sampleBytes = spec.floatSamples ? 4 : 2;
    const auto channels = static_cast<uint32_t>(spec.channels);
    const auto rate = static_cast<uint32_t>(spec.rate);
    std::string fmt;
    WavePutLittleEndian(fmt, spec.floatSamples ? 3 : 1, 2); // IEEE float or PCM
    WavePutLittleEndian(fmt, channels, 2);
    WavePutLittleEndian(fmt, rate, 4);
    WavePutLittleEndian(fmt, rate * channels * sampleBytes, 4);
    WavePutLittleEndian(fmt, channels * sampleBytes, 2);
    WavePutLittleEndian(fmt, sampleBytes * 8, 2);
    std::string data;
    if (spec.floatSamples)
        data.append(reinterpret_cast<const char*>(spec.float32.data()), spec.float32.size() * sizeof(float));
    else
        for (int16_t sample : spec.pcm16)
            WavePutLittleEndian(data, static_cast<uint16_t>(sample), 2);

    std::string body = "WAVE";
    auto chunk = [&body](const char* id, const std::string& contents) {
        body += id;
        WavePutLittleEndian(body, static_cast<uint32_t>(contents.size()), 4);
        body += contents;
        if (contents.size() % 2 != 0)
            body.push_back('\0');
    };
    chunk("fmt ", fmt);
    chunk("data", data);
    if (!spec.cues.empty())
    {
        std::string cue;
        WavePutLittleEndian(cue, static_cast<uint32_t>(spec.cues.size()), 4);
        for (size_t i = 0; i < spec.cues.size(); ++i)
        {
            WavePutLittleEndian(cue, static_cast<uint32_t>(i + 1), 4); // id
            WavePutLittleEndian(cue, 0, 4);                            // place in a play list
            cue += "data";
            WavePutLittleEndian(cue, 0, 4); // chunk start
            WavePutLittleEndian(cue, 0, 4); // block start
            WavePutLittleEndian(cue, spec.cues[i], 4);
        }
        chunk("cue ", cue);
    }
    if (spec.loop)
    {
        const uint32_t period = spec.smplNamesPeriod ? 1000000000u / rate : 0;
        const uint32_t unityNote = spec.smplNamesPeriod ? 60 : 0;
        std::string smpl;
        for (uint32_t v : {0u, 0u, period, unityNote, 0u, 0u, 0u}) // maker, product, period, note, fraction, SMPTE
            WavePutLittleEndian(smpl, v, 4);
        WavePutLittleEndian(smpl, 1, 4); // loops
        WavePutLittleEndian(smpl, 0, 4); // sampler data
        WavePutLittleEndian(smpl, 0, 4); // cue id
        WavePutLittleEndian(smpl, 0, 4); // forward loop
        WavePutLittleEndian(smpl, spec.loop->start, 4);
        WavePutLittleEndian(smpl, spec.loop->last, 4);
        WavePutLittleEndian(smpl, 0, 4); // fraction
        WavePutLittleEndian(smpl, 0, 4); // play count: endless
        chunk("smpl", smpl);
    }
    std::string file = "RIFF";
    WavePutLittleEndian(file, static_cast<uint32_t>(body.size()), 4);
    return file + body;
}

// A mono 16-bit PCM wave of the samples as they are.
inline std::string WavePcm16Bytes(int32_t rate, std::vector<int16_t> samples)
{
    WaveFileSpec spec;
    spec.rate = rate;
    spec.pcm16 = std::move(samples);
    return WaveFileBytes(spec);
}

// A silent mono 16-bit PCM wave.
inline std::string WaveSilenceBytes(int32_t rate, uint32_t frames)
{
    return WavePcm16Bytes(rate, std::vector<int16_t>(frames, 0));
}

// Samples in -1..1 rounded to 16-bit PCM, scaled in single precision.
inline std::vector<int16_t> WaveFloatsToPcm16(const std::vector<float>& samples)
{
    std::vector<int16_t> out;
    out.reserve(samples.size());
    for (float v : samples)
        out.push_back(static_cast<int16_t>(std::lround(v * 32767.0f)));
    return out;
}

// A sine at `hz` as float samples in -1..1.
inline std::vector<float> WaveSineFloats(double hz, int32_t rate, int32_t frames, double amplitude = 0.5)
{
    std::vector<float> out(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        out[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * i / rate));
    return out;
}

// A sine at `hz` rounded to 16-bit PCM, computed in double precision throughout.
inline std::vector<int16_t> WaveSinePcm16(double hz, int32_t rate, uint32_t frames, double amplitude)
{
    std::vector<int16_t> out;
    out.reserve(frames);
    for (uint32_t i = 0; i < frames; ++i)
        out.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * hz * i / rate) * 32767.0)));
    return out;
}

// A mono 16-bit PCM wave of a sine at `hz`.
inline std::string WaveSineBytes(double hz, int32_t rate, uint32_t frames, double amplitude)
{
    return WavePcm16Bytes(rate, WaveSinePcm16(hz, rate, frames, amplitude));
}
