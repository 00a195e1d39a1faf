#pragma once

// What the rules need to know of any implementation's resource, read through its description.

#include "d3d11/D3D11.h"

#include <optional>

namespace d3d11rec
{
struct ResourceFacts
{
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    D3D11_USAGE usage = D3D11_USAGE_DEFAULT;
    UINT cpuAccess = 0;
    UINT bindFlags = 0;
    UINT miscFlags = 0;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT width = 0; // bytes for buffers
    UINT height = 1;
    UINT depth = 1;
    UINT mipLevels = 1;
    UINT arraySize = 1;
    UINT sampleCount = 1;
    UINT structureStride = 0;
    UINT SubresourceCount() const { return mipLevels * arraySize; }
    // Width, height and depth of a mip level.
    UINT MipWidth(UINT mip) const;
    UINT MipHeight(UINT mip) const;
    UINT MipDepth(UINT mip) const;
};

// The facts a description gives (the mip count as given: a resource resolves 0 before).
ResourceFacts FactsOf(const D3D11_BUFFER_DESC& desc);
ResourceFacts FactsOf(const D3D11_TEXTURE2D_DESC& desc);
ResourceFacts FactsOf(const D3D11_TEXTURE3D_DESC& desc);

// False for a null resource or one of no known dimension. The memory device's own resources give
// the facts they keep; any other resource is asked for its description.
bool ReadResourceFacts(ID3D11Resource* resource, ResourceFacts& facts);
// The same facts where they lie: those a memory device's resource keeps, else `scratch` made from
// the description; null where ReadResourceFacts is false. Every map and update asks, and the facts
// kept are read in place rather than copied out (or a scratch copy made) each time.
const ResourceFacts* FindResourceFacts(ID3D11Resource* resource, std::optional<ResourceFacts>& scratch);
} // namespace d3d11rec
