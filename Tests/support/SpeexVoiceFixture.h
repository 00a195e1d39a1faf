#pragma once

// Speex voice data made with the library's own encoder: a 1 kHz sine at the sample rate of a mode
// (8, 16 or 32 kHz), cut into one packet per frame; the VoiceData members that describe packets;
// and the stored form that the engine's meta stream writer makes of a voice (its members, then the
// packet block in the same section), read back so that its packets come from the kept stream.

#include <cmath>
#include <cstdint>
#include <vector>

#include <speex/speex.h>

#include "sound/VoiceData.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

using SpeexPacket = std::vector<uint8_t>;

struct SpeexSine
{
    int32_t mMode = 0;
    int32_t mSampleRate = 0;
    int32_t mFrameSamples = 0;
    std::vector<int16_t> mSamples; // the source, a whole number of frames
    std::vector<SpeexPacket> mPackets;
};

inline constexpr double kSpeexSineFrequency = 1000.0;

inline int32_t SpeexModeSampleRate(int32_t mode)
{
    return 8000 << mode;
}

// `frames` frames of a sine of the given amplitude, encoded at the given quality.
inline SpeexSine EncodeSpeexSine(int32_t mode, int32_t frames, double amplitude = 8000.0, int quality = 8)
{
    SpeexSine sine;
    sine.mMode = mode;
    sine.mSampleRate = SpeexModeSampleRate(mode);
    void* encoder = speex_encoder_init(speex_lib_get_mode(mode));
    if (encoder == nullptr)
        return sine;
    speex_encoder_ctl(encoder, SPEEX_SET_QUALITY, &quality);
    spx_int32_t rate = sine.mSampleRate;
    speex_encoder_ctl(encoder, SPEEX_SET_SAMPLING_RATE, &rate);
    speex_encoder_ctl(encoder, SPEEX_GET_FRAME_SIZE, &sine.mFrameSamples);
    sine.mSamples.resize(static_cast<size_t>(frames) * static_cast<size_t>(sine.mFrameSamples));
    for (size_t i = 0; i < sine.mSamples.size(); ++i)
    {
        const double t = static_cast<double>(i) / sine.mSampleRate;
        sine.mSamples[i] = static_cast<int16_t>(std::lrint(amplitude * std::sin(2.0 * M_PI * kSpeexSineFrequency * t)));
    }
    SpeexBits bits;
    speex_bits_init(&bits);
    std::vector<int16_t> frame(static_cast<size_t>(sine.mFrameSamples));
    char bytes[2000];
    for (int32_t f = 0; f < frames; ++f)
    {
        // The encoder may change its input.
        frame.assign(sine.mSamples.begin() + static_cast<long>(f) * sine.mFrameSamples,
                     sine.mSamples.begin() + static_cast<long>(f + 1) * sine.mFrameSamples);
        speex_bits_reset(&bits);
        speex_encode_int(encoder, frame.data(), &bits);
        const int size = speex_bits_write(&bits, bytes, static_cast<int>(sizeof(bytes)));
        sine.mPackets.emplace_back(bytes, bytes + size);
    }
    speex_bits_destroy(&bits);
    speex_encoder_destroy(encoder);
    return sine;
}

// The members of a voice whose packets are stored one after another, in order.
inline VoiceData DescribeSpeexPackets(const std::vector<SpeexPacket>& packets, int32_t mode, int32_t sampleRate,
                                      int32_t frameSamples)
{
    VoiceData voice;
    voice.mMode = mode;
    voice.mSampleRate = sampleRate;
    voice.mPacketSamples = frameSamples;
    int32_t at = 0;
    for (const SpeexPacket& packet : packets)
    {
        voice.mPacketPositions.Push(at);
        at += static_cast<int32_t>(packet.size());
    }
    voice.mAllPacketsSize = at;
    voice.mLength =
        sampleRate > 0 ? static_cast<float>(packets.size()) * static_cast<float>(frameSamples) / sampleRate : 0.0f;
    return voice;
}

inline VoiceData DescribeSpeexSine(const SpeexSine& sine)
{
    return DescribeSpeexPackets(sine.mPackets, sine.mMode, sine.mSampleRate, sine.mFrameSamples);
}

inline std::vector<uint8_t> JoinSpeexPackets(const std::vector<SpeexPacket>& packets)
{
    std::vector<uint8_t> block;
    for (const SpeexPacket& packet : packets)
        block.insert(block.end(), packet.begin(), packet.end());
    return block;
}

// The stored voice: the members as the meta stream writer writes them, then `block` in the same
// section. A memory stream that owns its bytes.
inline Ptr<DataStream> WriteStoredSpeexVoice(const VoiceData& members, const std::vector<uint8_t>& block)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("voice.stored"), ResourceAddress::eScheme_Memory), nullptr);
    VoiceData copy = members;
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaSerializeObject(&stream, &copy, GetMetaClassDescription<VoiceData>());
    if (!block.empty())
        stream.WriteData(block.data(), static_cast<uint32_t>(block.size()));
    stream.Close();
    return target;
}

// Reads a stored voice; its packet stream then reads from `stored`, which it keeps.
inline bool ReadStoredSpeexVoice(const Ptr<DataStream>& stored, VoiceData& voice)
{
    MetaStream stream;
    if (!stream.Attach(stored, eMetaStreamMode_Read, MetaStreamParams()))
        return false;
    return MetaSerializeObject(&stream, &voice, GetMetaClassDescription<VoiceData>()) == eMetaOp_Succeed;
}

// The packets stored and read back as a voice of the given mode: what a loaded voice file holds.
inline bool LoadSpeexPackets(const std::vector<SpeexPacket>& packets, int32_t mode, int32_t sampleRate,
                             int32_t frameSamples, VoiceData& voice)
{
    const VoiceData members = DescribeSpeexPackets(packets, mode, sampleRate, frameSamples);
    return ReadStoredSpeexVoice(WriteStoredSpeexVoice(members, JoinSpeexPackets(packets)), voice);
}

inline bool LoadSpeexSine(const SpeexSine& sine, VoiceData& voice)
{
    return LoadSpeexPackets(sine.mPackets, sine.mMode, sine.mSampleRate, sine.mFrameSamples, voice);
}
