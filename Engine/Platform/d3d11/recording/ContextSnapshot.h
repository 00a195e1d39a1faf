#pragma once

// What the recorder last saw bound on the immediate context, by stage and slot: the pointers the
// caller passed, which the context keeps alive while they stay bound.

#include "d3d11/D3D11.h"

#include <array>

namespace d3d11rec
{
enum ShaderStage : uint8_t
{
    kVertexStage,
    kHullStage,
    kDomainStage,
    kGeometryStage,
    kPixelStage,
    kComputeStage,
    kStageCount,
};

struct ContextSnapshot
{
    template <class T, size_t N>
    using PerStage = std::array<std::array<T*, N>, kStageCount>;

    std::array<ID3D11DeviceChild*, kStageCount> shaders{};
    PerStage<ID3D11Buffer, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT> constantBuffers{};
    PerStage<ID3D11ShaderResourceView, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT> shaderResources{};
    PerStage<ID3D11SamplerState, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT> samplers{};
    std::array<ID3D11UnorderedAccessView*, D3D11_PS_CS_UAV_REGISTER_COUNT> computeUavs{};
    std::array<ID3D11UnorderedAccessView*, D3D11_PS_CS_UAV_REGISTER_COUNT> pixelUavs{};
    std::array<ID3D11RenderTargetView*, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT> renderTargets{};
    ID3D11DepthStencilView* depthStencil = nullptr;
    ID3D11InputLayout* inputLayout = nullptr;
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D_PRIMITIVE_TOPOLOGY_UNDEFINED;
    std::array<ID3D11Buffer*, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> vertexBuffers{};
    std::array<UINT, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> strides{};
    std::array<UINT, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> offsets{};
    ID3D11Buffer* indexBuffer = nullptr;
    DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
    UINT indexOffset = 0;
    ID3D11BlendState* blendState = nullptr;
    std::array<FLOAT, 4> blendFactor{1.0f, 1.0f, 1.0f, 1.0f};
    UINT sampleMask = D3D11_DEFAULT_SAMPLE_MASK;
    ID3D11DepthStencilState* depthStencilState = nullptr;
    UINT stencilRef = 0;
    ID3D11RasterizerState* rasterizerState = nullptr;
    UINT viewportCount = 0;
    std::array<D3D11_VIEWPORT, D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE> viewports{};
    UINT scissorCount = 0;
    std::array<D3D11_RECT, D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE> scissors{};
};
} // namespace d3d11rec
