// The sample pack's key-lit mesh programs drawn on the device: the vertex colour times the first light
// of the light table plus the group's key light, and, where the mesh receives the key light's
// shadow, the key light times the EVSM shadow term read from the cascade's rectangle of the shadow
// cache slice its array index names; without shadows, or outside every drawn cascade, the key light
// is whole.

#include "VulkanDeviceFixture.h"

#include "dxbcasm/DxbcText.h"

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vktest
{
namespace key_lit_mesh_test
{
constexpr UINT kSize = 64;
constexpr float kReceiverDepth = 0.6f;

std::vector<uint8_t> AssembleShader(const char* name)
{
    std::ifstream in(std::filesystem::path(ENGINE_TEST_DXBCASM_SHADERS) / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(dxbcasm::AssembleText(text.str(), &blob, &error)) << name << ": " << error;
    return blob;
}

struct MeshVertex
{
    float position[3];
    float colour[4];
};

const D3D11_INPUT_ELEMENT_DESC kMeshElements[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

// The moments an EVSM conversion writes for a depth.
std::array<float, 4> MomentsOf(float depth)
{
    const float m1 = std::exp(5.0f * (depth - 1.0f));
    return {m1, m1 * m1, 0.0f, 0.0f};
}

uint8_t Byte(float value)
{
    return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f));
}

class KeyLitMeshTest : public VulkanDeviceTest
{
protected:
    void SetUp() override
    {
        VulkanDeviceTest::SetUp();
        const D3D11_TEXTURE2D_DESC desc =
            Texture2D(kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0);
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, mTarget.Out()));
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(mTarget.Get(), nullptr, mTargetView.Out()));
        // A white quad over the whole target, its world z the receiver's depth in the shadow.
        const MeshVertex quad[6] = {{{-1, -1, kReceiverDepth}, {1, 1, 1, 1}}, {{-1, 1, kReceiverDepth}, {1, 1, 1, 1}},
                                    {{1, 1, kReceiverDepth}, {1, 1, 1, 1}},   {{-1, -1, kReceiverDepth}, {1, 1, 1, 1}},
                                    {{1, 1, kReceiverDepth}, {1, 1, 1, 1}},   {{1, -1, kReceiverDepth}, {1, 1, 1, 1}}};
        ASSERT_TRUE(MakeBuffer(D3D11_BIND_VERTEX_BUFFER, quad, sizeof(quad), mVertices));
        // The camera block: clip = (x, y, 0.5, 1); the object block: the identity's three columns.
        const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 1};
        const float object[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        ASSERT_TRUE(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, camera, sizeof(camera), mCamera));
        ASSERT_TRUE(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, object, sizeof(object), mObject));
        // The light table: light 0's colour bytes (64, 32, 0).
        std::vector<uint32_t> table(257 * 4, 0u);
        table[256 * 4] = 64u | (32u << 8);
        ASSERT_TRUE(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, table.data(), uint32_t(table.size() * 4), mTable));
        // The shadow cache: two 4 x 4 slices. Slice 1 has an occluder (depth 0.3) in front of the
        // receiver over its left half and nothing but depth 0.9 behind it on the right; slice 0 an
        // occluder everywhere.
        std::vector<float> texels(2 * 16 * 4);
        for (int slice = 0; slice < 2; ++slice)
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    const std::array<float, 4> m = MomentsOf(slice == 1 && x >= 2 ? 0.9f : 0.3f);
                    std::memcpy(&texels[size_t(((slice * 4 + y) * 4 + x) * 4)], m.data(), sizeof(m));
                }
        D3D11_TEXTURE2D_DESC cacheDesc =
            Texture2D(4, 4, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0);
        cacheDesc.ArraySize = 2;
        const D3D11_SUBRESOURCE_DATA slices[2] = {{texels.data(), 64, 0}, {texels.data() + 64, 64, 0}};
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&cacheDesc, slices, mCache.Out()));
        ASSERT_EQ(S_OK, mDevice->CreateShaderResourceView(mCache.Get(), nullptr, mCacheView.Out()));
        D3D11_SAMPLER_DESC sampler{};
        sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
        sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        sampler.MaxLOD = 1000.0f;
        ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&sampler, mSampler.Out()));
    }

    template <class T>
    bool MakeBuffer(UINT bind, const T* data, uint32_t bytes, Ref<ID3D11Buffer>& buffer)
    {
        const D3D11_BUFFER_DESC desc{bytes, D3D11_USAGE_DEFAULT, bind, 0, 0, 0};
        const D3D11_SUBRESOURCE_DATA initial{data, 0, 0};
        return mDevice->CreateBuffer(&desc, &initial, buffer.Out()) == S_OK;
    }

    // Draws the quad with the programs and the light environment block; the left and right halves'
    // pixels.
    std::array<std::array<uint8_t, 4>, 2> Draw(const char* vertexFile, const char* pixelFile,
                                               const std::array<float, 152>& lightEnv)
    {
        const std::vector<uint8_t> vertex = AssembleShader(vertexFile);
        const std::vector<uint8_t> pixel = AssembleShader(pixelFile);
        Ref<ID3D11VertexShader> vs;
        Ref<ID3D11PixelShader> ps;
        Ref<ID3D11InputLayout> layout;
        Ref<ID3D11Buffer> environment;
        EXPECT_EQ(S_OK, mDevice->CreateVertexShader(vertex.data(), vertex.size(), nullptr, vs.Out()));
        EXPECT_EQ(S_OK, mDevice->CreatePixelShader(pixel.data(), pixel.size(), nullptr, ps.Out()));
        EXPECT_EQ(S_OK, mDevice->CreateInputLayout(kMeshElements, 2, vertex.data(), vertex.size(), layout.Out()));
        EXPECT_TRUE(MakeBuffer(D3D11_BIND_CONSTANT_BUFFER, lightEnv.data(), sizeof(lightEnv), environment));
        if (!vs || !ps || !layout || !environment)
            return {};
        const float clear[4] = {0, 0, 0, 0};
        mContext->ClearRenderTargetView(mTargetView.Get(), clear);
        ID3D11RenderTargetView* views[] = {mTargetView.Get()};
        mContext->OMSetRenderTargets(1, views, nullptr);
        const D3D11_VIEWPORT viewport{0, 0, FLOAT(kSize), FLOAT(kSize), 0, 1};
        mContext->RSSetViewports(1, &viewport);
        mContext->VSSetShader(vs.Get(), nullptr, 0);
        mContext->PSSetShader(ps.Get(), nullptr, 0);
        mContext->IASetInputLayout(layout.Get());
        mContext->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        ID3D11Buffer* vertices[] = {mVertices.Get()};
        const UINT stride = sizeof(MeshVertex), offset = 0;
        mContext->IASetVertexBuffers(0, 1, vertices, &stride, &offset);
        ID3D11Buffer* vertexBlocks[] = {mCamera.Get(), mObject.Get()};
        mContext->VSSetConstantBuffers(0, 2, vertexBlocks);
        ID3D11Buffer* pixelBlocks[] = {mTable.Get(), environment.Get()};
        mContext->PSSetConstantBuffers(0, 2, pixelBlocks);
        ID3D11ShaderResourceView* resources[] = {mCacheView.Get()};
        mContext->PSSetShaderResources(0, 1, resources);
        ID3D11SamplerState* samplers[] = {mSampler.Get()};
        mContext->PSSetSamplers(0, 1, samplers);
        D3D11_RASTERIZER_DESC rasterizer{};
        rasterizer.FillMode = D3D11_FILL_SOLID;
        rasterizer.CullMode = D3D11_CULL_NONE;
        rasterizer.DepthClipEnable = TRUE;
        Ref<ID3D11RasterizerState> state;
        EXPECT_EQ(S_OK, mDevice->CreateRasterizerState(&rasterizer, state.Out()));
        mContext->RSSetState(state.Get());
        mContext->Draw(6, 0);
        const std::vector<uint8_t> pixels = ReadTexture(mTarget.Get(), 0, kSize * 4);
        std::array<std::array<uint8_t, 4>, 2> halves{};
        if (pixels.size() != size_t(kSize) * kSize * 4)
            return halves;
        for (int half = 0; half < 2; ++half)
        {
            const size_t at = (size_t(kSize / 2) * kSize + size_t(half == 0 ? kSize / 4 : 3 * kSize / 4)) * 4;
            std::memcpy(halves[half].data(), &pixels[at], 4);
        }
        return halves;
    }

    // The key light (1, 0.5, 0.25) at intensity 0.5; with shadows, cascade 0 maps the quad's x and y
    // to the whole of the slice named by `slice`, its depth the world z.
    static std::array<float, 152> LightEnvironment(bool shadows, uint32_t slice, float cascadeDistance)
    {
        std::array<float, 152> block{};
        const float key[4] = {1.0f, 0.5f, 0.25f, 0.5f};
        std::memcpy(block.data(), key, sizeof(key));
        const float matrix[12] = {0.5f, 0, 0, 0.5f, 0, -0.5f, 0, 0.5f, 0, 0, 1, 0};
        std::memcpy(block.data() + 24, matrix, sizeof(matrix));
        const float viewport[4] = {1, 1, 0, 0};
        std::memcpy(block.data() + 72, viewport, sizeof(viewport));
        block[88] = cascadeDistance;
        const uint32_t indices = shadows ? 0x80000000u | slice : 0u;
        std::memcpy(block.data() + 145, &indices, sizeof(indices));
        return block;
    }

    Ref<ID3D11Texture2D> mTarget;
    Ref<ID3D11RenderTargetView> mTargetView;
    Ref<ID3D11Buffer> mVertices;
    Ref<ID3D11Buffer> mCamera;
    Ref<ID3D11Buffer> mObject;
    Ref<ID3D11Buffer> mTable;
    Ref<ID3D11Texture2D> mCache;
    Ref<ID3D11ShaderResourceView> mCacheView;
    Ref<ID3D11SamplerState> mSampler;
};

::testing::AssertionResult Within(const std::array<uint8_t, 4>& got, const std::array<float, 3>& want)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(got[c]) - int(Byte(want[c]))) > 1)
            return ::testing::AssertionFailure()
                   << "(" << int(got[0]) << ", " << int(got[1]) << ", " << int(got[2]) << ") where ("
                   << int(Byte(want[0])) << ", " << int(Byte(want[1])) << ", " << int(Byte(want[2])) << ") was wanted";
    return ::testing::AssertionSuccess();
}

TEST_F(KeyLitMeshTest, TheKeyLightAddsToTheFirstLightTimesItsShadowTerm)
{
    const std::array<float, 3> first = {64.0f / 255.0f, 32.0f / 255.0f, 0.0f};
    const std::array<float, 3> lit = {first[0] + 0.5f, first[1] + 0.25f, first[2] + 0.125f};
    const struct
    {
        const char* name;
        const char* vertex;
        const char* pixel;
        bool shadows;
        uint32_t slice;
        float distance;
        bool leftShadowed;
    } cases[] = {
        {"no shadow program", "mesh_vs.asm", "lit_vertex_colour_ps.asm", true, 1, 1.0f, false},
        {"shadowed, slice 1", "mesh_world_vs.asm", "lit_key_shadow_ps.asm", true, 1, 1.0f, true},
        {"shadows off", "mesh_world_vs.asm", "lit_key_shadow_ps.asm", false, 1, 1.0f, false},
        {"cascade not drawn", "mesh_world_vs.asm", "lit_key_shadow_ps.asm", true, 1, -1.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto halves = Draw(c.vertex, c.pixel, LightEnvironment(c.shadows, c.slice, c.distance));
        EXPECT_TRUE(Within(halves[0], c.leftShadowed ? first : lit)) << "left half";
        EXPECT_TRUE(Within(halves[1], lit)) << "right half";
    }
    // Slice 0 holds an occluder everywhere: the array index picks the slice.
    const auto halves = Draw("mesh_world_vs.asm", "lit_key_shadow_ps.asm", LightEnvironment(true, 0, 1.0f));
    EXPECT_TRUE(Within(halves[0], first)) << "left half of slice 0";
    EXPECT_TRUE(Within(halves[1], first)) << "right half of slice 0";
}
} // namespace key_lit_mesh_test
} // namespace vktest
