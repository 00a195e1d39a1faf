#include "d3d11/recording/BindingHazards.h"

namespace d3d11rec
{
namespace
{
constexpr uint32_t kAll = ~0u;
constexpr uint8_t kAllPlanes = kColourOrDepthPlane | kStencilPlane;

ViewReach Reach(ID3D11Resource* resource, uint32_t firstMip, uint32_t mipCount, uint32_t firstSlice,
                uint32_t sliceCount, uint8_t planes)
{
    return ViewReach{resource, firstMip, mipCount, firstSlice, sliceCount, planes};
}

bool RangesMeet(uint32_t firstA, uint32_t countA, uint32_t firstB, uint32_t countB)
{
    const uint64_t endA = uint64_t(firstA) + countA, endB = uint64_t(firstB) + countB;
    return countA != 0 && countB != 0 && firstA < endB && firstB < endA;
}
} // namespace

ID3D11Resource* ResourceOf(ID3D11View* view)
{
    if (!view)
        return nullptr;
    ID3D11Resource* resource = nullptr;
    view->GetResource(&resource);
    // The view keeps its resource alive while it is bound, and it is bound while the reach is kept.
    if (resource)
        resource->Release();
    return resource;
}

// Views made without a description (dimension 0) reach the whole resource. A 3D texture's depth
// slices are parts of one subresource, so a view reaches every slice of its mips.
ViewReach ReadReach(ID3D11ShaderResourceView* view)
{
    ID3D11Resource* resource = ResourceOf(view);
    if (!resource)
        return {};
    D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
    view->GetDesc(&desc);
    const uint8_t planes =
        desc.Format == DXGI_FORMAT_X24_TYPELESS_G8_UINT || desc.Format == DXGI_FORMAT_X32_TYPELESS_G8X24_UINT
            ? kStencilPlane
            : kColourOrDepthPlane;
    switch (desc.ViewDimension)
    {
    case D3D11_SRV_DIMENSION_TEXTURE2D:
        return Reach(resource, desc.Texture2D.MostDetailedMip, desc.Texture2D.MipLevels, 0, 1, planes);
    case D3D11_SRV_DIMENSION_TEXTURE2DARRAY:
        return Reach(resource, desc.Texture2DArray.MostDetailedMip, desc.Texture2DArray.MipLevels,
                     desc.Texture2DArray.FirstArraySlice, desc.Texture2DArray.ArraySize, planes);
    case D3D11_SRV_DIMENSION_TEXTURE2DMS: return Reach(resource, 0, 1, 0, 1, planes);
    case D3D11_SRV_DIMENSION_TEXTURE2DMSARRAY:
        return Reach(resource, 0, 1, desc.Texture2DMSArray.FirstArraySlice, desc.Texture2DMSArray.ArraySize, planes);
    case D3D11_SRV_DIMENSION_TEXTURE3D:
        return Reach(resource, desc.Texture3D.MostDetailedMip, desc.Texture3D.MipLevels, 0, kAll, planes);
    case D3D11_SRV_DIMENSION_TEXTURECUBE:
        return Reach(resource, desc.TextureCube.MostDetailedMip, desc.TextureCube.MipLevels, 0, 6, planes);
    case D3D11_SRV_DIMENSION_TEXTURECUBEARRAY:
    {
        const uint32_t cubes = desc.TextureCubeArray.NumCubes;
        return Reach(resource, desc.TextureCubeArray.MostDetailedMip, desc.TextureCubeArray.MipLevels,
                     desc.TextureCubeArray.First2DArrayFace, cubes >= kAll / 6 ? kAll : cubes * 6, planes);
    }
    default: return Reach(resource, 0, kAll, 0, kAll, planes); // buffers are one subresource
    }
}

ViewReach WriteReach(ID3D11RenderTargetView* view)
{
    ID3D11Resource* resource = ResourceOf(view);
    if (!resource)
        return {};
    D3D11_RENDER_TARGET_VIEW_DESC desc{};
    view->GetDesc(&desc);
    switch (desc.ViewDimension)
    {
    case D3D11_RTV_DIMENSION_TEXTURE2D: return Reach(resource, desc.Texture2D.MipSlice, 1, 0, 1, kAllPlanes);
    case D3D11_RTV_DIMENSION_TEXTURE2DARRAY:
        return Reach(resource, desc.Texture2DArray.MipSlice, 1, desc.Texture2DArray.FirstArraySlice,
                     desc.Texture2DArray.ArraySize, kAllPlanes);
    case D3D11_RTV_DIMENSION_TEXTURE2DMS: return Reach(resource, 0, 1, 0, 1, kAllPlanes);
    case D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY:
        return Reach(resource, 0, 1, desc.Texture2DMSArray.FirstArraySlice, desc.Texture2DMSArray.ArraySize,
                     kAllPlanes);
    case D3D11_RTV_DIMENSION_TEXTURE3D: return Reach(resource, desc.Texture3D.MipSlice, 1, 0, kAll, kAllPlanes);
    default: return Reach(resource, 0, kAll, 0, kAll, kAllPlanes);
    }
}

ViewReach WriteReach(ID3D11DepthStencilView* view)
{
    ID3D11Resource* resource = ResourceOf(view);
    if (!resource)
        return {};
    D3D11_DEPTH_STENCIL_VIEW_DESC desc{};
    view->GetDesc(&desc);
    const uint8_t planes = uint8_t(((desc.Flags & D3D11_DSV_READ_ONLY_DEPTH) ? 0 : kColourOrDepthPlane) |
                                   ((desc.Flags & D3D11_DSV_READ_ONLY_STENCIL) ? 0 : kStencilPlane));
    switch (desc.ViewDimension)
    {
    case D3D11_DSV_DIMENSION_TEXTURE2D: return Reach(resource, desc.Texture2D.MipSlice, 1, 0, 1, planes);
    case D3D11_DSV_DIMENSION_TEXTURE2DARRAY:
        return Reach(resource, desc.Texture2DArray.MipSlice, 1, desc.Texture2DArray.FirstArraySlice,
                     desc.Texture2DArray.ArraySize, planes);
    case D3D11_DSV_DIMENSION_TEXTURE2DMS: return Reach(resource, 0, 1, 0, 1, planes);
    case D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY:
        return Reach(resource, 0, 1, desc.Texture2DMSArray.FirstArraySlice, desc.Texture2DMSArray.ArraySize, planes);
    default: return Reach(resource, 0, kAll, 0, kAll, planes);
    }
}

ViewReach WriteReach(ID3D11UnorderedAccessView* view)
{
    ID3D11Resource* resource = ResourceOf(view);
    if (!resource)
        return {};
    D3D11_UNORDERED_ACCESS_VIEW_DESC desc{};
    view->GetDesc(&desc);
    switch (desc.ViewDimension)
    {
    case D3D11_UAV_DIMENSION_TEXTURE2D: return Reach(resource, desc.Texture2D.MipSlice, 1, 0, 1, kAllPlanes);
    case D3D11_UAV_DIMENSION_TEXTURE2DARRAY:
        return Reach(resource, desc.Texture2DArray.MipSlice, 1, desc.Texture2DArray.FirstArraySlice,
                     desc.Texture2DArray.ArraySize, kAllPlanes);
    case D3D11_UAV_DIMENSION_TEXTURE3D: return Reach(resource, desc.Texture3D.MipSlice, 1, 0, kAll, kAllPlanes);
    default: return Reach(resource, 0, kAll, 0, kAll, kAllPlanes);
    }
}

bool Overlaps(const ViewReach& a, const ViewReach& b)
{
    return a.resource && a.resource == b.resource && (a.planes & b.planes) != 0 &&
           RangesMeet(a.firstMip, a.mipCount, b.firstMip, b.mipCount) &&
           RangesMeet(a.firstSlice, a.sliceCount, b.firstSlice, b.sliceCount);
}
} // namespace d3d11rec
