#pragma once

// Direct3D 11's read/write hazard rule: a subresource is never bound for reading (a shader-resource
// view, on any stage) while it is bound for writing (a render target, the depth-stencil target's
// writable planes, an unordered-access view). Binding it as an output unbinds every input that
// reaches it; binding as an input what an output reaches binds null instead. What a view reaches is
// its resource's mips, array slices and planes, so that a mip chain may be read at one level while
// another is drawn, and depth read through a read-only depth-stencil view.

#include "d3d11/D3D11.h"

namespace d3d11rec
{
// The part of a resource a view reaches. Counts of ~0 run to the resource's last mip or slice.
struct ViewReach
{
    ID3D11Resource* resource = nullptr; // borrowed: the view holds it
    uint32_t firstMip = 0;
    uint32_t mipCount = 0;
    uint32_t firstSlice = 0;
    uint32_t sliceCount = 0;
    uint8_t planes = 0; // kColourOrDepthPlane, kStencilPlane
};

constexpr uint8_t kColourOrDepthPlane = 1;
constexpr uint8_t kStencilPlane = 2;

// The view's resource, without a reference of its own; null for a null view.
ID3D11Resource* ResourceOf(ID3D11View* view);

// What a view reads or writes; a depth-stencil view writes only the planes it does not keep read-only.
ViewReach ReadReach(ID3D11ShaderResourceView* view);
ViewReach WriteReach(ID3D11RenderTargetView* view);
ViewReach WriteReach(ID3D11DepthStencilView* view);
ViewReach WriteReach(ID3D11UnorderedAccessView* view);

// Whether two reaches share a subresource's plane.
bool Overlaps(const ViewReach& a, const ViewReach& b);
} // namespace d3d11rec
