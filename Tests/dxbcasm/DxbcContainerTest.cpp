#include "dxbcasm/DxbcContainer.h"
#include "dxbcasm/DxbcSignature.h"
#include "dxbcasm/TestShaders.h"
#include "os/MD5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace dxbcasm;

namespace
{

uint32_t ContainerWordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, sizeof(v));
    return v;
}

void SetContainerWordAt(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    std::memcpy(bytes.data() + at, &v, sizeof(v));
}

// The checksum written out block by block, the way the format describes it: the message after
// byte 20 with a marker byte, and a last block whose first word is the bit count and whose last word
// is (bits >> 2) | 1; a tail of 56 bytes or more gets a block of its own before that one.
void ChecksumByPaddedMessage(const std::vector<uint8_t>& container, uint32_t out[4])
{
    std::vector<uint8_t> message(container.begin() + 20, container.end());
    const uint32_t bits = uint32_t(message.size()) * 8;
    const size_t whole = message.size() / 64 * 64;
    std::vector<uint8_t> padded(message.begin(), message.begin() + whole);
    std::vector<uint8_t> tail(message.begin() + whole, message.end());
    std::vector<uint8_t> last(64, 0);
    if (tail.size() >= 56)
    {
        tail.push_back(0x80);
        tail.resize(64, 0);
        padded.insert(padded.end(), tail.begin(), tail.end());
    }
    else
    {
        if (!tail.empty())
            std::memcpy(last.data() + 4, tail.data(), tail.size());
        last[4 + tail.size()] = 0x80;
    }
    std::memcpy(last.data(), &bits, 4);
    const uint32_t second = (bits >> 2) | 1;
    std::memcpy(last.data() + 60, &second, 4);
    padded.insert(padded.end(), last.begin(), last.end());
    out[0] = 0x67452301u;
    out[1] = 0xefcdab89u;
    out[2] = 0x98badcfeu;
    out[3] = 0x10325476u;
    for (size_t at = 0; at < padded.size(); at += 64)
        MD5Transform(out, padded.data() + at);
}

} // namespace

// Every tail length the last blocks can see (the part after byte 20 is whole words): none, the
// longest that shares a block with the counts, and those that need a block of their own.
TEST(DxbcContainer, ChecksumMatchesThePaddedMessageAtEveryTailLength)
{
    for (uint32_t dataSize = 0; dataSize <= 132; dataSize += 4)
    {
        std::vector<uint8_t> data(dataSize);
        for (uint32_t i = 0; i < dataSize; ++i)
            data[i] = uint8_t(i * 7 + 3);
        const std::vector<uint8_t> container = WriteContainer({{FourCC('T', 'E', 'S', 'T'), data}});
        uint32_t expected[4];
        ChecksumByPaddedMessage(container, expected);
        ParsedContainer parsed;
        std::string error;
        ASSERT_TRUE(ReadContainer(container.data(), container.size(), &parsed, &error)) << dataSize << ": " << error;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(expected[i], parsed.checksum[i]) << "data " << dataSize << " word " << i;
    }
}

TEST(DxbcContainer, KnownContainerChecksumIsRecomputed)
{
    const std::vector<uint8_t> blob = MakeTestShader(TestShader::ConstantColourPixel);
    uint32_t recomputed[4];
    ComputeChecksum(blob.data(), uint32_t(blob.size()), recomputed);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ContainerWordAt(blob, 4 + 4 * i), recomputed[i]) << i;
    uint32_t byPadding[4];
    ChecksumByPaddedMessage(blob, byPadding);
    EXPECT_EQ(0, std::memcmp(recomputed, byPadding, sizeof(recomputed)));
}

TEST(DxbcContainer, EachNamedBlobHasConsistentSizesAndOffsets)
{
    for (const TestShaderInfo& info : kTestShaders)
    {
        SCOPED_TRACE(info.name);
        const std::vector<uint8_t> blob = MakeTestShader(info.shader);
        ParsedContainer parsed;
        std::string error;
        ASSERT_TRUE(ReadContainer(blob.data(), blob.size(), &parsed, &error)) << error;
        EXPECT_EQ(blob.size(), parsed.totalSize);
        ASSERT_EQ(3u, parsed.chunks.size());
        EXPECT_EQ(kInputSignature, parsed.chunks[0].fourCC);
        EXPECT_EQ(kOutputSignature, parsed.chunks[1].fourCC);
        // Chunks follow the offset table back to back, each a whole number of words, the last ending
        // the container.
        uint32_t expectedOffset = kHeaderSize + 4 * uint32_t(parsed.chunks.size());
        for (size_t i = 0; i < parsed.chunks.size(); ++i)
        {
            EXPECT_EQ(expectedOffset, parsed.offsets[i]) << "chunk " << i;
            EXPECT_EQ(0u, parsed.chunks[i].data.size() % 4) << "chunk " << i;
            expectedOffset += 8 + uint32_t(parsed.chunks[i].data.size());
        }
        EXPECT_EQ(blob.size(), expectedOffset);

        const Chunk& program = parsed.chunks[2];
        ASSERT_GE(program.data.size(), 8u);
        const uint32_t version = ContainerWordAt(program.data, 0);
        const uint32_t major = (version >> 4) & 0xF;
        EXPECT_EQ(major >= 5 ? kShaderModel5 : kShaderModel4, program.fourCC);
        EXPECT_EQ(uint32_t(info.stage), version >> 16);
        // The length token counts every word of the program, itself and the version included.
        EXPECT_EQ(program.data.size() / 4, ContainerWordAt(program.data, 4));
        // The instructions' own lengths walk exactly to the end, the last being ret.
        size_t at = 8;
        uint32_t lastOpcode = 0;
        while (at < program.data.size())
        {
            const uint32_t token = ContainerWordAt(program.data, at);
            const uint32_t length = (token >> 24) & 0x7F;
            ASSERT_GT(length, 0u) << "at " << at;
            lastOpcode = token & 0x7FF;
            at += 4 * length;
        }
        EXPECT_EQ(program.data.size(), at);
        EXPECT_EQ(uint32_t(kOpRet), lastOpcode);
    }
}

// Changing any one byte of a container is caught: in the checksum itself or anywhere it covers.
TEST(DxbcContainer, AnyChangedByteIsRefused)
{
    for (const TestShaderInfo& info : kTestShaders)
    {
        const std::vector<uint8_t> blob = MakeTestShader(info.shader);
        for (size_t at = 0; at < blob.size(); ++at)
        {
            std::vector<uint8_t> changed = blob;
            changed[at] ^= 0x01;
            ParsedContainer parsed;
            EXPECT_FALSE(ReadContainer(changed.data(), changed.size(), &parsed)) << info.name << " byte " << at;
        }
    }
}

TEST(DxbcContainer, ChangedProgramByteFailsTheChecksumAlone)
{
    std::vector<uint8_t> blob = MakeTestShader(TestShader::PassThroughVertex);
    blob[blob.size() - 8] ^= 0x40;
    ParsedContainer parsed;
    std::string error;
    EXPECT_FALSE(ReadContainer(blob.data(), blob.size(), &parsed, &error));
    EXPECT_EQ("checksum mismatch", error);
}

// Damage to the frame of a container is named before any chunk data is read.
TEST(DxbcContainer, DamagedFrameIsRefusedWithItsReason)
{
    const std::vector<uint8_t> good = MakeTestShader(TestShader::TexturedPixel);
    struct Case
    {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
        const char* reasonStart;
    };
    const Case cases[] = {
        {"short", [](std::vector<uint8_t>& b) { b.resize(31); }, "shorter than the header"},
        {"magic", [](std::vector<uint8_t>& b) { b[0] = 'Q'; }, "no DXBC magic"},
        {"version", [](std::vector<uint8_t>& b) { SetContainerWordAt(b, 20, 2); }, "version 2"},
        {"total size", [](std::vector<uint8_t>& b) { SetContainerWordAt(b, 24, uint32_t(b.size()) + 4); },
         "total size"},
        {"truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() - 4); }, "total size"},
        {"chunk count", [](std::vector<uint8_t>& b) { SetContainerWordAt(b, 28, 0x40000000u); }, "chunk count"},
        {"offset beyond", [](std::vector<uint8_t>& b) { SetContainerWordAt(b, 32, 0xFFFFFFF0u); }, "chunk 0 offset"},
        {"offset into table", [](std::vector<uint8_t>& b) { SetContainerWordAt(b, 36, 32); }, "chunk 1 offset"},
        {"offset unaligned", [](std::vector<uint8_t>& b) { SetContainerWordAt(b, 32, 46); }, "chunk 0 offset"},
        {"chunk size beyond",
         [](std::vector<uint8_t>& b) { SetContainerWordAt(b, ContainerWordAt(b, 40) + 4, 0x7FFFFFFFu); },
         "chunk 2 size"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        ParsedContainer parsed;
        std::string error;
        EXPECT_FALSE(ReadContainer(bytes.data(), bytes.size(), &parsed, &error)) << c.what;
        EXPECT_EQ(0u, error.rfind(c.reasonStart, 0)) << c.what << ": " << error;
    }
}
