// libFuzzer target of Speex voice data: the input is read as a meta stream holding a VoiceData (its
// members, then its packet block), and a voice that reads is decoded whole into a fixed 64 KiB
// output. A refused set-up leaves the output all zeros; a decode writes only inside the output,
// never past it. With VOICE_DATA_FUZZ_SEEDS=<folder> set, seeds are first written there by the
// engine's meta stream writer: sines encoded at each mode, a voice of packets padded past the
// decoder's inline buffer, and a voice without packets.

#include "FuzzSupport.h"
#include "sound/SoundStartUp.h"
#include "sound/VoiceData.h"
#include "sound/VoiceDataDecoder.h"
#include "support/SpeexVoiceFixture.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
constexpr uint32_t kVoiceFuzzOutputBytes = 64 * 1024;
constexpr size_t kVoiceFuzzGuardSamples = 64;
constexpr int16_t kVoiceFuzzGuard = 0x3C3C;

void WriteVoiceSeeds(const char* folder)
{
    int seed = 0;
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        const SpeexSine sine = EncodeSpeexSine(mode, 6);
        WriteSeedFile(folder, seed++, ".voice",
                      WriteStoredSpeexVoice(DescribeSpeexSine(sine), JoinSpeexPackets(sine.mPackets)));
    }
    SpeexSine padded = EncodeSpeexSine(1, 3);
    for (SpeexPacket& packet : padded.mPackets)
        packet.resize(300, 0);
    WriteSeedFile(folder, seed++, ".voice",
                  WriteStoredSpeexVoice(DescribeSpeexSine(padded), JoinSpeexPackets(padded.mPackets)));
    WriteSeedFile(folder, seed++, ".voice", WriteStoredSpeexVoice(DescribeSpeexPackets({}, 0, 8000, 160), {}));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToSound);
    if (const char* folder = std::getenv("VOICE_DATA_FUZZ_SEEDS"))
        WriteVoiceSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VoiceData voice;
    if (!ReadFuzzObject(FuzzInputStream(data, size), voice))
        return 0;
    static std::vector<int16_t> sOutput(kVoiceFuzzOutputBytes / sizeof(int16_t) + kVoiceFuzzGuardSamples);
    std::fill(sOutput.begin(), sOutput.end(), kVoiceFuzzGuard);
    VoiceDataDecoder decoder;
    const bool setUp = decoder.InitDecoder(voice);
    decoder.DecodeAll(sOutput.data(), kVoiceFuzzOutputBytes);
    const size_t samples = kVoiceFuzzOutputBytes / sizeof(int16_t);
    for (size_t i = samples; i < sOutput.size(); ++i)
        if (sOutput[i] != kVoiceFuzzGuard)
            std::abort();
    if (!setUp)
    {
        for (size_t i = 0; i < samples; ++i)
            if (sOutput[i] != 0)
                std::abort();
    }
    return 0;
}
