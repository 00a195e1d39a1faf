#include "d3d11/recording/MemoryDevice.h"

#include "d3d11/recording/FormatTable.h"
#include "d3d11/recording/MemoryObjects.h"
#include "d3d11/recording/MemorySwapChain.h"
#include "d3d11/recording/RecycledBlocks.h"
#include "os/PagePopulate.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace d3d11rec
{
namespace
{
template <class Interface, class Object>
HRESULT HandOut(Object* object, Interface** out)
{
    if (!object)
        return E_OUTOFMEMORY;
    if constexpr (std::is_base_of_v<MemoryResource, Object>)
        if (object->outOfMemory)
        {
            object->Release();
            return E_OUTOFMEMORY;
        }
    *out = object;
    return S_OK;
}

// A buffer at least this large whose contents are one 4-byte word repeated is kept as that word.
constexpr size_t kKeptWordMinBytes = 4096;

// Whether every 4-byte word of the bytes equals the first: each byte then equals the one four
// bytes on, which one block compare answers (stopping at the first difference).
bool RepeatsFirstWord(const uint8_t* bytes, size_t size)
{
    return size >= kKeptWordMinBytes && size % 4 == 0 && std::memcmp(bytes, bytes + 4, size - 4) == 0;
}

// Bytes about to be written whole: a large block is fresh pages (or a kept block already resident),
// which are made resident in one call rather than one fault trap each as the copy reaches them.
uint8_t* PopulatedToOverwrite(TexelBytes& bytes)
{
    uint8_t* data = bytes.DataToOverwrite();
    if (bytes.Size() >= kRecycledBlockMinBytes)
        os::PopulatePagesForWrite(data, bytes.Size());
    return data;
}

// Copies the caller's initial data into each subresource, row by row at the caller's pitches. A
// large buffer of one repeated word (a default colour stream, a zeroed block) keeps the word as a
// clear instead: its fresh pages stay untouched until something reads them, and reading them gives
// the same bytes.
void FillInitialData(MemoryResource& resource, const D3D11_SUBRESOURCE_DATA* initialData)
{
    if (!initialData)
        return;
    for (size_t i = 0; i < resource.subresources.size(); ++i)
    {
        Subresource& sub = resource.subresources[i];
        const uint8_t* source = static_cast<const uint8_t*>(initialData[i].pSysMem);
        if (!source)
            continue;
        UINT rowPitch = initialData[i].SysMemPitch ? initialData[i].SysMemPitch : sub.rowBytes;
        UINT slicePitch = initialData[i].SysMemSlicePitch ? initialData[i].SysMemSlicePitch : rowPitch * sub.rows;
        if (resource.dimension == D3D11_RESOURCE_DIMENSION_BUFFER)
        {
            if (RepeatsFirstWord(source, sub.bytes.Size()))
            {
                sub.bytes.Fill(source, 4);
                continue;
            }
            std::memcpy(PopulatedToOverwrite(sub.bytes), source, sub.bytes.Size());
            continue;
        }
        uint8_t* const bytes = PopulatedToOverwrite(sub.bytes);
        for (uint32_t slice = 0; slice < sub.depth; ++slice)
            for (uint32_t row = 0; row < sub.rows; ++row)
                std::memcpy(bytes + (static_cast<size_t>(slice) * sub.rows + row) * sub.rowBytes,
                            source + static_cast<size_t>(slice) * slicePitch + static_cast<size_t>(row) * rowPitch,
                            sub.rowBytes);
    }
}

void CopyDescription(const AdapterConfig& config, char16_t (&description)[128])
{
    std::fill(std::begin(description), std::end(description), u'\0');
    size_t length = std::min<size_t>(config.description.size(), 127);
    std::copy_n(config.description.begin(), length, description);
}
} // namespace

HRESULT MemoryAdapter::GetParent(REFIID riid, void** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    // The adapter's parent is its factory, made on each ask.
    if (riid != IID_IDXGIFactory && riid != IID_IDXGIFactory2 && riid != IID_IDXGIObject)
        return E_NOINTERFACE;
    MemoryFactory* factory = new (std::nothrow) MemoryFactory;
    if (!factory)
        return E_OUTOFMEMORY;
    HRESULT result = factory->QueryInterface(riid, parent);
    factory->Release();
    return result;
}

HRESULT MemoryAdapter::GetDesc(DXGI_ADAPTER_DESC* desc)
{
    if (!desc)
        return E_INVALIDARG;
    DXGI_ADAPTER_DESC1 full;
    GetDesc1(&full);
    std::memcpy(desc, &full, sizeof(*desc));
    return S_OK;
}

HRESULT MemoryAdapter::GetDesc1(DXGI_ADAPTER_DESC1* desc)
{
    if (!desc)
        return E_INVALIDARG;
    *desc = DXGI_ADAPTER_DESC1{};
    CopyDescription(mConfig, desc->Description);
    desc->VendorId = mConfig.vendorId;
    desc->DeviceId = mConfig.deviceId;
    desc->DedicatedVideoMemory = static_cast<SIZE_T>(mConfig.dedicatedVideoMemory);
    desc->SharedSystemMemory = static_cast<SIZE_T>(mConfig.sharedSystemMemory);
    desc->Flags = mConfig.software ? DXGI_ADAPTER_FLAG_SOFTWARE : DXGI_ADAPTER_FLAG_NONE;
    return S_OK;
}

MemoryDevice::MemoryDevice(const AdapterConfig& adapter, D3D_FEATURE_LEVEL level)
    : mLevel(level), mAdapter(new (std::nothrow) MemoryAdapter(adapter))
{
}

MemoryDevice::~MemoryDevice()
{
    mContext.ClearState();
    if (mAdapter)
        mAdapter->Release();
    // The blocks released resources handed back go with the device that used them.
    FreeRecycledBlocks();
}

HRESULT MemoryDevice::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ID3D11Device || riid == IID_ID3D11Device1)
        *object = static_cast<ID3D11Device1*>(this);
    else if (riid == IID_IDXGIObject || riid == IID_IDXGIDevice || riid == IID_IDXGIDevice1)
        *object = static_cast<IDXGIDevice1*>(this);
    else
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG MemoryDevice::AddRef()
{
    return ++mReferences;
}

ULONG MemoryDevice::Release()
{
    ULONG left = --mReferences;
    if (left == 0)
        delete this;
    return left;
}

HRESULT MemoryDevice::CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                   ID3D11Buffer** buffer)
{
    if (!desc || !buffer)
        return E_INVALIDARG;
    MemoryBuffer* created = new (std::nothrow) MemoryBuffer(*desc);
    if (created && !created->outOfMemory)
        FillInitialData(*created, initialData);
    return HandOut(created, buffer);
}

HRESULT MemoryDevice::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                      ID3D11Texture2D** texture)
{
    if (!desc || !texture || !d3d11formats::FindFormat(desc->Format))
        return E_INVALIDARG;
    MemoryTexture2D* created = new (std::nothrow) MemoryTexture2D(*desc);
    if (created && !created->outOfMemory)
        FillInitialData(*created, initialData);
    return HandOut(created, texture);
}

HRESULT MemoryDevice::CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                      ID3D11Texture3D** texture)
{
    if (!desc || !texture || !d3d11formats::FindFormat(desc->Format))
        return E_INVALIDARG;
    MemoryTexture3D* created = new (std::nothrow) MemoryTexture3D(*desc);
    if (created && !created->outOfMemory)
        FillInitialData(*created, initialData);
    return HandOut(created, texture);
}

namespace
{
template <class Interface, class Desc>
HRESULT MakeView(ID3D11Resource* resource, const Desc* desc, Interface** view)
{
    if (!resource || !view || !AsMemoryResource(resource))
        return E_INVALIDARG;
    Desc kept{};
    if (desc)
        kept = *desc;
    else
        kept.Format = AsMemoryResource(resource)->format;
    return HandOut(new (std::nothrow) MemoryView<Interface, Desc>(resource, kept), view);
}

template <class Interface, class Desc>
HRESULT MakeState(const Desc* desc, Interface** state)
{
    if (!desc || !state)
        return E_INVALIDARG;
    return HandOut(new (std::nothrow) MemoryState<Interface, Desc>(*desc), state);
}

template <class Interface>
HRESULT MakeShader(const void* bytecode, SIZE_T length, Interface** shader)
{
    if (!bytecode || length == 0 || !shader)
        return E_INVALIDARG;
    return HandOut(new (std::nothrow) MemoryShader<Interface>(bytecode, length), shader);
}
} // namespace

HRESULT MemoryDevice::CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                               ID3D11ShaderResourceView** view)
{
    return MakeView(resource, desc, view);
}

HRESULT MemoryDevice::CreateUnorderedAccessView(ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                                ID3D11UnorderedAccessView** view)
{
    return MakeView(resource, desc, view);
}

HRESULT MemoryDevice::CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                             ID3D11RenderTargetView** view)
{
    return MakeView(resource, desc, view);
}

HRESULT MemoryDevice::CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                             ID3D11DepthStencilView** view)
{
    return MakeView(resource, desc, view);
}

HRESULT MemoryDevice::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                                        const void* bytecode, SIZE_T bytecodeLength, ID3D11InputLayout** layout)
{
    if ((!elements && elementCount) || !bytecode || bytecodeLength == 0 || !layout)
        return E_INVALIDARG;
    return HandOut(new (std::nothrow) MemoryInputLayout(elements, elementCount), layout);
}

HRESULT MemoryDevice::CreateVertexShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                         ID3D11VertexShader** shader)
{
    return MakeShader(bytecode, length, shader);
}

HRESULT MemoryDevice::CreateGeometryShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                           ID3D11GeometryShader** shader)
{
    return MakeShader(bytecode, length, shader);
}

HRESULT MemoryDevice::CreatePixelShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                        ID3D11PixelShader** shader)
{
    return MakeShader(bytecode, length, shader);
}

HRESULT MemoryDevice::CreateHullShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                       ID3D11HullShader** shader)
{
    return MakeShader(bytecode, length, shader);
}

HRESULT MemoryDevice::CreateDomainShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                         ID3D11DomainShader** shader)
{
    return MakeShader(bytecode, length, shader);
}

HRESULT MemoryDevice::CreateComputeShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage*,
                                          ID3D11ComputeShader** shader)
{
    return MakeShader(bytecode, length, shader);
}

HRESULT MemoryDevice::CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state)
{
    return MakeState(desc, state);
}

HRESULT MemoryDevice::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state)
{
    return MakeState(desc, state);
}

HRESULT MemoryDevice::CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state)
{
    return MakeState(desc, state);
}

HRESULT MemoryDevice::CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state)
{
    return MakeState(desc, state);
}

HRESULT MemoryDevice::CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query)
{
    if (!desc || !query)
        return E_INVALIDARG;
    return HandOut(new (std::nothrow) MemoryQuery(*desc), query);
}

UINT MemoryDevice::AnsweredSupport(DXGI_FORMAT format)
{
    {
        State& state = GetState();
        std::lock_guard<std::mutex> guard(state.lock);
        if (!state.formatSupport.empty())
            return static_cast<size_t>(format) < state.formatSupport.size() ? state.formatSupport[format] : 0;
    }
    return d3d11formats::FormatSupport(format);
}

HRESULT MemoryDevice::CheckFormatSupport(DXGI_FORMAT format, UINT* support)
{
    if (!support)
        return E_INVALIDARG;
    *support = AnsweredSupport(format);
    return *support ? S_OK : E_FAIL;
}

HRESULT MemoryDevice::CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* qualityLevels)
{
    if (!qualityLevels)
        return E_INVALIDARG;
    UINT support = AnsweredSupport(format);
    bool multisampled = (support & D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET) != 0;
    bool countKnown = sampleCount == 1 || sampleCount == 2 || sampleCount == 4 || sampleCount == 8;
    *qualityLevels = support && countKnown && (sampleCount == 1 || multisampled) ? 1 : 0;
    return S_OK;
}

HRESULT MemoryDevice::CheckFeatureSupport(D3D11_FEATURE feature, void* data, UINT dataSize)
{
    if (!data)
        return E_INVALIDARG;
    if (feature == D3D11_FEATURE_D3D11_OPTIONS && dataSize == sizeof(D3D11_FEATURE_DATA_D3D11_OPTIONS))
    {
        State& state = GetState();
        std::lock_guard<std::mutex> guard(state.lock);
        *static_cast<D3D11_FEATURE_DATA_D3D11_OPTIONS*>(data) = state.options;
        return S_OK;
    }
    if (feature == D3D11_FEATURE_FORMAT_SUPPORT && dataSize == sizeof(D3D11_FEATURE_DATA_FORMAT_SUPPORT))
    {
        auto* query = static_cast<D3D11_FEATURE_DATA_FORMAT_SUPPORT*>(data);
        query->OutFormatSupport = AnsweredSupport(query->InFormat);
        return query->OutFormatSupport ? S_OK : E_FAIL;
    }
    return E_INVALIDARG;
}

void MemoryDevice::GetImmediateContext(ID3D11DeviceContext** context)
{
    if (!context)
        return;
    AddRef();
    *context = &mContext;
}

void MemoryDevice::GetImmediateContext1(ID3D11DeviceContext1** context)
{
    if (!context)
        return;
    AddRef();
    *context = &mContext;
}

HRESULT MemoryDevice::GetParent(REFIID riid, void** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    State& state = GetState();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.injection.noAdapter)
            return DXGI_ERROR_NOT_FOUND;
    }
    if (!mAdapter)
        return E_OUTOFMEMORY;
    return mAdapter->QueryInterface(riid, parent);
}

HRESULT MemoryDevice::GetAdapter(IDXGIAdapter** adapter)
{
    return GetParent(IID_IDXGIAdapter, reinterpret_cast<void**>(adapter));
}

HRESULT MemoryDevice::SetMaximumFrameLatency(UINT maxLatency)
{
    if (maxLatency > 16)
        return E_INVALIDARG;
    mFrameLatency = maxLatency == 0 ? 3 : maxLatency;
    return S_OK;
}

HRESULT MemoryDevice::GetMaximumFrameLatency(UINT* maxLatency)
{
    if (!maxLatency)
        return E_INVALIDARG;
    *maxLatency = mFrameLatency;
    return S_OK;
}
} // namespace d3d11rec
