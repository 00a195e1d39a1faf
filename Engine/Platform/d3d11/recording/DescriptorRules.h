#pragma once

// The rules a description must meet before a device makes anything of it, as Direct3D 11 checks
// them. Each answers null when the description is valid, else why it is not (the recorder turns
// that into E_INVALIDARG and a validation message, and nothing is created).

#include "d3d11/D3D11.h"

namespace d3d11rec
{
// Largest buffer and largest texture the device makes, in bytes.
constexpr uint64_t kMaxResourceBytes = 1ull << 30;

const char* CheckBufferDesc(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData);
const char* CheckTexture2DDesc(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData);
const char* CheckTexture3DDesc(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData);
const char* CheckShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc);
const char* CheckUnorderedAccessView(ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc);
const char* CheckRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc);
const char* CheckDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc);
const char* CheckSamplerDesc(const D3D11_SAMPLER_DESC* desc);
const char* CheckBlendDesc(const D3D11_BLEND_DESC* desc);
const char* CheckDepthStencilDesc(const D3D11_DEPTH_STENCIL_DESC* desc);
const char* CheckRasterizerDesc(const D3D11_RASTERIZER_DESC* desc);
const char* CheckQueryDesc(const D3D11_QUERY_DESC* desc);
// The elements themselves, then the bytecode's input signature they must cover (ShaderBytecodeRules.h).
const char* CheckInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode, SIZE_T length);
} // namespace d3d11rec
