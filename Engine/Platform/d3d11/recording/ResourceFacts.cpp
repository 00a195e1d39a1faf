#include "d3d11/recording/ResourceFacts.h"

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

namespace
{
template <class Interface, class Desc>
bool ReadDesc(ID3D11Resource* resource, REFIID id, Desc& desc)
{
    Interface* typed = nullptr;
    if (FAILED(resource->QueryInterface(id, reinterpret_cast<void**>(&typed))) || !typed)
        return false;
    typed->GetDesc(&desc);
    typed->Release();
    return true;
}
} // namespace

bool ReadResourceFacts(ID3D11Resource* resource, ResourceFacts& facts)
{
    if (!resource)
        return false;
    facts = ResourceFacts{};
    resource->GetType(&facts.dimension);
    switch (facts.dimension)
    {
    case D3D11_RESOURCE_DIMENSION_BUFFER:
    {
        D3D11_BUFFER_DESC desc;
        if (!ReadDesc<ID3D11Buffer>(resource, IID_ID3D11Buffer, desc))
            return false;
        facts.usage = desc.Usage;
        facts.cpuAccess = desc.CPUAccessFlags;
        facts.bindFlags = desc.BindFlags;
        facts.miscFlags = desc.MiscFlags;
        facts.width = desc.ByteWidth;
        facts.structureStride = desc.StructureByteStride;
        return true;
    }
    case D3D11_RESOURCE_DIMENSION_TEXTURE2D:
    {
        D3D11_TEXTURE2D_DESC desc;
        if (!ReadDesc<ID3D11Texture2D>(resource, IID_ID3D11Texture2D, desc))
            return false;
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
        return true;
    }
    case D3D11_RESOURCE_DIMENSION_TEXTURE3D:
    {
        D3D11_TEXTURE3D_DESC desc;
        if (!ReadDesc<ID3D11Texture3D>(resource, IID_ID3D11Texture3D, desc))
            return false;
        facts.usage = desc.Usage;
        facts.cpuAccess = desc.CPUAccessFlags;
        facts.bindFlags = desc.BindFlags;
        facts.miscFlags = desc.MiscFlags;
        facts.format = desc.Format;
        facts.width = desc.Width;
        facts.height = desc.Height;
        facts.depth = desc.Depth;
        facts.mipLevels = desc.MipLevels;
        return true;
    }
    default: return false;
    }
}
} // namespace d3d11rec
