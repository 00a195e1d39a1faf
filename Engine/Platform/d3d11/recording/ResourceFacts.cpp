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

const ResourceFacts* FindResourceFacts(ID3D11Resource* resource, std::optional<ResourceFacts>& scratch)
{
    if (!resource)
        return nullptr;
    // The device's own resources answer from what they keep rather than through an interface query
    // and a description copied out.
    if (const MemoryResource* memory = AsMemoryResource(resource))
        return memory->facts.dimension != D3D11_RESOURCE_DIMENSION_UNKNOWN ? &memory->facts : nullptr;
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&dimension);
    bool read = false;
    ResourceFacts& facts = scratch.emplace();
    switch (dimension)
    {
    case D3D11_RESOURCE_DIMENSION_BUFFER:
        read = ReadFactsOf<ID3D11Buffer, D3D11_BUFFER_DESC>(resource, IID_ID3D11Buffer, facts);
        break;
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
        read = ReadFactsOf<ID3D11Texture2D, D3D11_TEXTURE2D_DESC>(resource, IID_ID3D11Texture2D, facts);
        break;
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
        read = ReadFactsOf<ID3D11Texture3D, D3D11_TEXTURE3D_DESC>(resource, IID_ID3D11Texture3D, facts);
        break;
    default: break;
    }
    return read ? &facts : nullptr;
}

bool ReadResourceFacts(ID3D11Resource* resource, ResourceFacts& facts)
{
    std::optional<ResourceFacts> scratch;
    const ResourceFacts* found = FindResourceFacts(resource, scratch);
    if (!found)
        return false;
    facts = *found;
    return true;
}
} // namespace d3d11rec
