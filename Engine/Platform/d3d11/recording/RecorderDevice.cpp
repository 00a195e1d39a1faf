#include "d3d11/recording/DescriptorRules.h"
#include "d3d11/recording/DeviceLog.h"
#include "d3d11/recording/FormatTable.h"
#include "d3d11/recording/MemoryObjects.h"
#include "d3d11/recording/Recorder.h"
#include "d3d11/recording/ShaderBytecodeRules.h"
#include "d3d11/recording/SubresourceRows.h"

#include <string>

namespace d3d11rec
{
const IID kRecorderObjectId = {0x7e3d11fdu, 0xd311, 0x4e11, {0x80, 0x00, 0x72, 0x65, 0x63, 0x6f, 0x72, 0x64}};

namespace
{
uint64_t TextureBytes(DXGI_FORMAT format, UINT width, UINT height, UINT depth, UINT mips, UINT slices)
{
    const d3d11formats::FormatInfo* info = d3d11formats::FindFormat(format);
    if (!info)
        return 0;
    if (mips == 0)
        mips = FullMipCount(width, height, depth);
    uint64_t total = 0;
    for (UINT mip = 0; mip < mips && mip < 32; ++mip)
        total += static_cast<uint64_t>(d3d11formats::RowBytes(*info, std::max(1u, width >> mip))) *
                 d3d11formats::BlockRows(*info, std::max(1u, height >> mip)) * std::max(1u, depth >> mip);
    return total * slices;
}

// One use of an injected creation failure of this kind, when its turn has come.
bool TakeCreationFailure(ObjectKind kind)
{
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    uint32_t& countdown = state.injection.failNthCreation[static_cast<size_t>(kind)];
    if (countdown == 0)
        return false;
    return --countdown == 0;
}

void CountCreation(ObjectKind kind, bool created, uint64_t bytes)
{
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (created)
        ++state.counters.created[static_cast<size_t>(kind)];
    else
    {
        ++state.counters.failedCreations[static_cast<size_t>(kind)];
        state.counters.failedBytes += bytes;
    }
}

bool RefusesDevice1()
{
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.injection.refuseDevice1;
}

uint64_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}
} // namespace

RecorderDevice::RecorderDevice(ID3D11Device1* inner, ID3D11DeviceContext1* innerContext)
    : mInner(inner), mContext(*this, innerContext)
{
    EnrollDevice(mInner);
}

RecorderDevice::~RecorderDevice()
{
    mInner->Release();
}

HRESULT RecorderDevice::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == kRecorderObjectId)
    {
        *object = this;
        return S_OK;
    }
    if (riid == IID_ID3D11Device1 && RefusesDevice1())
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    if (riid == IID_IUnknown || riid == IID_ID3D11Device || riid == IID_ID3D11Device1)
    {
        AddRef();
        *object = static_cast<ID3D11Device1*>(this);
        return S_OK;
    }
    // The DXGI face and anything else the implementation answers.
    return mInner->QueryInterface(riid, object);
}

ULONG RecorderDevice::AddRef()
{
    return ++mReferences;
}

ULONG RecorderDevice::Release()
{
    ULONG left = --mReferences;
    if (left == 0)
        delete this;
    return left;
}

template <class Interface, class Make>
HRESULT RecorderDevice::Create(ObjectKind kind, CallName call, const char* refusal, uint64_t bytes, Interface** out,
                               Make&& make)
{
    LogCall(call, {Address(out)});
    if (out)
        *out = nullptr;
    if (refusal)
    {
        AddMessage(std::string(call.Text()) + ": " + refusal);
        return E_INVALIDARG;
    }
    if (!out)
        return S_FALSE;
    if (TakeCreationFailure(kind))
    {
        CountCreation(kind, false, bytes);
        return E_OUTOFMEMORY;
    }
    HRESULT result = make();
    bool created = SUCCEEDED(result) && *out;
    CountCreation(kind, created, bytes);
    if (created)
        Enroll(*out, kind);
    return result;
}

namespace
{
// A resource argument made by this device and still alive, or the refusal to give.
const char* LiveResource(ID3D11Resource* resource)
{
    return IsLive(resource) ? nullptr : "the resource is not a live object of this device";
}
} // namespace

namespace
{
// With the device log on: the bytes a resource was made with, subresource by subresource.
void LogInitialData(ID3D11Resource* resource, const D3D11_SUBRESOURCE_DATA* initialData)
{
    ResourceFacts facts;
    if (!DeviceLogOn() || !initialData || !ReadResourceFacts(resource, facts))
        return;
    for (UINT sub = 0; sub < facts.SubresourceCount(); ++sub)
    {
        SubresourceRows rows;
        if (RowsOf(facts, sub, nullptr, rows))
            DeviceLogWrote(resource, sub,
                           RowsChecksum(initialData[sub].pSysMem, initialData[sub].SysMemPitch,
                                        initialData[sub].SysMemSlicePitch, rows),
                           true);
    }
}
} // namespace

HRESULT RecorderDevice::CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                     ID3D11Buffer** buffer)
{
    const HRESULT result =
        Create(ObjectKind::Buffer, "CreateBuffer", CheckBufferDesc(desc, initialData), desc ? desc->ByteWidth : 0,
               buffer, [&] { return mInner->CreateBuffer(desc, initialData, buffer); });
    if (result == S_OK && buffer && *buffer)
        LogInitialData(*buffer, initialData);
    return result;
}

HRESULT RecorderDevice::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                        ID3D11Texture2D** texture)
{
    const char* refusal = CheckTexture2DDesc(desc, initialData);
    uint64_t bytes = refusal ? 0
                             : TextureBytes(desc->Format, desc->Width, desc->Height, 1, desc->MipLevels,
                                            desc->ArraySize * desc->SampleDesc.Count);
    const HRESULT result = Create(ObjectKind::Texture2D, "CreateTexture2D", refusal, bytes, texture,
                                  [&] { return mInner->CreateTexture2D(desc, initialData, texture); });
    if (result == S_OK && texture && *texture)
        LogInitialData(*texture, initialData);
    return result;
}

HRESULT RecorderDevice::CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                        ID3D11Texture3D** texture)
{
    const char* refusal = CheckTexture3DDesc(desc, initialData);
    uint64_t bytes =
        refusal ? 0 : TextureBytes(desc->Format, desc->Width, desc->Height, desc->Depth, desc->MipLevels, 1);
    const HRESULT result = Create(ObjectKind::Texture3D, "CreateTexture3D", refusal, bytes, texture,
                                  [&] { return mInner->CreateTexture3D(desc, initialData, texture); });
    if (result == S_OK && texture && *texture)
        LogInitialData(*texture, initialData);
    return result;
}

HRESULT RecorderDevice::CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                                 ID3D11ShaderResourceView** view)
{
    const char* refusal = LiveResource(resource);
    if (!refusal)
        refusal = CheckShaderResourceView(resource, desc);
    return Create(ObjectKind::ShaderResourceView, "CreateShaderResourceView", refusal, 0, view,
                  [&] { return mInner->CreateShaderResourceView(resource, desc, view); });
}

HRESULT RecorderDevice::CreateUnorderedAccessView(ID3D11Resource* resource,
                                                  const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                                  ID3D11UnorderedAccessView** view)
{
    const char* refusal = LiveResource(resource);
    if (!refusal)
        refusal = CheckUnorderedAccessView(resource, desc);
    return Create(ObjectKind::UnorderedAccessView, "CreateUnorderedAccessView", refusal, 0, view,
                  [&] { return mInner->CreateUnorderedAccessView(resource, desc, view); });
}

HRESULT RecorderDevice::CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                               ID3D11RenderTargetView** view)
{
    const char* refusal = LiveResource(resource);
    if (!refusal)
        refusal = CheckRenderTargetView(resource, desc);
    return Create(ObjectKind::RenderTargetView, "CreateRenderTargetView", refusal, 0, view,
                  [&] { return mInner->CreateRenderTargetView(resource, desc, view); });
}

HRESULT RecorderDevice::CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                               ID3D11DepthStencilView** view)
{
    const char* refusal = LiveResource(resource);
    if (!refusal)
        refusal = CheckDepthStencilView(resource, desc);
    return Create(ObjectKind::DepthStencilView, "CreateDepthStencilView", refusal, 0, view,
                  [&] { return mInner->CreateDepthStencilView(resource, desc, view); });
}

HRESULT RecorderDevice::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT elementCount,
                                          const void* bytecode, SIZE_T bytecodeLength, ID3D11InputLayout** layout)
{
    return Create(ObjectKind::InputLayout, "CreateInputLayout",
                  CheckInputLayout(elements, elementCount, bytecode, bytecodeLength), 0, layout,
                  [&] { return mInner->CreateInputLayout(elements, elementCount, bytecode, bytecodeLength, layout); });
}

#define D3D11REC_CREATE_SHADER(Stage, Kind)                                                                            \
    HRESULT RecorderDevice::Create##Stage##Shader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,    \
                                                  ID3D11##Stage##Shader** shader)                                      \
    {                                                                                                                  \
        const HRESULT made = Create(ObjectKind::Kind, "Create" #Stage "Shader",                                        \
                                    CheckShaderBytecode(dxbc::ProgramType::Stage, bytecode, length), length, shader,   \
                                    [&] { return mInner->Create##Stage##Shader(bytecode, length, linkage, shader); }); \
        DeviceLogGiven(bytecode, length);                                                                              \
        return made;                                                                                                   \
    }
D3D11REC_CREATE_SHADER(Vertex, VertexShader)
D3D11REC_CREATE_SHADER(Geometry, GeometryShader)
D3D11REC_CREATE_SHADER(Pixel, PixelShader)
D3D11REC_CREATE_SHADER(Hull, HullShader)
D3D11REC_CREATE_SHADER(Domain, DomainShader)
D3D11REC_CREATE_SHADER(Compute, ComputeShader)
#undef D3D11REC_CREATE_SHADER

HRESULT RecorderDevice::CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state)
{
    return Create(ObjectKind::BlendState, "CreateBlendState", CheckBlendDesc(desc), 0, state,
                  [&] { return mInner->CreateBlendState(desc, state); });
}

HRESULT RecorderDevice::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state)
{
    return Create(ObjectKind::DepthStencilState, "CreateDepthStencilState", CheckDepthStencilDesc(desc), 0, state,
                  [&] { return mInner->CreateDepthStencilState(desc, state); });
}

HRESULT RecorderDevice::CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state)
{
    return Create(ObjectKind::RasterizerState, "CreateRasterizerState", CheckRasterizerDesc(desc), 0, state,
                  [&] { return mInner->CreateRasterizerState(desc, state); });
}

HRESULT RecorderDevice::CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state)
{
    return Create(ObjectKind::SamplerState, "CreateSamplerState", CheckSamplerDesc(desc), 0, state,
                  [&] { return mInner->CreateSamplerState(desc, state); });
}

HRESULT RecorderDevice::CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query)
{
    return Create(ObjectKind::Query, "CreateQuery", CheckQueryDesc(desc), 0, query,
                  [&] { return mInner->CreateQuery(desc, query); });
}

HRESULT RecorderDevice::CheckFormatSupport(DXGI_FORMAT format, UINT* support)
{
    LogCall("CheckFormatSupport", {format});
    const HRESULT answer = mInner->CheckFormatSupport(format, support);
    DeviceLogAnswer(answer, support, support ? sizeof(*support) : 0);
    return answer;
}

HRESULT RecorderDevice::CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* qualityLevels)
{
    LogCall("CheckMultisampleQualityLevels", {format, sampleCount});
    const HRESULT answer = mInner->CheckMultisampleQualityLevels(format, sampleCount, qualityLevels);
    DeviceLogAnswer(answer, qualityLevels, qualityLevels ? sizeof(*qualityLevels) : 0);
    return answer;
}

HRESULT RecorderDevice::CheckFeatureSupport(D3D11_FEATURE feature, void* data, UINT dataSize)
{
    LogCall("CheckFeatureSupport", {feature, dataSize});
    const HRESULT answer = mInner->CheckFeatureSupport(feature, data, dataSize);
    DeviceLogAnswer(answer, SUCCEEDED(answer) ? data : nullptr, dataSize);
    return answer;
}

D3D_FEATURE_LEVEL RecorderDevice::GetFeatureLevel()
{
    return mInner->GetFeatureLevel();
}

void RecorderDevice::GetImmediateContext(ID3D11DeviceContext** context)
{
    if (!context)
        return;
    AddRef();
    *context = &mContext;
}

void RecorderDevice::GetImmediateContext1(ID3D11DeviceContext1** context)
{
    if (!context)
        return;
    AddRef();
    *context = &mContext;
}

HRESULT RecorderDevice::SetPrivateDataInterface(REFGUID name, const IUnknown* data)
{
    return mInner->SetPrivateDataInterface(name, data);
}
} // namespace d3d11rec
