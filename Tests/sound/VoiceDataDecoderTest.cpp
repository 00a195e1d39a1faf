// Speex voice data decoded from its stored form: sines encoded by the library's own encoder at each
// mode come back with their length, level and pitch; outputs of any size are filled with whole
// frames then zeros; packets of any size decode; hostile layouts and packets are refused or silent.

#include "sound/VoiceDataDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "support/ConsoleCapture.h"
#include "support/SpeexVoiceFixture.h"

namespace
{

constexpr int32_t kVoiceSineFrames = 50; // one second at every mode
constexpr int16_t kVoiceUnwritten = 0x5A5A;

double VoiceRms(const int16_t* samples, size_t count)
{
    double energy = 0.0;
    for (size_t i = 0; i < count; ++i)
        energy += static_cast<double>(samples[i]) * samples[i];
    return count > 0 ? std::sqrt(energy / static_cast<double>(count)) : 0.0;
}

size_t VoiceZeroCrossings(const std::vector<int16_t>& samples)
{
    size_t crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    return crossings;
}

bool VoiceAllZero(const int16_t* samples, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (samples[i] != 0)
            return false;
    return true;
}

// Every packet of the voice decoded by a fresh decoder into an output of exactly its frames.
std::vector<int16_t> VoiceDecodeWhole(VoiceData& voice)
{
    VoiceDataDecoder decoder;
    if (!decoder.InitDecoder(voice))
        return {};
    std::vector<int16_t> out(static_cast<size_t>(decoder.GetPacketCount()) * static_cast<size_t>(voice.mPacketSamples),
                             kVoiceUnwritten);
    EXPECT_TRUE(decoder.DecodeAll(out.data(), static_cast<uint32_t>(out.size() * sizeof(int16_t))));
    return out;
}

std::vector<SpeexPacket> VoicePacketsOf(const SpeexSine& sine, std::initializer_list<size_t> indices)
{
    std::vector<SpeexPacket> packets;
    for (size_t i : indices)
        packets.push_back(sine.mPackets[i]);
    return packets;
}

class VoiceDataDecoderModes : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(VoiceDataDecoderModes, SineKeepsItsLengthLevelAndPitch)
{
    const int32_t mode = GetParam();
    const SpeexSine sine = EncodeSpeexSine(mode, kVoiceSineFrames);
    ASSERT_EQ(sine.mPackets.size(), static_cast<size_t>(kVoiceSineFrames));
    VoiceData voice;
    ASSERT_TRUE(LoadSpeexSine(sine, voice));
    voice.mPacketSamples = 0; // set-up takes the decoder's own frame size

    VoiceDataDecoder decoder;
    ASSERT_TRUE(decoder.InitDecoder(voice));
    EXPECT_EQ(voice.mPacketSamples, 160 << mode);
    std::vector<int16_t> out(sine.mSamples.size(), kVoiceUnwritten);
    EXPECT_TRUE(decoder.DecodeAll(out.data(), static_cast<uint32_t>(out.size() * sizeof(int16_t))));

    EXPECT_EQ(static_cast<size_t>(decoder.GetPacketCount()) * static_cast<size_t>(voice.mPacketSamples),
              sine.mSamples.size());
    const double source = VoiceRms(sine.mSamples.data(), sine.mSamples.size());
    EXPECT_NEAR(VoiceRms(out.data(), out.size()) / source, 1.0, 0.05);
    const double crossings = static_cast<double>(VoiceZeroCrossings(sine.mSamples));
    EXPECT_NEAR(static_cast<double>(VoiceZeroCrossings(out)) / crossings, 1.0, 0.05);
}

TEST_P(VoiceDataDecoderModes, OnePacketIntoALargerOutputLeavesZerosAfterOneFrame)
{
    const int32_t mode = GetParam();
    const SpeexSine sine = EncodeSpeexSine(mode, 12);
    VoiceData voice;
    ASSERT_TRUE(LoadSpeexPackets(VoicePacketsOf(sine, {10}), mode, sine.mSampleRate, sine.mFrameSamples, voice));

    VoiceDataDecoder decoder;
    ASSERT_TRUE(decoder.InitDecoder(voice));
    const size_t frame = static_cast<size_t>(voice.mPacketSamples);
    std::vector<int16_t> out(4 * frame, kVoiceUnwritten);
    EXPECT_TRUE(decoder.DecodeAll(out.data(), static_cast<uint32_t>(out.size() * sizeof(int16_t))));
    EXPECT_GT(VoiceRms(out.data(), frame), 100.0);
    for (size_t i = 0; i < frame; ++i)
        ASSERT_NE(out[i], kVoiceUnwritten) << i;
    EXPECT_TRUE(VoiceAllZero(out.data() + frame, out.size() - frame));
}

INSTANTIATE_TEST_SUITE_P(Speex, VoiceDataDecoderModes, ::testing::Values(0, 1, 2));

TEST(VoiceDataDecoder, AShortOutputTakesOnlyTheWholeFramesThatFitThenZeros)
{
    const SpeexSine sine = EncodeSpeexSine(1, 5);
    VoiceData voice;
    ASSERT_TRUE(LoadSpeexSine(sine, voice));
    const std::vector<int16_t> whole = VoiceDecodeWhole(voice);
    const size_t frame = static_cast<size_t>(sine.mFrameSamples);
    ASSERT_EQ(whole.size(), 5 * frame);

    struct Case
    {
        uint32_t bytes;
        size_t frames;
    };
    const uint32_t frameBytes = static_cast<uint32_t>(frame * sizeof(int16_t));
    const Case cases[] = {{0, 0}, {frameBytes - 1, 0}, {2 * frameBytes + frameBytes / 2 + 1, 2}, {4 * frameBytes, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        VoiceDataDecoder decoder;
        ASSERT_TRUE(decoder.InitDecoder(voice));
        // One sample of room past the output shows that nothing is written beyond it.
        std::vector<int16_t> out(c.bytes / sizeof(int16_t) + 2, kVoiceUnwritten);
        EXPECT_FALSE(decoder.DecodeAll(out.data(), c.bytes));
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<long>(c.frames * frame), whole.begin()));
        const auto* bytes = reinterpret_cast<const uint8_t*>(out.data());
        for (size_t b = c.frames * frameBytes; b < c.bytes; ++b)
            ASSERT_EQ(bytes[b], 0) << b;
        EXPECT_EQ(bytes[c.bytes], 0x5A);
    }
}

TEST(VoiceDataDecoder, PacketsOfAnySizeDecodeAsTheirFrame)
{
    const SpeexSine sine = EncodeSpeexSine(0, 12);
    const std::vector<SpeexPacket> plain = VoicePacketsOf(sine, {8, 9, 10});
    VoiceData reference;
    ASSERT_TRUE(LoadSpeexPackets(plain, 0, sine.mSampleRate, sine.mFrameSamples, reference));
    const std::vector<int16_t> expected = VoiceDecodeWhole(reference);
    ASSERT_FALSE(expected.empty());

    // Bytes after a frame are not read by its decode: padding makes packets of any size.
    for (size_t size : {size_t{256}, size_t{257}, size_t{2000}, size_t{2001}, size_t{9000}})
    {
        SCOPED_TRACE(size);
        std::vector<SpeexPacket> padded = plain;
        for (SpeexPacket& packet : padded)
            packet.resize(size, 0);
        VoiceData voice;
        ASSERT_TRUE(LoadSpeexPackets(padded, 0, sine.mSampleRate, sine.mFrameSamples, voice));
        EXPECT_EQ(VoiceDecodeWhole(voice), expected);
    }
}

TEST(VoiceDataDecoder, AFailedPacketGivesASilentFrameAndNoBytes)
{
    const SpeexSine sine = EncodeSpeexSine(0, 12);
    std::vector<SpeexPacket> packets = VoicePacketsOf(sine, {9, 10, 11});
    packets[1] = SpeexPacket{0x50}; // a narrowband frame of a mode the library does not have
    VoiceData voice;
    ASSERT_TRUE(LoadSpeexPackets(packets, 0, sine.mSampleRate, sine.mFrameSamples, voice));
    const size_t frame = static_cast<size_t>(sine.mFrameSamples);

    VoiceDataDecoder decoder;
    ASSERT_TRUE(decoder.InitDecoder(voice));
    std::vector<int16_t> one(frame, kVoiceUnwritten);
    EXPECT_EQ(decoder.DecodePacket(1, one.data()), 0);
    EXPECT_TRUE(VoiceAllZero(one.data(), frame));
    for (int32_t index : {-1, 3})
    {
        std::fill(one.begin(), one.end(), kVoiceUnwritten);
        EXPECT_EQ(decoder.DecodePacket(index, one.data()), 0) << index;
        EXPECT_TRUE(VoiceAllZero(one.data(), frame)) << index;
    }
    EXPECT_EQ(decoder.DecodePacket(0, one.data()), static_cast<int32_t>(frame * sizeof(int16_t)));

    ASSERT_TRUE(decoder.InitDecoder(voice));
    std::vector<int16_t> all(3 * frame, kVoiceUnwritten);
    EXPECT_FALSE(decoder.DecodeAll(all.data(), static_cast<uint32_t>(all.size() * sizeof(int16_t))));
    EXPECT_GT(VoiceRms(all.data(), frame), 100.0);
    EXPECT_TRUE(VoiceAllZero(all.data() + frame, frame));
    EXPECT_NE(all[2 * frame], kVoiceUnwritten);
}

TEST(VoiceDataDecoder, RefusedLayoutsSetUpNothingAndDecodeSilence)
{
    const SpeexSine sine = EncodeSpeexSine(0, 3);
    struct Case
    {
        const char* name;
        std::function<void(VoiceData&)> spoil;
    };
    const Case cases[] = {
        {"mode below the list", [](VoiceData& v) { v.mMode = -1; }},
        {"mode past the list", [](VoiceData& v) { v.mMode = 3; }},
        {"enciphered packets", [](VoiceData& v) { v.mbEncrypted = true; }},
        {"an empty packet", [](VoiceData& v) { v.mPacketPositions[1] = v.mPacketPositions[0]; }},
        {"positions falling", [](VoiceData& v) { v.mPacketPositions[2] = v.mPacketPositions[1] - 1; }},
        {"first position negative", [](VoiceData& v) { v.mPacketPositions[0] = -4; }},
        {"last packet at the block's end", [](VoiceData& v) { v.mPacketPositions[2] = v.mAllPacketsSize; }},
        {"block size negative", [](VoiceData& v) { v.mAllPacketsSize = -1; }},
        {"block past the kept stream", [](VoiceData& v) { v.mAllPacketsSize += 1; }},
        {"no packet stream", [](VoiceData& v) { v.mpPacketStream = nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VoiceData voice;
        ASSERT_TRUE(LoadSpeexSine(sine, voice));
        c.spoil(voice);
        ConsoleCapture console;
        VoiceDataDecoder decoder;
        EXPECT_FALSE(decoder.InitDecoder(voice));
        EXPECT_FALSE(decoder.IsSetUp());
        EXPECT_EQ(console.TextsOf("VoiceData").size(), 1u);
        std::vector<int16_t> out(3 * static_cast<size_t>(sine.mFrameSamples), kVoiceUnwritten);
        EXPECT_EQ(decoder.DecodePacket(0, out.data()), 0);
        EXPECT_EQ(out[0], kVoiceUnwritten);
        EXPECT_FALSE(decoder.DecodeAll(out.data(), static_cast<uint32_t>(out.size() * sizeof(int16_t))));
        EXPECT_TRUE(VoiceAllZero(out.data(), out.size()));
    }
}

TEST(VoiceDataDecoder, AVoiceWithoutPacketsZeroFillsTheOutput)
{
    VoiceData voice;
    ASSERT_TRUE(LoadSpeexPackets({}, 2, SpeexModeSampleRate(2), 640, voice));
    VoiceDataDecoder decoder;
    ASSERT_TRUE(decoder.InitDecoder(voice));
    std::vector<int16_t> out(100, kVoiceUnwritten);
    EXPECT_TRUE(decoder.DecodeAll(out.data(), static_cast<uint32_t>(out.size() * sizeof(int16_t))));
    EXPECT_TRUE(VoiceAllZero(out.data(), out.size()));
}

TEST(VoiceDataDecoder, ShutDownDecodesNothingAndASecondSetUpStartsAfresh)
{
    const SpeexSine sine = EncodeSpeexSine(2, 4);
    VoiceData voice;
    ASSERT_TRUE(LoadSpeexSine(sine, voice));
    const std::vector<int16_t> whole = VoiceDecodeWhole(voice);

    VoiceDataDecoder decoder;
    ASSERT_TRUE(decoder.InitDecoder(voice));
    std::vector<int16_t> out(whole.size(), kVoiceUnwritten);
    ASSERT_GT(decoder.DecodePacket(0, out.data()), 0);
    ASSERT_TRUE(decoder.InitDecoder(voice));
    EXPECT_TRUE(decoder.DecodeAll(out.data(), static_cast<uint32_t>(out.size() * sizeof(int16_t))));
    EXPECT_EQ(out, whole);

    decoder.ShutdownDecoder();
    decoder.ShutdownDecoder();
    EXPECT_FALSE(decoder.IsSetUp());
    std::fill(out.begin(), out.end(), kVoiceUnwritten);
    EXPECT_EQ(decoder.DecodePacket(0, out.data()), 0);
    EXPECT_EQ(out[0], kVoiceUnwritten);
}

} // namespace
