// The sample pack's EVSM conversion programs run through the device's compute path: each writes the
// warped moments of a region of a depth map into its place in a 2D target or a slice of a texture
// array, the blurs averaging 2r + 1 taps clamped to the region's edges, and threads past the region
// write nothing.

#include "VulkanDeviceFixture.h"

#include "dxbcasm/DxbcText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace vktest
{
namespace evsm_conversion_test
{
constexpr UINT kEdge = 16; // every texture's width and height
constexpr int kRegion = 6; // R: one 8 x 8 group covers it, with threads to spare
constexpr int kInputOrigin[2] = {4, 5};
constexpr int kOutputOrigin[2] = {2, 1};
constexpr UINT kOutputSlice = 1;
constexpr float kUntouched = -1.0f;

using Moments = std::array<float, 4>;

std::vector<uint8_t> AssembleShader(const std::string& name)
{
    std::ifstream in(std::filesystem::path(ENGINE_TEST_DXBCASM_SHADERS) / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(dxbcasm::AssembleText(text.str(), &blob, &error)) << name << ": " << error;
    return blob;
}

// The depth of the input map at a texel: distinct everywhere, within 0 to 1.
float Depth(int x, int y)
{
    return 0.1f + 0.8f * float(x + int(kEdge) * y) / float(kEdge * kEdge);
}

// The moments the conversions write for a depth: e^(5 (d - 1)) and its square.
Moments MomentsOf(float depth)
{
    const float m1 = std::exp(5.0f * (depth - 1.0f));
    return {m1, m1 * m1, 0.0f, 0.0f};
}

class EvsmConversionTest : public VulkanDeviceTest
{
protected:
    void SetUp() override
    {
        VulkanDeviceTest::SetUp();
        // "BufferShadow": the region's edge, its origin in the map and its place in the output.
        std::array<float, 152> block{};
        // The edge is an integer member: its bits, as the engine's shadow block writes it.
        const int32_t region = kRegion;
        std::memcpy(&block[148], &region, sizeof(region));
        block[128] = float(kInputOrigin[0]);
        block[129] = float(kInputOrigin[1]);
        block[108] = float(kOutputOrigin[0]);
        block[109] = float(kOutputOrigin[1]);
        block[110] = float(kOutputSlice);
        const D3D11_BUFFER_DESC desc{sizeof(block), D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
        const D3D11_SUBRESOURCE_DATA initial{block.data(), 0, 0};
        ASSERT_EQ(S_OK, mDevice->CreateBuffer(&desc, &initial, mBlock.Out()));
    }

    // A readable texture of the texels (one float a texel, or four for moments).
    bool Input(const std::vector<float>& texels, bool moments, Ref<ID3D11Texture2D>& texture,
               Ref<ID3D11ShaderResourceView>& view)
    {
        const DXGI_FORMAT format = moments ? DXGI_FORMAT_R32G32B32A32_FLOAT : DXGI_FORMAT_R32_FLOAT;
        const D3D11_TEXTURE2D_DESC desc =
            Texture2D(kEdge, kEdge, format, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0);
        const D3D11_SUBRESOURCE_DATA initial{texels.data(), kEdge * (moments ? 16u : 4u), 0};
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, &initial, texture.Out()));
        if (texture)
        {
            EXPECT_EQ(S_OK, mDevice->CreateShaderResourceView(texture.Get(), nullptr, view.Out()));
        }
        return bool(view);
    }

    // A writable four-float texture, `slices` deep, every texel kUntouched.
    bool Output(UINT slices, Ref<ID3D11Texture2D>& texture)
    {
        D3D11_TEXTURE2D_DESC desc = Texture2D(kEdge, kEdge, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_USAGE_DEFAULT,
                                              D3D11_BIND_UNORDERED_ACCESS, 0);
        desc.ArraySize = slices;
        const std::vector<float> fill(kEdge * kEdge * 4, kUntouched);
        std::vector<D3D11_SUBRESOURCE_DATA> initial(slices, D3D11_SUBRESOURCE_DATA{fill.data(), kEdge * 16, 0});
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, initial.data(), texture.Out()));
        return bool(texture);
    }

    // Runs the program over one group with the map (t0) and the output (u0, the whole texture, an
    // array view when it has slices), and reads back the output's slice.
    std::vector<Moments> Run(const std::string& file, ID3D11ShaderResourceView* input, ID3D11Texture2D* output,
                             UINT slices, UINT slice)
    {
        const std::vector<uint8_t> blob = AssembleShader(file);
        Ref<ID3D11ComputeShader> shader;
        EXPECT_EQ(S_OK, mDevice->CreateComputeShader(blob.data(), blob.size(), nullptr, shader.Out()));
        D3D11_UNORDERED_ACCESS_VIEW_DESC viewDesc{};
        viewDesc.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
        if (slices > 1)
        {
            viewDesc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2DARRAY;
            viewDesc.Texture2DArray = {0, 0, slices};
        }
        else
            viewDesc.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2D;
        Ref<ID3D11UnorderedAccessView> view;
        EXPECT_EQ(S_OK, mDevice->CreateUnorderedAccessView(output, &viewDesc, view.Out()));
        if (!shader || !view)
            return {};
        mContext->CSSetShader(shader.Get(), nullptr, 0);
        ID3D11Buffer* blocks[] = {mBlock.Get()};
        mContext->CSSetConstantBuffers(0, 1, blocks);
        ID3D11ShaderResourceView* inputs[] = {input};
        mContext->CSSetShaderResources(0, 1, inputs);
        ID3D11UnorderedAccessView* views[] = {view.Get()};
        mContext->CSSetUnorderedAccessViews(0, 1, views, nullptr);
        mContext->Dispatch(1, 1, 1);
        return Slice(output, slice);
    }

    std::vector<Moments> Slice(ID3D11Texture2D* texture, UINT slice)
    {
        const std::vector<uint8_t> bytes = ReadTexture(texture, slice, kEdge * 16);
        std::vector<Moments> texels(bytes.size() / 16);
        if (!texels.empty())
            std::memcpy(texels.data(), bytes.data(), bytes.size());
        return texels;
    }

    // Every texel of the output against `wanted` inside the region placed at `origin`, kUntouched
    // outside it.
    static void ExpectRegion(const std::vector<Moments>& texels, const int (&origin)[2],
                             const std::function<Moments(int, int)>& wanted)
    {
        ASSERT_EQ(texels.size(), size_t(kEdge) * kEdge);
        for (int y = 0; y < int(kEdge); ++y)
            for (int x = 0; x < int(kEdge); ++x)
            {
                const int i = x - origin[0], j = y - origin[1];
                const bool inside = i >= 0 && j >= 0 && i < kRegion && j < kRegion;
                const Moments expected =
                    inside ? wanted(i, j) : Moments{kUntouched, kUntouched, kUntouched, kUntouched};
                const Moments& got = texels[size_t(y) * kEdge + size_t(x)];
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(got[c], expected[c], 2e-5f + 1e-4f * std::fabs(expected[c]))
                        << "texel (" << x << ", " << y << ") channel " << c;
            }
    }

    Ref<ID3D11Buffer> mBlock;
};

std::vector<float> DepthMap()
{
    std::vector<float> texels(kEdge * kEdge);
    for (int y = 0; y < int(kEdge); ++y)
        for (int x = 0; x < int(kEdge); ++x)
            texels[size_t(y) * kEdge + size_t(x)] = Depth(x, y);
    return texels;
}

// Without blur, each texel of the map's region becomes its moments at its place in the output: a
// 2D target, or the slice of a texture array that the shadow cache is (its other slice untouched).
TEST_F(EvsmConversionTest, WithoutBlurEachTexelBecomesItsMomentsAtItsPlace)
{
    Ref<ID3D11Texture2D> mapTexture, target, cache;
    Ref<ID3D11ShaderResourceView> map;
    ASSERT_TRUE(Input(DepthMap(), false, mapTexture, map));
    const auto wanted = [](int i, int j) { return MomentsOf(Depth(kInputOrigin[0] + i, kInputOrigin[1] + j)); };
    ASSERT_TRUE(Output(1, target));
    ExpectRegion(Run("evsm_blur0_cs.asm", map.Get(), target.Get(), 1, 0), kOutputOrigin, wanted);

    ASSERT_TRUE(Output(2, cache));
    ExpectRegion(Run("evsm_blur0_array_cs.asm", map.Get(), cache.Get(), 2, kOutputSlice), kOutputOrigin, wanted);
    const int nowhere[2] = {int(kEdge), int(kEdge)};
    ExpectRegion(Slice(cache.Get(), 0), nowhere, [](int, int) { return Moments{}; });
}

// The horizontal pass averages the moments of 2r + 1 depths of a row, clamped to the region, into
// the temporary from its texel (0, 0); the vertical pass averages 2r + 1 texels of the temporary's
// column into the output's place.
TEST_F(EvsmConversionTest, TheBlursAverageTheirTapsClampedToTheRegion)
{
    Ref<ID3D11Texture2D> mapTexture, temporaryTexture;
    Ref<ID3D11ShaderResourceView> map, temporary;
    ASSERT_TRUE(Input(DepthMap(), false, mapTexture, map));
    std::vector<float> temporaryTexels(kEdge * kEdge * 4, 0.0f);
    for (int y = 0; y < int(kEdge); ++y)
        for (int x = 0; x < int(kEdge); ++x)
        {
            const Moments m = MomentsOf(Depth(x, y));
            std::copy(m.begin(), m.end(), temporaryTexels.begin() + (size_t(y) * kEdge + size_t(x)) * 4);
        }
    ASSERT_TRUE(Input(temporaryTexels, true, temporaryTexture, temporary));
    const int local[2] = {0, 0};
    for (int radius = 1; radius <= 4; ++radius)
    {
        SCOPED_TRACE("radius " + std::to_string(radius));
        const auto mean = [radius](int i, int j, bool vertical, const int(&origin)[2]) {
            Moments sum{};
            for (int k = -radius; k <= radius; ++k)
            {
                const int ti = vertical ? i : std::clamp(i + k, 0, kRegion - 1);
                const int tj = vertical ? std::clamp(j + k, 0, kRegion - 1) : j;
                const Moments m = MomentsOf(Depth(origin[0] + ti, origin[1] + tj));
                for (int c = 0; c < 2; ++c)
                    sum[c] += m[c] / float(2 * radius + 1);
            }
            return sum;
        };
        Ref<ID3D11Texture2D> horizontal, vertical, cache;
        ASSERT_TRUE(Output(1, horizontal) && Output(1, vertical) && Output(2, cache));
        const std::string stem = "evsm_blur" + std::to_string(radius);
        ExpectRegion(Run(stem + "_h_cs.asm", map.Get(), horizontal.Get(), 1, 0), local,
                     [&mean](int i, int j) { return mean(i, j, false, kInputOrigin); });
        ExpectRegion(Run(stem + "_v_cs.asm", temporary.Get(), vertical.Get(), 1, 0), kOutputOrigin,
                     [&mean, &local](int i, int j) { return mean(i, j, true, local); });
        ExpectRegion(Run(stem + "_v_array_cs.asm", temporary.Get(), cache.Get(), 2, kOutputSlice), kOutputOrigin,
                     [&mean, &local](int i, int j) { return mean(i, j, true, local); });
    }
}
} // namespace evsm_conversion_test
} // namespace vktest
