// Speex voice decoding: 10 seconds of wideband voice (500 packets of a 1 kHz sine, encoded once by
// the library's encoder and loaded from the stored form the engine writes) decoded whole by the
// voice data decoder, which reads each packet from the kept stream, beside a bare loop handing the
// same packets from memory to speex_decode_int. Each iteration sets up a decoder with perceptual
// enhancement on, as the engine does. "RealTime" is seconds of voice decoded per second.

#include "sound/SoundStartUp.h"
#include "sound/VoiceData.h"
#include "sound/VoiceDataDecoder.h"
#include "support/SpeexVoiceFixture.h"

#include "BenchScale.h"

#include <benchmark/benchmark.h>
#include <speex/speex.h>

#include <vector>

namespace
{

constexpr int32_t kVoiceBenchMode = 1; // wideband

const SpeexSine& VoiceBenchSine()
{
    static const SpeexSine sine = EncodeSpeexSine(kVoiceBenchMode, static_cast<int32_t>(BenchSize(500)));
    return sine;
}

double VoiceBenchSeconds()
{
    const SpeexSine& sine = VoiceBenchSine();
    return static_cast<double>(sine.mSamples.size()) / sine.mSampleRate;
}

void BM_DecodeSpeexVoice_Engine(benchmark::State& state)
{
    StartUpToSound();
    const SpeexSine& sine = VoiceBenchSine();
    VoiceData voice;
    if (!LoadSpeexSine(sine, voice))
    {
        state.SkipWithError("the stored voice did not read");
        return;
    }
    std::vector<int16_t> out(sine.mSamples.size());
    const uint32_t bytes = static_cast<uint32_t>(out.size() * sizeof(int16_t));
    VoiceDataDecoder decoder;
    for (auto _ : state)
    {
        if (!decoder.InitDecoder(voice) || !decoder.DecodeAll(out.data(), bytes))
        {
            state.SkipWithError("the voice did not decode whole");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["RealTime"] = benchmark::Counter(VoiceBenchSeconds(), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DecodeSpeexVoice_Engine)->Unit(benchmark::kMillisecond);

void BM_DecodeSpeexVoice_SpeexDecodeInt(benchmark::State& state)
{
    const SpeexSine& sine = VoiceBenchSine();
    std::vector<int16_t> out(sine.mSamples.size());
    SpeexBits bits;
    speex_bits_init(&bits);
    for (auto _ : state)
    {
        void* decoder = speex_decoder_init(speex_lib_get_mode(kVoiceBenchMode));
        int enhance = 1;
        speex_decoder_ctl(decoder, SPEEX_SET_ENH, &enhance);
        spx_int32_t rate = sine.mSampleRate;
        speex_decoder_ctl(decoder, SPEEX_SET_SAMPLING_RATE, &rate);
        int16_t* frame = out.data();
        bool whole = true;
        for (const SpeexPacket& packet : sine.mPackets)
        {
            speex_bits_read_from(&bits, reinterpret_cast<const char*>(packet.data()), static_cast<int>(packet.size()));
            whole = speex_decode_int(decoder, &bits, frame) == 0 && whole;
            frame += sine.mFrameSamples;
        }
        speex_decoder_destroy(decoder);
        if (!whole)
        {
            state.SkipWithError("the packets did not decode whole");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    speex_bits_destroy(&bits);
    state.counters["RealTime"] = benchmark::Counter(VoiceBenchSeconds(), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DecodeSpeexVoice_SpeexDecodeInt)->Unit(benchmark::kMillisecond);

} // namespace
