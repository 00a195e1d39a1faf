#pragma once

// The Direct3D descriptions of the immutable state objects the platform context caches: the
// rasterizer, blend and depth-stencil states of a render state key, and the sampler state of a
// sampler key. Pure functions of the key and the reversed-depth switch.

#include "d3d11/D3D11Descs.h"
#include "render/states/RenderStateBlock.h"

#include <cstdint>

// Sampler key bits the texture binding adds to the sampler block word.
constexpr uint32_t kSamplerKeyComparisonBit = 1u << 28;
constexpr uint32_t kSamplerKeyFilterModeShift = 29;

D3D11_RASTERIZER_DESC BuildRasterizerDesc(const QXRenderStateBlock& key, bool reversedDepth);
D3D11_BLEND_DESC BuildBlendDesc(const QXRenderStateBlock& key);
D3D11_DEPTH_STENCIL_DESC BuildDepthStencilDesc(const QXRenderStateBlock& key, bool reversedDepth);
D3D11_SAMPLER_DESC BuildSamplerDesc(uint32_t samplerKey);
