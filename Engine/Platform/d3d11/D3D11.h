#pragma once

// The Direct3D 11.1 interfaces the render device calls: the device and its immediate context, and
// the objects they make (resources, views, states, queries, shaders, input layouts). Objects are
// reference counted; the immediate context holds a reference to whatever is bound to it until it is
// unbound or the state is cleared.

#include "d3d11/D3D11Descs.h"
#include "d3d11/Dxgi.h"

#include <cstddef>

// Every object made by a device. Private data: an interface kept (one reference) until the object
// goes, then released; setting null under the same name releases it at once.
struct ID3D11DeviceChild : IUnknown
{
    virtual HRESULT SetPrivateDataInterface(REFGUID name, const IUnknown* data) = 0;
};

struct ID3D11Resource : ID3D11DeviceChild
{
    virtual void GetType(D3D11_RESOURCE_DIMENSION* dimension) = 0;
};

struct ID3D11Buffer : ID3D11Resource
{
    virtual void GetDesc(D3D11_BUFFER_DESC* desc) = 0;
};

struct ID3D11Texture2D : ID3D11Resource
{
    virtual void GetDesc(D3D11_TEXTURE2D_DESC* desc) = 0;
};

struct ID3D11Texture3D : ID3D11Resource
{
    virtual void GetDesc(D3D11_TEXTURE3D_DESC* desc) = 0;
};

struct ID3D11View : ID3D11DeviceChild
{
    // Adds a reference to the viewed resource.
    virtual void GetResource(ID3D11Resource** resource) = 0;
};

struct ID3D11ShaderResourceView : ID3D11View
{
    virtual void GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* desc) = 0;
};

struct ID3D11UnorderedAccessView : ID3D11View
{
    virtual void GetDesc(D3D11_UNORDERED_ACCESS_VIEW_DESC* desc) = 0;
};

struct ID3D11RenderTargetView : ID3D11View
{
    virtual void GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* desc) = 0;
};

struct ID3D11DepthStencilView : ID3D11View
{
    virtual void GetDesc(D3D11_DEPTH_STENCIL_VIEW_DESC* desc) = 0;
};

struct ID3D11SamplerState : ID3D11DeviceChild
{
    virtual void GetDesc(D3D11_SAMPLER_DESC* desc) = 0;
};

struct ID3D11BlendState : ID3D11DeviceChild
{
    virtual void GetDesc(D3D11_BLEND_DESC* desc) = 0;
};

struct ID3D11DepthStencilState : ID3D11DeviceChild
{
    virtual void GetDesc(D3D11_DEPTH_STENCIL_DESC* desc) = 0;
};

struct ID3D11RasterizerState : ID3D11DeviceChild
{
    virtual void GetDesc(D3D11_RASTERIZER_DESC* desc) = 0;
};

struct ID3D11Asynchronous : ID3D11DeviceChild
{
    virtual UINT GetDataSize() = 0;
};

struct ID3D11Query : ID3D11Asynchronous
{
    virtual void GetDesc(D3D11_QUERY_DESC* desc) = 0;
};

struct ID3D11VertexShader : ID3D11DeviceChild
{
};
struct ID3D11HullShader : ID3D11DeviceChild
{
};
struct ID3D11DomainShader : ID3D11DeviceChild
{
};
struct ID3D11GeometryShader : ID3D11DeviceChild
{
};
struct ID3D11PixelShader : ID3D11DeviceChild
{
};
struct ID3D11ComputeShader : ID3D11DeviceChild
{
};
struct ID3D11InputLayout : ID3D11DeviceChild
{
};
// Dynamic shader linkage: declared for the shape of the calls; the engine passes none.
struct ID3D11ClassLinkage : ID3D11DeviceChild
{
};
struct ID3D11ClassInstance : ID3D11DeviceChild
{
};

struct ID3D11DeviceContext : ID3D11DeviceChild
{
    virtual void VSSetShader(ID3D11VertexShader* shader, ID3D11ClassInstance* const* instances, UINT count) = 0;
    virtual void HSSetShader(ID3D11HullShader* shader, ID3D11ClassInstance* const* instances, UINT count) = 0;
    virtual void DSSetShader(ID3D11DomainShader* shader, ID3D11ClassInstance* const* instances, UINT count) = 0;
    virtual void GSSetShader(ID3D11GeometryShader* shader, ID3D11ClassInstance* const* instances, UINT count) = 0;
    virtual void PSSetShader(ID3D11PixelShader* shader, ID3D11ClassInstance* const* instances, UINT count) = 0;
    virtual void CSSetShader(ID3D11ComputeShader* shader, ID3D11ClassInstance* const* instances, UINT count) = 0;

    virtual void VSSetConstantBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers) = 0;
    virtual void HSSetConstantBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers) = 0;
    virtual void DSSetConstantBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers) = 0;
    virtual void GSSetConstantBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers) = 0;
    virtual void PSSetConstantBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers) = 0;
    virtual void CSSetConstantBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers) = 0;

    virtual void VSSetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView* const* views) = 0;
    virtual void HSSetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView* const* views) = 0;
    virtual void DSSetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView* const* views) = 0;
    virtual void GSSetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView* const* views) = 0;
    virtual void PSSetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView* const* views) = 0;
    virtual void CSSetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView* const* views) = 0;

    virtual void VSSetSamplers(UINT start, UINT count, ID3D11SamplerState* const* samplers) = 0;
    virtual void HSSetSamplers(UINT start, UINT count, ID3D11SamplerState* const* samplers) = 0;
    virtual void DSSetSamplers(UINT start, UINT count, ID3D11SamplerState* const* samplers) = 0;
    virtual void GSSetSamplers(UINT start, UINT count, ID3D11SamplerState* const* samplers) = 0;
    virtual void PSSetSamplers(UINT start, UINT count, ID3D11SamplerState* const* samplers) = 0;
    virtual void CSSetSamplers(UINT start, UINT count, ID3D11SamplerState* const* samplers) = 0;

    virtual void CSSetUnorderedAccessViews(UINT start, UINT count, ID3D11UnorderedAccessView* const* views,
                                           const UINT* initialCounts) = 0;

    virtual void IASetInputLayout(ID3D11InputLayout* layout) = 0;
    virtual void IASetVertexBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                                    const UINT* offsets) = 0;
    virtual void IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) = 0;
    virtual void IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) = 0;

    virtual void RSSetState(ID3D11RasterizerState* state) = 0;
    virtual void RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) = 0;
    virtual void RSSetScissorRects(UINT count, const D3D11_RECT* rects) = 0;

    virtual void OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) = 0;
    virtual void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) = 0;
    virtual void OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views,
                                    ID3D11DepthStencilView* depthStencil) = 0;
    virtual void OMSetRenderTargetsAndUnorderedAccessViews(UINT targetCount, ID3D11RenderTargetView* const* targets,
                                                           ID3D11DepthStencilView* depthStencil, UINT uavStart,
                                                           UINT uavCount, ID3D11UnorderedAccessView* const* uavs,
                                                           const UINT* initialCounts) = 0;

    virtual void Draw(UINT vertexCount, UINT startVertex) = 0;
    virtual void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) = 0;
    virtual void DrawInstanced(UINT vertexCountPerInstance, UINT instanceCount, UINT startVertex,
                               UINT startInstance) = 0;
    virtual void DrawIndexedInstanced(UINT indexCountPerInstance, UINT instanceCount, UINT startIndex, INT baseVertex,
                                      UINT startInstance) = 0;
    virtual void DrawInstancedIndirect(ID3D11Buffer* arguments, UINT offset) = 0;
    virtual void DrawIndexedInstancedIndirect(ID3D11Buffer* arguments, UINT offset) = 0;
    virtual void Dispatch(UINT groupsX, UINT groupsY, UINT groupsZ) = 0;
    virtual void DispatchIndirect(ID3D11Buffer* arguments, UINT offset) = 0;

    virtual HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                        D3D11_MAPPED_SUBRESOURCE* mapped) = 0;
    virtual void Unmap(ID3D11Resource* resource, UINT subresource) = 0;
    virtual void UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                                   UINT rowPitch, UINT depthPitch) = 0;
    virtual void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) = 0;
    virtual void CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                                       ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* sourceBox) = 0;

    virtual void ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4]) = 0;
    virtual void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil) = 0;
    virtual void ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView* view, const UINT values[4]) = 0;
    virtual void ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView* view, const FLOAT values[4]) = 0;

    virtual void Begin(ID3D11Asynchronous* async) = 0;
    virtual void End(ID3D11Asynchronous* async) = 0;
    // S_OK with the data when the query has completed, S_FALSE while it has not, a failure code
    // when the device cannot answer.
    virtual HRESULT GetData(ID3D11Asynchronous* async, void* data, UINT dataSize, UINT getDataFlags) = 0;

    virtual void Flush() = 0;
    // Unbinds everything (releasing the context's references) and restores every default state.
    virtual void ClearState() = 0;
};

struct ID3D11DeviceContext1 : ID3D11DeviceContext
{
    virtual void UpdateSubresource1(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                                    UINT rowPitch, UINT depthPitch, UINT copyFlags) = 0;

    // Constant buffers bound by range: each binding reads `constantCounts[i]` 16-byte constants from
    // `firstConstants[i]` on (both multiples of 16, the count at most 4096).
    virtual void VSSetConstantBuffers1(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* firstConstants,
                                       const UINT* constantCounts) = 0;
    virtual void HSSetConstantBuffers1(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* firstConstants,
                                       const UINT* constantCounts) = 0;
    virtual void DSSetConstantBuffers1(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* firstConstants,
                                       const UINT* constantCounts) = 0;
    virtual void GSSetConstantBuffers1(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* firstConstants,
                                       const UINT* constantCounts) = 0;
    virtual void PSSetConstantBuffers1(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* firstConstants,
                                       const UINT* constantCounts) = 0;
    virtual void CSSetConstantBuffers1(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT* firstConstants,
                                       const UINT* constantCounts) = 0;
};

struct ID3D11Device : IUnknown
{
    virtual HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                 ID3D11Buffer** buffer) = 0;
    virtual HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                    ID3D11Texture2D** texture) = 0;
    virtual HRESULT CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                    ID3D11Texture3D** texture) = 0;
    virtual HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                             ID3D11ShaderResourceView** view) = 0;
    virtual HRESULT CreateUnorderedAccessView(ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                              ID3D11UnorderedAccessView** view) = 0;
    virtual HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                           ID3D11RenderTargetView** view) = 0;
    virtual HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                           ID3D11DepthStencilView** view) = 0;
    virtual HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount, const void* bytecode,
                                      SIZE_T bytecodeLength, ID3D11InputLayout** layout) = 0;
    virtual HRESULT CreateVertexShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                       ID3D11VertexShader** shader) = 0;
    virtual HRESULT CreateGeometryShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                         ID3D11GeometryShader** shader) = 0;
    virtual HRESULT CreatePixelShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                      ID3D11PixelShader** shader) = 0;
    virtual HRESULT CreateHullShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                     ID3D11HullShader** shader) = 0;
    virtual HRESULT CreateDomainShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                       ID3D11DomainShader** shader) = 0;
    virtual HRESULT CreateComputeShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                        ID3D11ComputeShader** shader) = 0;
    virtual HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) = 0;
    virtual HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) = 0;
    virtual HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state) = 0;
    virtual HRESULT CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) = 0;
    virtual HRESULT CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query) = 0;

    virtual HRESULT CheckFormatSupport(DXGI_FORMAT format, UINT* support) = 0;
    virtual HRESULT CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* qualityLevels) = 0;
    virtual HRESULT CheckFeatureSupport(D3D11_FEATURE feature, void* data, UINT dataSize) = 0;
    virtual D3D_FEATURE_LEVEL GetFeatureLevel() = 0;
    // Adds a reference to the immediate context.
    virtual void GetImmediateContext(ID3D11DeviceContext** context) = 0;
    virtual HRESULT SetPrivateDataInterface(REFGUID name, const IUnknown* data) = 0;
};

struct ID3D11Device1 : ID3D11Device
{
    virtual void GetImmediateContext1(ID3D11DeviceContext1** context) = 0;
};

extern const IID IID_ID3D11DeviceChild;
extern const IID IID_ID3D11Resource;
extern const IID IID_ID3D11Buffer;
extern const IID IID_ID3D11Texture2D;
extern const IID IID_ID3D11Texture3D;
extern const IID IID_ID3D11View;
extern const IID IID_ID3D11ShaderResourceView;
extern const IID IID_ID3D11UnorderedAccessView;
extern const IID IID_ID3D11RenderTargetView;
extern const IID IID_ID3D11DepthStencilView;
extern const IID IID_ID3D11SamplerState;
extern const IID IID_ID3D11BlendState;
extern const IID IID_ID3D11DepthStencilState;
extern const IID IID_ID3D11RasterizerState;
extern const IID IID_ID3D11Asynchronous;
extern const IID IID_ID3D11Query;
extern const IID IID_ID3D11VertexShader;
extern const IID IID_ID3D11HullShader;
extern const IID IID_ID3D11DomainShader;
extern const IID IID_ID3D11GeometryShader;
extern const IID IID_ID3D11PixelShader;
extern const IID IID_ID3D11ComputeShader;
extern const IID IID_ID3D11InputLayout;
extern const IID IID_ID3D11DeviceContext;
extern const IID IID_ID3D11DeviceContext1;
extern const IID IID_ID3D11Device;
extern const IID IID_ID3D11Device1;

// Creates a device and its immediate context. adapter null: the default adapter. The first level of
// `featureLevels` the adapter supports is granted (null: 11_0 and below); E_INVALIDARG for an
// unknown level, DXGI_ERROR_UNSUPPORTED when none is supported.
HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, void* software, UINT flags,
                          const D3D_FEATURE_LEVEL* featureLevels, UINT levelCount, UINT sdkVersion,
                          ID3D11Device** device, D3D_FEATURE_LEVEL* grantedLevel, ID3D11DeviceContext** context);
