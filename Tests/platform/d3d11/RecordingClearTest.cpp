#include "RecordingDeviceFixture.h"

#include "d3d11/recording/MemoryObjects.h"

#include <cstring>

namespace
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

// A cleared target keeps the clear as one texel; every way of reaching its bytes must see the
// cleared bytes as if they had been written, and what follows must land on top of them.
class RecordingClearTest : public RecordingDeviceTest
{
protected:
    static constexpr UINT kSide = 4;
    static constexpr size_t kBytes = kSide * kSide * 4;

    Ref<ID3D11Texture2D> MakeTarget(DXGI_FORMAT format = DXGI_FORMAT_R8G8B8A8_UNORM)
    {
        D3D11_TEXTURE2D_DESC desc = Texture2D(kSide, kSide, format, D3D11_USAGE_DEFAULT,
                                              D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE, 0);
        Ref<ID3D11Texture2D> texture;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, texture.Out()));
        return texture;
    }

    Ref<ID3D11Texture2D> MakeStaging()
    {
        D3D11_TEXTURE2D_DESC desc = Texture2D(kSide, kSide, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_STAGING, 0,
                                              D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE);
        Ref<ID3D11Texture2D> texture;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, texture.Out()));
        return texture;
    }

    void Clear(ID3D11Texture2D* texture, const FLOAT (&colour)[4])
    {
        Ref<ID3D11RenderTargetView> view;
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(texture, nullptr, view.Out()));
        mContext->ClearRenderTargetView(view.Get(), colour);
    }

    static bool IsKeptAsTexel(ID3D11Resource* resource)
    {
        return d3d11rec::AsMemoryResource(resource)->subresources[0].bytes.IsUniform();
    }

    // Every texel of a kSide x kSide RGBA8 surface.
    static std::vector<uint8_t> Uniform(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        std::vector<uint8_t> bytes(kBytes);
        for (size_t i = 0; i < kBytes; i += 4)
        {
            bytes[i] = r;
            bytes[i + 1] = g;
            bytes[i + 2] = b;
            bytes[i + 3] = a;
        }
        return bytes;
    }
};

constexpr FLOAT kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr FLOAT kBlue[4] = {0.0f, 0.0f, 1.0f, 0.0f};

TEST_F(RecordingClearTest, AClearIsKeptAsOneTexelAndReadsAsEveryByte)
{
    struct Case
    {
        DXGI_FORMAT format;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, Uniform(255, 0, 0, 255)},
        {DXGI_FORMAT_B8G8R8A8_UNORM, Uniform(0, 0, 255, 255)},
    };
    for (const Case& c : cases)
    {
        Ref<ID3D11Texture2D> target = MakeTarget(c.format);
        EXPECT_EQ(std::vector<uint8_t>(kBytes, 0), d3d11rec::ReadBack(target.Get(), 0)) << "untouched bytes are zero";
        Clear(target.Get(), kRed);
        EXPECT_TRUE(IsKeptAsTexel(target.Get())) << c.format;
        EXPECT_EQ(c.expected, d3d11rec::ReadBack(target.Get(), 0)) << c.format;
        EXPECT_TRUE(IsKeptAsTexel(target.Get())) << "reading back leaves the clear kept";
    }
}

// Each path that needs the bytes themselves, on a target cleared red: what the target (or the
// copy's destination) then holds.
TEST_F(RecordingClearTest, EveryPathThatNeedsTheBytesSeesTheClear)
{
    const uint8_t green[4] = {0, 255, 0, 255};
    struct Case
    {
        const char* path;
        void (*act)(ID3D11DeviceContext1* context, ID3D11Texture2D* target, ID3D11Texture2D* other);
        bool readOther;                  // the result is in the other texture
        std::vector<size_t> greenTexels; // texels that end up green; the rest stay red
        bool stillKept;                  // whether the clear is still kept as a texel afterwards
    };
    const Case cases[] = {
        {"partial update",
         [](ID3D11DeviceContext1* context, ID3D11Texture2D* target, ID3D11Texture2D*) {
             const uint8_t pixel[4] = {0, 255, 0, 255};
             D3D11_BOX box{1, 2, 0, 2, 3, 1};
             context->UpdateSubresource(target, 0, &box, pixel, 4, 0);
         },
         false,
         {9},
         false},
        {"whole update",
         [](ID3D11DeviceContext1* context, ID3D11Texture2D* target, ID3D11Texture2D*) {
             const std::vector<uint8_t> all = Uniform(0, 255, 0, 255);
             context->UpdateSubresource(target, 0, nullptr, all.data(), kSide * 4, 0);
         },
         false,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         false},
        {"region copy out of the cleared target",
         [](ID3D11DeviceContext1* context, ID3D11Texture2D* target, ID3D11Texture2D* other) {
             const std::vector<uint8_t> all = Uniform(0, 255, 0, 255);
             context->UpdateSubresource(other, 0, nullptr, all.data(), kSide * 4, 0);
             D3D11_BOX box{0, 0, 0, 2, 1, 1};
             context->CopySubresourceRegion(other, 0, 1, 1, 0, target, 0, &box);
         },
         true,
         {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         false},
        {"region copy into the cleared target",
         [](ID3D11DeviceContext1* context, ID3D11Texture2D* target, ID3D11Texture2D* other) {
             const std::vector<uint8_t> all = Uniform(0, 255, 0, 255);
             context->UpdateSubresource(other, 0, nullptr, all.data(), kSide * 4, 0);
             D3D11_BOX box{0, 0, 0, 1, 2, 1};
             context->CopySubresourceRegion(target, 0, 3, 2, 0, other, 0, &box);
         },
         false,
         {11, 15},
         false},
        {"whole copy of the cleared target",
         [](ID3D11DeviceContext1* context, ID3D11Texture2D* target, ID3D11Texture2D* other) {
             context->CopyResource(other, target);
         },
         true,
         {},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        Ref<ID3D11Texture2D> target = MakeTarget();
        Ref<ID3D11Texture2D> other = MakeTarget();
        Clear(target.Get(), kRed);
        c.act(mContext.Get(), target.Get(), other.Get());
        std::vector<uint8_t> expected = Uniform(255, 0, 0, 255);
        for (size_t texel : c.greenTexels)
            std::memcpy(expected.data() + texel * 4, green, 4);
        ID3D11Texture2D* result = c.readOther ? other.Get() : target.Get();
        EXPECT_EQ(expected, d3d11rec::ReadBack(result, 0));
        EXPECT_EQ(c.stillKept, IsKeptAsTexel(target.Get()));
    }
}

TEST_F(RecordingClearTest, AMapOfACopiedClearReadsItAndWritesOnTopOfIt)
{
    Ref<ID3D11Texture2D> target = MakeTarget();
    Ref<ID3D11Texture2D> staging = MakeStaging();
    Clear(target.Get(), kBlue);
    mContext->CopyResource(staging.Get(), target.Get());
    EXPECT_TRUE(IsKeptAsTexel(staging.Get())) << "a whole copy takes the kept texel along";

    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(S_OK, mContext->Map(staging.Get(), 0, D3D11_MAP_READ_WRITE, 0, &mapped));
    EXPECT_FALSE(IsKeptAsTexel(staging.Get())) << "a map reads the bytes themselves";
    uint8_t* row1 = static_cast<uint8_t*>(mapped.pData) + mapped.RowPitch;
    EXPECT_EQ(0, row1[0]);
    EXPECT_EQ(255, row1[2]);
    EXPECT_EQ(0, row1[3]);
    row1[4] = 7; // texel 5, red channel
    mContext->Unmap(staging.Get(), 0);

    std::vector<uint8_t> expected = Uniform(0, 0, 255, 0);
    expected[5 * 4] = 7;
    EXPECT_EQ(expected, d3d11rec::ReadBack(staging.Get(), 0));
}

TEST_F(RecordingClearTest, ALaterClearReplacesWrittenBytesAndAnEarlierClear)
{
    Ref<ID3D11Texture2D> target = MakeTarget();
    Clear(target.Get(), kRed);
    const uint8_t pixel[4] = {1, 2, 3, 4};
    D3D11_BOX box{0, 0, 0, 1, 1, 1};
    mContext->UpdateSubresource(target.Get(), 0, &box, pixel, 4, 0);
    Clear(target.Get(), kBlue);
    EXPECT_TRUE(IsKeptAsTexel(target.Get()));
    EXPECT_EQ(Uniform(0, 0, 255, 0), d3d11rec::ReadBack(target.Get(), 0));
    mContext->UpdateSubresource(target.Get(), 0, &box, pixel, 4, 0);
    std::vector<uint8_t> expected = Uniform(0, 0, 255, 0);
    std::memcpy(expected.data(), pixel, 4);
    EXPECT_EQ(expected, d3d11rec::ReadBack(target.Get(), 0));
}
} // namespace
