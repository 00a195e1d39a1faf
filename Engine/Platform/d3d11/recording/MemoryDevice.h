#pragma once

// The memory device: a Direct3D 11.1 device whose resources are real bytes in memory, with its DXGI
// face (the adapter it was made on) and its immediate context. It trusts its caller for the rules
// (the recorder in front of it checks them) and only guards its own memory against bad arguments.

#include "d3d11/recording/MemoryContext.h"
#include "d3d11/recording/RecordingState.h"

namespace d3d11rec
{
class MemoryAdapter final : public ComObject<IDXGIAdapter1>
{
public:
    explicit MemoryAdapter(const AdapterConfig& config) : mConfig(config) {}
    HRESULT GetParent(REFIID, void** parent) override;
    HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) override;
    HRESULT GetDesc1(DXGI_ADAPTER_DESC1* desc) override;

private:
    AdapterConfig mConfig;
};

class MemoryDevice final : public ID3D11Device1, public IDXGIDevice1
{
public:
    MemoryDevice(const AdapterConfig& adapter, D3D_FEATURE_LEVEL level);

    // IUnknown (shared by both faces and the context)
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // ID3D11Device
    HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                         ID3D11Buffer** buffer) override;
    HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                            ID3D11Texture2D** texture) override;
    HRESULT CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                            ID3D11Texture3D** texture) override;
    HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                     ID3D11ShaderResourceView** view) override;
    HRESULT CreateUnorderedAccessView(ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                      ID3D11UnorderedAccessView** view) override;
    HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                   ID3D11RenderTargetView** view) override;
    HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                   ID3D11DepthStencilView** view) override;
    HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount, const void* bytecode,
                              SIZE_T bytecodeLength, ID3D11InputLayout** layout) override;
    HRESULT CreateVertexShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                               ID3D11VertexShader** shader) override;
    HRESULT CreateGeometryShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                 ID3D11GeometryShader** shader) override;
    HRESULT CreatePixelShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                              ID3D11PixelShader** shader) override;
    HRESULT CreateHullShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                             ID3D11HullShader** shader) override;
    HRESULT CreateDomainShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                               ID3D11DomainShader** shader) override;
    HRESULT CreateComputeShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                ID3D11ComputeShader** shader) override;
    HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) override;
    HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) override;
    HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state) override;
    HRESULT CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) override;
    HRESULT CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query) override;
    HRESULT CheckFormatSupport(DXGI_FORMAT format, UINT* support) override;
    HRESULT CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* qualityLevels) override;
    HRESULT CheckFeatureSupport(D3D11_FEATURE feature, void* data, UINT dataSize) override;
    D3D_FEATURE_LEVEL GetFeatureLevel() override { return mLevel; }
    void GetImmediateContext(ID3D11DeviceContext** context) override;
    void GetImmediateContext1(ID3D11DeviceContext1** context) override;
    HRESULT SetPrivateDataInterface(REFGUID name, const IUnknown* data) override { return mPrivate.Set(name, data); }

    // IDXGIDevice1
    HRESULT GetParent(REFIID riid, void** parent) override;
    HRESULT GetAdapter(IDXGIAdapter** adapter) override;
    HRESULT SetMaximumFrameLatency(UINT maxLatency) override;
    HRESULT GetMaximumFrameLatency(UINT* maxLatency) override;

private:
    ~MemoryDevice();

    // The format table's support, or another device's when the recording answers as it does.
    static UINT AnsweredSupport(DXGI_FORMAT format);

    std::atomic<ULONG> mReferences{1};
    D3D_FEATURE_LEVEL mLevel;
    MemoryAdapter* mAdapter;
    UINT mFrameLatency = 3;
    PrivateInterfaces mPrivate;
    MemoryContext mContext{*this};
};
} // namespace d3d11rec
