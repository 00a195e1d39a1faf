#include "RecordingDeviceFixture.h"

#include "d3d11/recording/RecycledBlocks.h"

#include <cstring>
#include <vector>

namespace
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

// Large subresources come from blocks released textures of the same size handed back. Such a block
// holds its last owner's bytes; a texture made over it reads as zeros unless it is a staging one.
class RecordingTextureMemoryTest : public RecordingDeviceTest
{
protected:
    static constexpr UINT kSide = 256; // RGBA8: 256 KiB, a block that is kept
    static constexpr size_t kBytes = static_cast<size_t>(kSide) * kSide * 4;

    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        d3d11rec::FreeRecycledBlocks();
    }

    Ref<ID3D11Texture2D> MakeTexture(D3D11_USAGE usage, UINT bind, UINT cpu, const void* initial = nullptr)
    {
        const D3D11_TEXTURE2D_DESC desc = Texture2D(kSide, kSide, DXGI_FORMAT_R8G8B8A8_UNORM, usage, bind, cpu);
        const D3D11_SUBRESOURCE_DATA data{initial, kSide * 4, 0};
        Ref<ID3D11Texture2D> texture;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, initial ? &data : nullptr, texture.Out()));
        return texture;
    }

    Ref<ID3D11Texture2D> MakeStaging(const void* initial = nullptr)
    {
        return MakeTexture(D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE, initial);
    }

    // A texture whose bytes were all `value`, released: its block is kept.
    void ReleaseWrittenTexture(uint8_t value)
    {
        d3d11rec::FreeRecycledBlocks();
        const std::vector<uint8_t> bytes(kBytes, value);
        Ref<ID3D11Texture2D> texture = MakeStaging(bytes.data());
        ASSERT_EQ(bytes, d3d11rec::ReadBack(texture.Get(), 0));
        texture.Reset();
        ASSERT_EQ(kBytes, d3d11rec::RecycledBytes());
    }
};

TEST_F(RecordingTextureMemoryTest, ATextureOverAKeptBlockReadsAsZerosWhateverReachesIt)
{
    struct Case
    {
        const char* path;
        uint8_t firstTexel; // what the first texel's bytes read as; every other byte reads 0
        std::vector<uint8_t> (*read)(ID3D11DeviceContext1* context, ID3D11Texture2D* fresh, ID3D11Texture2D* staging);
    };
    const Case cases[] = {
        {"read back", 0,
         [](ID3D11DeviceContext1*, ID3D11Texture2D* fresh, ID3D11Texture2D*) { return d3d11rec::ReadBack(fresh, 0); }},
        {"copied out and mapped", 0,
         [](ID3D11DeviceContext1* context, ID3D11Texture2D* fresh, ID3D11Texture2D* staging) {
             context->CopyResource(staging, fresh);
             D3D11_MAPPED_SUBRESOURCE mapped{};
             std::vector<uint8_t> bytes;
             if (context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped) == S_OK)
             {
                 const auto* data = static_cast<const uint8_t*>(mapped.pData);
                 bytes.assign(data, data + kBytes);
                 context->Unmap(staging, 0);
             }
             return bytes;
         }},
        {"partly updated", 9,
         [](ID3D11DeviceContext1* context, ID3D11Texture2D* fresh, ID3D11Texture2D*) {
             const uint8_t texel[4] = {9, 9, 9, 9};
             const D3D11_BOX box{0, 0, 0, 1, 1, 1};
             context->UpdateSubresource(fresh, 0, &box, texel, 4, 0);
             return d3d11rec::ReadBack(fresh, 0);
         }},
    };
    for (const Case& c : cases)
    {
        ReleaseWrittenTexture(0x5a);
        Ref<ID3D11Texture2D> fresh = MakeTexture(D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0);
        EXPECT_EQ(0u, d3d11rec::RecycledBytes()) << c.path << ": the kept block was taken";
        Ref<ID3D11Texture2D> staging = MakeStaging();
        std::vector<uint8_t> expected(kBytes, 0);
        std::memset(expected.data(), c.firstTexel, 4);
        EXPECT_EQ(expected, c.read(mContext.Get(), fresh.Get(), staging.Get())) << c.path;
    }
}

TEST_F(RecordingTextureMemoryTest, AStagingTextureTakesAKeptBlockAndHoldsWhatIsWritten)
{
    ReleaseWrittenTexture(0x5a);
    const std::vector<uint8_t> initial(kBytes, 3);
    Ref<ID3D11Texture2D> made = MakeStaging(initial.data());
    EXPECT_EQ(0u, d3d11rec::RecycledBytes()) << "the kept block was taken";
    EXPECT_EQ(initial, d3d11rec::ReadBack(made.Get(), 0)) << "initial data covers what the block held";
    made.Reset();

    Ref<ID3D11Texture2D> streamed = MakeStaging();
    EXPECT_EQ(0u, d3d11rec::RecycledBytes()) << "the kept block was taken";
    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(S_OK, mContext->Map(streamed.Get(), 0, D3D11_MAP_READ_WRITE, 0, &mapped));
    ASSERT_EQ(kSide * 4, mapped.RowPitch);
    std::vector<uint8_t> written(kBytes);
    for (size_t i = 0; i < kBytes; ++i)
        written[i] = static_cast<uint8_t>(i * 7);
    std::memcpy(mapped.pData, written.data(), kBytes);
    mContext->Unmap(streamed.Get(), 0);
    EXPECT_EQ(written, d3d11rec::ReadBack(streamed.Get(), 0));
}

TEST_F(RecordingTextureMemoryTest, KeptBlocksGoWithTheDevice)
{
    ReleaseWrittenTexture(1);
    mContext.Reset();
    mDevice.Reset();
    EXPECT_EQ(0u, d3d11rec::RecycledBytes());
    ASSERT_EQ(S_OK, MakeDevice());
}
} // namespace
