#pragma once

// Every call the recorder logs, and the index each one counts under. A name becomes its index while
// compiling (CallName), so counting a call searches nothing at run time and a name missing from the
// table does not build; the log keeps the name itself, taken from the table.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace d3d11rec
{
#define D3D11REC_STAGE_CALLS(Stage)                                                                     \
#Stage "SetShader", #Stage "SetConstantBuffers", #Stage "SetShaderResources", #Stage "SetSamplers", \
        #Stage "SetConstantBuffers1"

inline constexpr const char* kCallNames[] = {
    // The immediate context.
    D3D11REC_STAGE_CALLS(VS), D3D11REC_STAGE_CALLS(HS), D3D11REC_STAGE_CALLS(DS), D3D11REC_STAGE_CALLS(GS),
    D3D11REC_STAGE_CALLS(PS), D3D11REC_STAGE_CALLS(CS), "CSSetUnorderedAccessViews", "IASetInputLayout",
    "IASetVertexBuffers", "IASetIndexBuffer", "IASetPrimitiveTopology", "RSSetState", "RSSetViewports",
    "RSSetScissorRects", "OMSetBlendState", "OMSetDepthStencilState", "OMSetRenderTargets",
    "OMSetRenderTargetsAndUnorderedAccessViews", "Draw", "DrawIndexed", "DrawInstanced", "DrawIndexedInstanced",
    "DrawInstancedIndirect", "DrawIndexedInstancedIndirect", "Dispatch", "DispatchIndirect", "Map", "Unmap",
    "UpdateSubresource", "UpdateSubresource1", "CopyResource", "CopySubresourceRegion", "ClearRenderTargetView",
    "ClearDepthStencilView", "ClearUnorderedAccessViewUint", "ClearUnorderedAccessViewFloat", "Begin", "End", "GetData",
    "Flush", "ClearState",
    // The device.
    "D3D11CreateDevice", "CreateBuffer", "CreateTexture2D", "CreateTexture3D", "CreateShaderResourceView",
    "CreateUnorderedAccessView", "CreateRenderTargetView", "CreateDepthStencilView", "CreateInputLayout",
    "CreateVertexShader", "CreateHullShader", "CreateDomainShader", "CreateGeometryShader", "CreatePixelShader",
    "CreateComputeShader", "CreateBlendState", "CreateDepthStencilState", "CreateRasterizerState", "CreateSamplerState",
    "CreateQuery", "CheckFormatSupport", "CheckMultisampleQualityLevels", "CheckFeatureSupport",
    // The swap chain and its factory.
    "CreateSwapChainForHwnd", "MakeWindowAssociation", "Present", "ResizeBuffers"};
#undef D3D11REC_STAGE_CALLS

inline constexpr size_t kCallNameCount = std::size(kCallNames);

// The index of a logged call's name; kCallNameCount for a name the recorder never logs.
constexpr size_t FindCallName(std::string_view name)
{
    for (size_t i = 0; i < kCallNameCount; ++i)
        if (name == kCallNames[i])
            return i;
    return kCallNameCount;
}

constexpr bool CallNamesAreDistinct()
{
    for (size_t i = 0; i < kCallNameCount; ++i)
        if (FindCallName(kCallNames[i]) != i)
            return false;
    return true;
}
static_assert(CallNamesAreDistinct(), "a call name listed twice would never be counted under its second index");

// Never defined: reaching it while compiling stops the build at a name the table lacks.
void CallNameMissingFromTheTable();

// A logged call, named by a string literal at the call site and known by its index from then on.
class CallName
{
public:
    consteval CallName(const char* name) : mIndex(static_cast<uint16_t>(FindCallName(name)))
    {
        if (mIndex == kCallNameCount)
            CallNameMissingFromTheTable();
    }

    size_t Index() const { return mIndex; }
    const char* Text() const { return kCallNames[mIndex]; }

private:
    uint16_t mIndex;
};
} // namespace d3d11rec
