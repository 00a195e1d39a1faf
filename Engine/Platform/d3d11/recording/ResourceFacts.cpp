#include "d3d11/recording/ResourceFacts.h"

#include "d3d11/recording/MemoryObjects.h"

#include <algorithm>

namespace d3d11rec
{
UINT ResourceFacts::MipWidth(UINT mip) const
{
    return dimension == D3D11_RESOURCE_DIMENSION_BUFFER ? width : std::max(1u, width >> mip);
}

UINT ResourceFacts::MipHeight(UINT mip) const
{
    return std::max(1u, height >> mip);
}

UINT ResourceFacts::MipDepth(UINT mip) const
{
    return std::max(1u, depth >> mip);
}

ResourceFacts FactsOf(const D3D11_BUFFER_DESC& desc)
{
    ResourceFacts facts;
    facts.dimension = D3D11_RESOURCE_DIMENSION_BUFFER;
    facts.usage = desc.Usage;
    facts.cpuAccess = desc.CPUAccessFlags;
    facts.bindFlags = desc.BindFlags;
    facts.miscFlags = desc.MiscFlags;
    facts.width = desc.ByteWidth;
    facts.structureStride = desc.StructureByteStride;
    return facts;
}

ResourceFacts FactsOf(const D3D11_TEXTURE2D_DESC& desc)
{
    ResourceFacts facts;
    facts.dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
    facts.usage = desc.Usage;
    facts.cpuAccess = desc.CPUAccessFlags;
    facts.bindFlags = desc.BindFlags;
    facts.miscFlags = desc.MiscFlags;
    facts.format = desc.Format;
    facts.width = desc.Width;
    facts.height = desc.Height;
    facts.mipLevels = desc.MipLevels;
    facts.arraySize = desc.ArraySize;
    facts.sampleCount = desc.SampleDesc.Count;
    return facts;
}

ResourceFacts FactsOf(const D3D11_TEXTURE3D_DESC& desc)
{
    ResourceFacts facts;
    facts.dimension = D3D11_RESOURCE_DIMENSION_TEXTURE3D;
    facts.usage = desc.Usage;
    facts.cpuAccess = desc.CPUAccessFlags;
    facts.bindFlags = desc.BindFlags;
    facts.miscFlags = desc.MiscFlags;
    facts.format = desc.Format;
    facts.width = desc.Width;
    facts.height = desc.Height;
    facts.depth = desc.Depth;
    facts.mipLevels = desc.MipLevels;
    return facts;
}

namespace
{
template <class Interface, class Desc>
bool ReadFactsOf(ID3D11Resource* resource, REFIID id, ResourceFacts& facts)
{
    Interface* typed = nullptr;
    if (FAILED(resource->QueryInterface(id, reinterpret_cast<void**>(&typed))) || !typed)
        return false;
    Desc desc;
    typed->GetDesc(&desc);
    typed->Release();
    facts = FactsOf(desc);
    return true;
}
} // namespace

bool ReadResourceFacts(ID3D11Resource* resource, ResourceFacts& facts)
{
    if (!resource)
        return false;
    // Every map and update asks, so the device's own resources answer from what they keep rather
    // than through an interface query and a description copied out each time.
    if (const MemoryResource* memory = AsMemoryResource(resource))
    {
        facts = memory->facts;
        return facts.dimension != D3D11_RESOURCE_DIMENSION_UNKNOWN;
    }
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&dimension);
    switch (dimension)
    {
    case D3D11_RESOURCE_DIMENSION_BUFFER:
        return ReadFactsOf<ID3D11Buffer, D3D11_BUFFER_DESC>(resource, IID_ID3D11Buffer, facts);
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
        return ReadFactsOf<ID3D11Texture2D, D3D11_TEXTURE2D_DESC>(resource, IID_ID3D11Texture2D, facts);
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        return ReadFactsOf<ID3D11Texture3D, D3D11_TEXTURE3D_DESC>(resource, IID_ID3D11Texture3D, facts);
    default: return false;
    }
}
} // namespace d3d11rec
