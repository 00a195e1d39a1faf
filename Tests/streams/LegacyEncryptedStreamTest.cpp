#include "StreamTestSupport.h"
#include "core/text/Symbol.h"
#include "streams/Blowfish.h"
#include "streams/DataStreamLegacyEncrypted.h"
#include "streams/MemoryStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{

// The stored form of plain bytes after a header of headerLength bytes.
std::vector<uint8_t> Encode(const Blowfish& cipher, uint32_t version, uint32_t headerLength,
                            const std::vector<uint8_t>& plain)
{
    uint32_t block = 0, a = 0, b = 0;
    DataStreamLegacyEncrypted::GetScheme(version, block, a, b);
    std::vector<uint8_t> stored(headerLength, 0xAB);
    for (size_t at = 0; at < plain.size(); at += block)
    {
        std::vector<uint8_t> piece(plain.begin() + at, plain.begin() + std::min(plain.size(), at + block));
        if (piece.size() == block)
            EncodeLegacyBlock(cipher, version, at / block, piece.data());
        stored.insert(stored.end(), piece.begin(), piece.end());
    }
    return stored;
}

class CountingBuffer : public DataStream
{
public:
    explicit CountingBuffer(const Ptr<DataStream>& inner) : DataStream(ResourceAddress()), mpInner(inner) {}
    bool ReadBlocking(DataStreamOp& op) override
    {
        ++mReads;
        return mpInner->ReadBlocking(op);
    }
    bool WriteBlocking(DataStreamOp& op) override { return mpInner->WriteBlocking(op); }
    void GetInfo(DataStreamInfo& info, uint32_t flags) override { mpInner->GetInfo(info, flags); }
    Ptr<DataStream> mpInner;
    int mReads = 0;
};

TEST(LegacyEncryptedStreamThreaded, EveryVersionReadsBackThePlainBytes)
{
    Ptr<Blowfish> cipher(new Blowfish("legacy test key"));
    for (uint32_t version : {1u, 2u, 3u})
    {
        SCOPED_TRACE(version);
        std::vector<uint8_t> plain = PatternBytes(0x100 * 40 + 77, version);
        std::vector<uint8_t> stored = Encode(*cipher, version, 4, plain);
        EXPECT_NE(0, std::memcmp(stored.data() + 4, plain.data(), 64));
        Ptr<DataStream> under = CreateBufferStream(ResourceAddress(), stored.data(), stored.size());
        Ptr<DataStream> stream(new DataStreamLegacyEncrypted(under, ResourceAddress(), cipher, version, 4));
        std::vector<uint8_t> out(plain.size() + 50);
        uint32_t n = 0;
        ASSERT_TRUE(ReadAt(stream.Get(), 4, out.data(), static_cast<uint32_t>(out.size()), &n));
        ASSERT_EQ(n, plain.size());
        EXPECT_EQ(0, std::memcmp(out.data(), plain.data(), plain.size()));
        // The last, short block comes back as stored; a read that crosses a block boundary works.
        ASSERT_TRUE(ReadAt(stream.Get(), 4 + 0x3F, out.data(), 0x90, &n));
        EXPECT_EQ(0, std::memcmp(out.data(), plain.data() + 0x3F, 0x90));
        EXPECT_EQ(stream->GetSize(), stored.size());
        EXPECT_FALSE(ReadAt(stream.Get(), 2, out.data(), 4, &n));
        EXPECT_FALSE(WriteAt(stream.Get(), 4, out.data(), 4, &n));
    }
}

TEST(LegacyEncryptedStreamThreaded, ReadsInsideOneBlockReadTheStreamOnce)
{
    Ptr<Blowfish> cipher(new Blowfish("k"));
    std::vector<uint8_t> plain = PatternBytes(1000, 2);
    std::vector<uint8_t> stored = Encode(*cipher, 1, 8, plain);
    CountingBuffer* counting = new CountingBuffer(CreateBufferStream(ResourceAddress(), stored.data(), stored.size()));
    Ptr<DataStream> under(counting);
    Ptr<DataStream> stream(new DataStreamLegacyEncrypted(under, ResourceAddress(), cipher, 1, 8));
    uint8_t out[8];
    uint32_t n = 0;
    ASSERT_TRUE(ReadAt(stream.Get(), 8 + 2, out, 8, &n));
    ASSERT_TRUE(ReadAt(stream.Get(), 8 + 20, out, 8, &n));
    EXPECT_EQ(counting->mReads, 1);
    EXPECT_EQ(0, std::memcmp(out, plain.data() + 20, 8));
}

} // namespace
