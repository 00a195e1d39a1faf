#include "RecordingDeviceFixture.h"

#include "d3d11/recording/MemoryObjects.h"

#include <cstring>
#include <vector>

namespace
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

// A buffer made from initial data of one repeated word keeps the word instead of copying it; every
// way of reaching its bytes must still see exactly the initial data.
class RecordingBufferInitialDataTest : public RecordingDeviceTest
{
protected:
    static bool IsKeptAsWord(ID3D11Resource* resource)
    {
        return d3d11rec::AsMemoryResource(resource)->subresources[0].bytes.IsUniform();
    }

    static std::vector<uint8_t> Words(size_t count, uint32_t word)
    {
        std::vector<uint8_t> bytes(count * 4);
        for (size_t i = 0; i < count; ++i)
            std::memcpy(bytes.data() + i * 4, &word, 4);
        return bytes;
    }

    Ref<ID3D11Buffer> MakeImmutable(const std::vector<uint8_t>& initial)
    {
        return MakeBuffer(static_cast<UINT>(initial.size()), D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0,
                          initial.data());
    }
};

TEST_F(RecordingBufferInitialDataTest, OneRepeatedWordIsKeptAndReadsAsTheInitialData)
{
    std::vector<uint8_t> lastDiffers = Words(2048, 0xFF000000u);
    lastDiffers.back() = 0x7F;
    std::vector<uint8_t> firstDiffers = Words(2048, 0x01020304u);
    firstDiffers[0] = 0;
    std::vector<uint8_t> oddSize(4099, 0x11); // every byte the same, but not whole words
    struct Case
    {
        const char* name;
        std::vector<uint8_t> initial;
        bool kept;
    };
    const Case cases[] = {
        {"colour stream", Words(65535, 0xFF000000u), true},
        {"zeros", Words(2048, 0), true},
        {"last byte differs", lastDiffers, false},
        {"first byte differs", firstDiffers, false},
        {"not whole words", oddSize, false},
        {"small", Words(16, 0xFF000000u), false},
    };
    for (const Case& c : cases)
    {
        Ref<ID3D11Buffer> buffer = MakeImmutable(c.initial);
        ASSERT_TRUE(buffer) << c.name;
        EXPECT_EQ(c.kept, IsKeptAsWord(buffer.Get())) << c.name;
        EXPECT_EQ(c.initial, d3d11rec::ReadBack(buffer.Get(), 0)) << c.name;
    }
}

// The kept word is written out before a copy reads it or a partial write lands on it.
TEST_F(RecordingBufferInitialDataTest, CopiesAndPartialWritesSeeTheKeptWord)
{
    const std::vector<uint8_t> initial = Words(4096, 0xFF000000u);
    const UINT bytes = static_cast<UINT>(initial.size());

    Ref<ID3D11Buffer> source = MakeImmutable(initial);
    Ref<ID3D11Buffer> staging = MakeBuffer(bytes, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ);
    mContext->CopyResource(staging.Get(), source.Get());
    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(S_OK, mContext->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped));
    EXPECT_EQ(0, std::memcmp(mapped.pData, initial.data(), initial.size()));
    mContext->Unmap(staging.Get(), 0);

    Ref<ID3D11Buffer> target = MakeBuffer(bytes, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, initial.data());
    ASSERT_TRUE(IsKeptAsWord(target.Get()));
    const uint32_t word = 0x12345678u;
    const D3D11_BOX box{8, 0, 0, 12, 1, 1};
    mContext->UpdateSubresource(target.Get(), 0, &box, &word, 0, 0);
    std::vector<uint8_t> expected = initial;
    std::memcpy(expected.data() + 8, &word, 4);
    EXPECT_EQ(expected, d3d11rec::ReadBack(target.Get(), 0));
}
} // namespace
