// The platform context's draw path on the recording device (count-only log): 100k draws over 16
// render states, each binding 4 textures in the pixel stage, through the context's caches, beside a
// hand-written loop issuing the very device calls the context ends up making (state objects, views,
// topology, draw) with nothing looked up. The ratio is what the caches, the render state search and
// the binding filter cost per draw.

#include "d3d11/D3D11.h"
#include "d3d11/recording/RecordingControl.h"
#include "properties/PropertiesStartUp.h"
#include "render/GFXPlatform.h"
#include "render/RenderDeviceCreation.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/d3d11/GFXPlatformInputLayout.h"

#include "BenchScale.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr size_t kDrawCount = 100000;
constexpr uint32_t kDrawStates = 16;
constexpr uint32_t kDrawTextures = 4;

// The device, the context and the objects the draws bind, made once for the file.
struct DrawBenchScene
{
    GFXPlatformContext_DX11* context = nullptr;
    QXRenderStateBlock states[kDrawStates];
    ID3D11Buffer* viewBuffers[kDrawTextures] = {};
    ID3D11ShaderResourceView* views[kDrawTextures] = {};
    GFXProgramParameterEntry parameters[kDrawTextures];
    ID3D11Buffer* vertexBuffer = nullptr;
    ID3D11Buffer* indexBuffer = nullptr;
    GFXPlatformInputLayout binding;
};

DrawBenchScene* MakeDrawBenchScene()
{
    StartUpToProperties();
    if (!CreateRenderDevice() || !StartGFXPlatform())
        return nullptr;
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    static DrawBenchScene scene;
    scene.context = GetGFXPlatformContext();
    ID3D11Device1* device = scene.context->mpDevice;
    for (uint32_t i = 0; i < kDrawStates; ++i)
    {
        QXRenderStateBlock::SetField(scene.states[i], eRSField_StencilRef, i);
        QXRenderStateBlock::SetField(scene.states[i], eRSField_CullMode, i % 3);
    }
    for (uint32_t t = 0; t < kDrawTextures; ++t)
    {
        const D3D11_BUFFER_DESC desc{64, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0, 0};
        device->CreateBuffer(&desc, nullptr, &scene.viewBuffers[t]);
        D3D11_SHADER_RESOURCE_VIEW_DESC view{};
        view.Format = DXGI_FORMAT_R32_FLOAT;
        view.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
        view.Buffer.NumElements = 16;
        device->CreateShaderResourceView(scene.viewBuffers[t], &view, &scene.views[t]);
        scene.parameters[t].mPixelSlot = static_cast<uint8_t>(t);
    }
    const D3D11_BUFFER_DESC vertices{4096, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    device->CreateBuffer(&vertices, nullptr, &scene.vertexBuffer);
    const D3D11_BUFFER_DESC indices{4096, D3D11_USAGE_DEFAULT, D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
    device->CreateBuffer(&indices, nullptr, &scene.indexBuffer);
    scene.binding.mStreamCount = 1;
    scene.binding.mStreams[0].mpBuffer = scene.vertexBuffer;
    scene.binding.mStreams[0].mStride = 16;
    scene.binding.mpIndexBuffer = scene.indexBuffer;
    scene.binding.mIndexFormat = DXGI_FORMAT_R16_UINT;
    return &scene;
}

DrawBenchScene* GetDrawBenchScene()
{
    static DrawBenchScene* scene = MakeDrawBenchScene();
    return scene;
}

void BM_GFXDraws_Engine(benchmark::State& state)
{
    DrawBenchScene* scene = GetDrawBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    GFXPlatformContext_DX11& context = *scene->context;
    const size_t count = BenchSize(kDrawCount);
    GFXDrawDesc draw;
    draw.mpVertexBinding = &scene->binding;
    draw.mPrimitiveKind = 4;
    draw.mPrimitiveCount = 2;
    draw.mInstanceCount = 1;
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            for (uint32_t t = 0; t < kDrawTextures; ++t)
                context.BindResources(scene->parameters[t], kUnusedShaderParameterEntry,
                                      scene->views[(i + t) % kDrawTextures], nullptr);
            draw.mRenderState = scene->states[i % kDrawStates];
            context.Draw(draw);
        }
        benchmark::ClobberMemory();
    }
    context.UnbindResources();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_GFXDraws_Engine)->Unit(benchmark::kMillisecond);

void BM_GFXDraws_HandLoop(benchmark::State& state)
{
    DrawBenchScene* scene = GetDrawBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    GFXPlatformContext_DX11& context = *scene->context;
    // The state objects the context made for the 16 keys, looked up once before the loop.
    ID3D11RasterizerState* rasterizers[kDrawStates];
    ID3D11DepthStencilState* depthStencils[kDrawStates];
    ID3D11BlendState* blends[kDrawStates];
    for (uint32_t s = 0; s < kDrawStates; ++s)
    {
        context.SetRenderState(scene->states[s], GFXScissorRect{});
        for (int32_t e = 0; e < context.mRenderStates.GetSize(); ++e)
            if (context.mRenderStates[e].mKey == scene->states[s])
            {
                rasterizers[s] = context.mRenderStates[e].mpRasterizer;
                depthStencils[s] = context.mRenderStates[e].mpDepthStencil;
                blends[s] = context.mRenderStates[e].mpBlend;
            }
    }
    context.InvalidateRenderState();
    ID3D11DeviceContext1* device = context.mpContext;
    ID3D11Buffer* buffers[1] = {scene->vertexBuffer};
    const UINT strides[1] = {16};
    const UINT offsets[1] = {0};
    device->IASetVertexBuffers(0, 1, buffers, strides, offsets);
    device->IASetIndexBuffer(scene->indexBuffer, DXGI_FORMAT_R16_UINT, 0);
    const size_t count = BenchSize(kDrawCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            for (uint32_t t = 0; t < kDrawTextures; ++t)
                device->PSSetShaderResources(t, 1, &scene->views[(i + t) % kDrawTextures]);
            const size_t s = i % kDrawStates;
            device->RSSetState(rasterizers[s]);
            device->OMSetDepthStencilState(depthStencils[s], static_cast<UINT>(s));
            device->OMSetBlendState(blends[s], nullptr, 0xFFFFFFFFu);
            device->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            device->DrawIndexed(6, 0, 0);
        }
        benchmark::ClobberMemory();
    }
    device->ClearState();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_GFXDraws_HandLoop)->Unit(benchmark::kMillisecond);
} // namespace
