// Byte programs of device calls on the Vulkan device behind the recorder: one device for the process
// (the installed Vulkan driver, Mesa's software one in the tests; validation layer on), made once.
// A program creates buffers, textures, views, samplers, states, input layouts and queries from
// descriptions it picks (formats of every kind, sizes of zero, counts past the slots, flags that
// do not fit), binds them or nothing, maps, updates, copies, clears, polls and draws. Every call is
// refused (by the recorder's rules or the device) or runs with no message from the validation layer;
// a creation answers made, refused or out of memory; a map made, refused or still drawing; after each
// input every object it made is gone. With VK_DEVICE_CALLS_FUZZ_SEEDS=<folder> set, seeds are first
// written there: a draw into a target of its own, a buffer read back through a staging copy, and the
// findings kept as regression inputs (Tests/vulkanlockstep/DeviceCallRegressionsTest.cpp makes
// their calls directly).
// Needs a Vulkan driver with the validation layer (VK_ICD_FILENAMES names Mesa's in the tests).

#include "FuzzSupport.h"
#include "d3d11/D3D11.h"
#include "d3d11/recording/RecordingControl.h"
#include "dxbcasm/TestShaders.h"
#include "vulkan/DeviceFactory.h"
#include "vulkan/VulkanDevice.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
const DXGI_FORMAT kFormats[] = {
    DXGI_FORMAT_UNKNOWN,
    DXGI_FORMAT_R8G8B8A8_UNORM,
    DXGI_FORMAT_R8G8B8A8_UNORM_SRGB,
    DXGI_FORMAT_B8G8R8A8_UNORM,
    DXGI_FORMAT_R32G32B32A32_FLOAT,
    DXGI_FORMAT_R32G32B32_FLOAT,
    DXGI_FORMAT_R16G16B16A16_FLOAT,
    DXGI_FORMAT_R32_FLOAT,
    DXGI_FORMAT_R32_UINT,
    DXGI_FORMAT_R16_UINT,
    DXGI_FORMAT_R8_UNORM,
    DXGI_FORMAT_R32G32_FLOAT,
    DXGI_FORMAT_R10G10B10A2_UNORM,
    DXGI_FORMAT_R11G11B10_FLOAT,
    DXGI_FORMAT_D24_UNORM_S8_UINT,
    DXGI_FORMAT_D32_FLOAT,
    DXGI_FORMAT_R24G8_TYPELESS,
    DXGI_FORMAT_R32_TYPELESS,
    DXGI_FORMAT_R24_UNORM_X8_TYPELESS,
    DXGI_FORMAT_BC1_UNORM,
    DXGI_FORMAT_BC3_UNORM,
    DXGI_FORMAT_BC7_UNORM,
    DXGI_FORMAT_R8G8_UNORM,
    DXGI_FORMAT_R16G16_FLOAT,
    DXGI_FORMAT_R1_UNORM,
    static_cast<DXGI_FORMAT>(200),
};
const D3D11_USAGE kUsages[] = {D3D11_USAGE_DEFAULT, D3D11_USAGE_IMMUTABLE, D3D11_USAGE_DYNAMIC, D3D11_USAGE_STAGING};
const D3D11_PRIMITIVE_TOPOLOGY kTopologies[] = {
    D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST,       D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, D3D_PRIMITIVE_TOPOLOGY_POINTLIST,
    D3D_PRIMITIVE_TOPOLOGY_LINELIST,           D3D_PRIMITIVE_TOPOLOGY_UNDEFINED,
    static_cast<D3D11_PRIMITIVE_TOPOLOGY>(33), // a patch list
};
const char* const kSemantics[] = {"POSITION", "TEXCOORD", "COLOR"};

// Source bytes for initial data and updates: more than any box of the largest texture made here at
// the pitches given (1024 bytes a row, 64 KiB a slice, 16 slices).
constexpr UINT kRowPitch = 1024;
constexpr UINT kSlicePitch = 64 * 1024;
std::vector<uint8_t>& SourceBytes()
{
    static std::vector<uint8_t> bytes(static_cast<size_t>(kSlicePitch) * 17, 0x5a);
    return bytes;
}

struct Device
{
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext1* context = nullptr;
    std::array<ID3D11VertexShader*, 2> vertexShaders{};
    std::array<ID3D11PixelShader*, 3> pixelShaders{};
    ID3D11ComputeShader* computeShader = nullptr;
    std::vector<uint8_t> passThroughBytecode;
    size_t baseline = 0;
};

template <class Interface>
Interface* MakeShader(ID3D11Device* device, dxbcasm::TestShader which, std::vector<uint8_t>* keep = nullptr)
{
    const std::vector<uint8_t> blob = dxbcasm::MakeTestShader(which);
    if (keep)
        *keep = blob;
    Interface* shader = nullptr;
    HRESULT made = E_FAIL;
    if constexpr (std::is_same_v<Interface, ID3D11VertexShader>)
        made = device->CreateVertexShader(blob.data(), blob.size(), nullptr, &shader);
    else if constexpr (std::is_same_v<Interface, ID3D11PixelShader>)
        made = device->CreatePixelShader(blob.data(), blob.size(), nullptr, &shader);
    else
        made = device->CreateComputeShader(blob.data(), blob.size(), nullptr, &shader);
    RequireFuzzSetUp(made == S_OK && shader, "test shader");
    return shader;
}

Device& GetDevice()
{
    static Device sDevice = [] {
        Device made;
        vkdev::Settings settings;
        settings.validation = true;
        vkdev::Configure(settings);
        std::string error;
        RequireFuzzSetUp(vkdev::ChooseRenderDevice("vulkan", error), "Vulkan device choice");
        d3d11rec::ResetRecording();
        d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
        const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_1;
        ID3D11DeviceContext* context = nullptr;
        RequireFuzzSetUp(SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1,
                                                     D3D11_SDK_VERSION, &made.device, nullptr, &context)),
                         "Vulkan device");
        context->QueryInterface(IID_ID3D11DeviceContext1, reinterpret_cast<void**>(&made.context));
        context->Release();
        RequireFuzzSetUp(made.context != nullptr, "Vulkan device context");
        made.vertexShaders = {MakeShader<ID3D11VertexShader>(made.device, dxbcasm::TestShader::PassThroughVertex,
                                                             &made.passThroughBytecode),
                              MakeShader<ID3D11VertexShader>(made.device, dxbcasm::TestShader::EmptyInputVertex)};
        made.pixelShaders = {MakeShader<ID3D11PixelShader>(made.device, dxbcasm::TestShader::ConstantColourPixel),
                             MakeShader<ID3D11PixelShader>(made.device, dxbcasm::TestShader::TexturedPixel),
                             MakeShader<ID3D11PixelShader>(made.device, dxbcasm::TestShader::ConstantBufferPixel)};
        made.computeShader = MakeShader<ID3D11ComputeShader>(made.device, dxbcasm::TestShader::ThreadGroupCompute);
        RequireFuzzSetUp(vkdev::TakeValidationMessages().empty(), "a device without validation messages");
        made.baseline = d3d11rec::Census().size();
        return made;
    }();
    return sDevice;
}

// The objects an input made, by kind; a slot may be empty (binding it binds nothing).
struct Objects
{
    std::array<ID3D11Resource*, 6> resources{};
    std::array<ID3D11ShaderResourceView*, 3> shaderViews{};
    std::array<ID3D11RenderTargetView*, 3> targetViews{};
    std::array<ID3D11DepthStencilView*, 2> depthViews{};
    std::array<ID3D11UnorderedAccessView*, 2> uavs{};
    std::array<ID3D11SamplerState*, 2> samplers{};
    std::array<ID3D11InputLayout*, 2> layouts{};
    std::array<ID3D11DeviceChild*, 3> states{}; // blend, depth-stencil, rasterizer
    std::array<ID3D11Query*, 2> queries{};

    template <class Function>
    void ForEachSlot(Function&& function)
    {
        auto each = [&](auto& slots) {
            for (auto*& slot : slots)
                function(reinterpret_cast<IUnknown*&>(slot));
        };
        each(resources);
        each(shaderViews);
        each(targetViews);
        each(depthViews);
        each(uavs);
        each(samplers);
        each(layouts);
        each(states);
        each(queries);
    }
};

template <class T, size_t N>
T& Pick(std::array<T, N>& slots, FuzzProgram& program)
{
    return slots[program.Byte() % N];
}

template <class T, size_t N>
const T& PickFrom(const T (&table)[N], FuzzProgram& program)
{
    return table[program.Byte() % N];
}

// A small number, or (0xFF) all ones: counts and offsets past every limit.
UINT Small(FuzzProgram& program, UINT limit)
{
    const uint8_t byte = program.Byte();
    return byte == 0xFF ? ~0u : byte % limit;
}

float Value(FuzzProgram& program)
{
    return (static_cast<float>(program.Byte()) - 64.0f) / 16.0f;
}

// A made object goes into its slot (the one there is released); any answer but made, refused or
// out of memory is a fault.
template <class T>
void Keep(HRESULT result, T* made, T*& slot)
{
    if (result == S_OK && made)
    {
        if (slot)
            slot->Release();
        slot = made;
        return;
    }
    if (made || (result != E_INVALIDARG && result != E_OUTOFMEMORY))
    {
        std::fprintf(stderr, "a creation answered 0x%08x\n", static_cast<unsigned>(result));
        std::abort();
    }
}

void CreateBuffer(Device& device, Objects& objects, FuzzProgram& program)
{
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = program.Byte() % 9 * 16 + program.Byte() % 2 * 4;
    desc.Usage = PickFrom(kUsages, program);
    desc.BindFlags = program.Byte();
    desc.CPUAccessFlags = (program.Byte() % 4u) << 16;
    const UINT misc[] = {0, D3D11_RESOURCE_MISC_BUFFER_STRUCTURED, D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS,
                         D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS};
    desc.MiscFlags = PickFrom(misc, program);
    desc.StructureByteStride = program.Byte() % 3 * 8;
    const D3D11_SUBRESOURCE_DATA data{SourceBytes().data(), 0, 0};
    const bool initial = program.Byte() % 2 != 0;
    ID3D11Buffer* made = nullptr;
    Keep(device.device->CreateBuffer(&desc, initial ? &data : nullptr, &made), static_cast<ID3D11Resource*>(made),
         Pick(objects.resources, program));
}

void CreateTexture(Device& device, Objects& objects, FuzzProgram& program, bool volume)
{
    const UINT width = program.Byte() % 65;
    const UINT height = program.Byte() % 65;
    const UINT mips = program.Byte() % 4;
    const UINT layers = program.Byte() % 7; // depth for a volume
    const DXGI_FORMAT format = PickFrom(kFormats, program);
    const D3D11_USAGE usage = PickFrom(kUsages, program);
    const UINT bind = program.Byte();
    const UINT cpu = (program.Byte() % 4u) << 16;
    const UINT misc[] = {0, D3D11_RESOURCE_MISC_TEXTURECUBE, D3D11_RESOURCE_MISC_GENERATE_MIPS};
    const UINT miscFlags = PickFrom(misc, program);
    const bool initial = program.Byte() % 2 != 0;
    std::array<D3D11_SUBRESOURCE_DATA, 7 * 6> data;
    data.fill(D3D11_SUBRESOURCE_DATA{SourceBytes().data(), kRowPitch, kSlicePitch});
    ID3D11Resource* made = nullptr;
    HRESULT result = E_FAIL;
    if (volume)
    {
        const D3D11_TEXTURE3D_DESC desc{width % 17, height % 17, layers * 2, mips, format, usage, bind, cpu, miscFlags};
        ID3D11Texture3D* texture = nullptr;
        result = device.device->CreateTexture3D(&desc, initial ? data.data() : nullptr, &texture);
        made = texture;
    }
    else
    {
        D3D11_TEXTURE2D_DESC desc{width, height, mips, layers, format, {1, 0}, usage, bind, cpu, miscFlags};
        desc.SampleDesc.Count = program.Byte() % 4 == 0 ? 4 : 1;
        ID3D11Texture2D* texture = nullptr;
        result = device.device->CreateTexture2D(&desc, initial ? data.data() : nullptr, &texture);
        made = texture;
    }
    Keep(result, made, Pick(objects.resources, program));
}

// A view description: a format, a dimension and the union's numbers (mips, slices, elements), or
// none at all (the resource's own).
template <class Desc>
const Desc* ViewDesc(FuzzProgram& program, Desc& desc)
{
    if (program.Byte() % 4 == 0)
        return nullptr;
    desc = Desc{};
    desc.Format = PickFrom(kFormats, program);
    const UINT dimension = program.Byte() % 12;
    std::memcpy(&desc.ViewDimension, &dimension, sizeof(dimension));
    UINT fields[4];
    for (UINT& field : fields)
        field = Small(program, 8);
    std::memcpy(reinterpret_cast<uint8_t*>(&desc) + 2 * sizeof(UINT), fields,
                std::min(sizeof(fields), sizeof(Desc) - 2 * sizeof(UINT)));
    return &desc;
}

void CreateView(Device& device, Objects& objects, FuzzProgram& program)
{
    ID3D11Resource* resource = Pick(objects.resources, program);
    switch (program.Byte() % 4)
    {
    case 0:
    {
        D3D11_SHADER_RESOURCE_VIEW_DESC desc;
        const auto* given = ViewDesc(program, desc);
        ID3D11ShaderResourceView* made = nullptr;
        Keep(device.device->CreateShaderResourceView(resource, given, &made), made, Pick(objects.shaderViews, program));
        break;
    }
    case 1:
    {
        D3D11_RENDER_TARGET_VIEW_DESC desc;
        const auto* given = ViewDesc(program, desc);
        ID3D11RenderTargetView* made = nullptr;
        Keep(device.device->CreateRenderTargetView(resource, given, &made), made, Pick(objects.targetViews, program));
        break;
    }
    case 2:
    {
        D3D11_DEPTH_STENCIL_VIEW_DESC desc;
        const auto* given = ViewDesc(program, desc);
        ID3D11DepthStencilView* made = nullptr;
        Keep(device.device->CreateDepthStencilView(resource, given, &made), made, Pick(objects.depthViews, program));
        break;
    }
    default:
    {
        D3D11_UNORDERED_ACCESS_VIEW_DESC desc;
        const auto* given = ViewDesc(program, desc);
        ID3D11UnorderedAccessView* made = nullptr;
        Keep(device.device->CreateUnorderedAccessView(resource, given, &made), made, Pick(objects.uavs, program));
        break;
    }
    }
}

void CreateSampler(Device& device, Objects& objects, FuzzProgram& program)
{
    const D3D11_FILTER filters[] = {D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_FILTER_MIN_MAG_MIP_LINEAR,
                                    D3D11_FILTER_ANISOTROPIC, D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR,
                                    static_cast<D3D11_FILTER>(7)};
    D3D11_SAMPLER_DESC desc{};
    desc.Filter = PickFrom(filters, program);
    desc.AddressU = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(program.Byte() % 7);
    desc.AddressV = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(program.Byte() % 7);
    desc.AddressW = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(program.Byte() % 7);
    desc.MipLODBias = Value(program);
    desc.MaxAnisotropy = program.Byte() % 20;
    desc.ComparisonFunc = static_cast<D3D11_COMPARISON_FUNC>(program.Byte() % 10);
    desc.MinLOD = Value(program);
    desc.MaxLOD = Value(program);
    ID3D11SamplerState* made = nullptr;
    Keep(device.device->CreateSamplerState(&desc, &made), made, Pick(objects.samplers, program));
}

void CreateState(Device& device, Objects& objects, FuzzProgram& program)
{
    ID3D11DeviceChild*& slot = objects.states[program.Byte() % 3];
    HRESULT result = E_FAIL;
    ID3D11DeviceChild* made = nullptr;
    if (&slot == &objects.states[0])
    {
        D3D11_BLEND_DESC desc{};
        desc.AlphaToCoverageEnable = program.Byte() % 2;
        desc.IndependentBlendEnable = program.Byte() % 2;
        for (D3D11_RENDER_TARGET_BLEND_DESC& target : desc.RenderTarget)
        {
            target.BlendEnable = program.Byte() % 2;
            target.SrcBlend = static_cast<D3D11_BLEND>(program.Byte() % 20);
            target.DestBlend = static_cast<D3D11_BLEND>(program.Byte() % 20);
            target.BlendOp = static_cast<D3D11_BLEND_OP>(program.Byte() % 7);
            target.SrcBlendAlpha = target.SrcBlend;
            target.DestBlendAlpha = target.DestBlend;
            target.BlendOpAlpha = target.BlendOp;
            target.RenderTargetWriteMask = program.Byte();
        }
        ID3D11BlendState* state = nullptr;
        result = device.device->CreateBlendState(&desc, &state);
        made = state;
    }
    else if (&slot == &objects.states[1])
    {
        D3D11_DEPTH_STENCIL_DESC desc{};
        desc.DepthEnable = program.Byte() % 2;
        desc.DepthWriteMask = static_cast<D3D11_DEPTH_WRITE_MASK>(program.Byte() % 3);
        desc.DepthFunc = static_cast<D3D11_COMPARISON_FUNC>(program.Byte() % 10);
        desc.StencilEnable = program.Byte() % 2;
        desc.StencilReadMask = program.Byte();
        desc.StencilWriteMask = program.Byte();
        desc.FrontFace = {static_cast<D3D11_STENCIL_OP>(program.Byte() % 10),
                          static_cast<D3D11_STENCIL_OP>(program.Byte() % 10),
                          static_cast<D3D11_STENCIL_OP>(program.Byte() % 10),
                          static_cast<D3D11_COMPARISON_FUNC>(program.Byte() % 10)};
        desc.BackFace = desc.FrontFace;
        ID3D11DepthStencilState* state = nullptr;
        result = device.device->CreateDepthStencilState(&desc, &state);
        made = state;
    }
    else
    {
        D3D11_RASTERIZER_DESC desc{};
        desc.FillMode = static_cast<D3D11_FILL_MODE>(program.Byte() % 5);
        desc.CullMode = static_cast<D3D11_CULL_MODE>(program.Byte() % 5);
        desc.FrontCounterClockwise = program.Byte() % 2;
        desc.DepthBias = static_cast<INT>(program.Byte()) - 128;
        desc.DepthBiasClamp = Value(program);
        desc.SlopeScaledDepthBias = Value(program);
        desc.DepthClipEnable = program.Byte() % 2;
        desc.ScissorEnable = program.Byte() % 2;
        desc.MultisampleEnable = program.Byte() % 2;
        ID3D11RasterizerState* state = nullptr;
        result = device.device->CreateRasterizerState(&desc, &state);
        made = state;
    }
    Keep(result, made, slot);
}

void CreateLayout(Device& device, Objects& objects, FuzzProgram& program)
{
    D3D11_INPUT_ELEMENT_DESC elements[3];
    const UINT count = program.Byte() % 4;
    for (UINT i = 0; i < count; ++i)
    {
        const uint8_t offset = program.Byte();
        elements[i] = {PickFrom(kSemantics, program),
                       program.Byte() % 2u,
                       PickFrom(kFormats, program),
                       program.Byte() % 18u,
                       offset == 0xFF ? D3D11_APPEND_ALIGNED_ELEMENT : offset % 64u,
                       static_cast<D3D11_INPUT_CLASSIFICATION>(program.Byte() % 3),
                       program.Byte() % 3u};
    }
    ID3D11InputLayout* made = nullptr;
    Keep(device.device->CreateInputLayout(elements, count, device.passThroughBytecode.data(),
                                          device.passThroughBytecode.size(), &made),
         made, Pick(objects.layouts, program));
}

void CreateQuery(Device& device, Objects& objects, FuzzProgram& program)
{
    const D3D11_QUERY_DESC desc{static_cast<D3D11_QUERY>(program.Byte() % 5), program.Byte() % 2u};
    ID3D11Query* made = nullptr;
    Keep(device.device->CreateQuery(&desc, &made), made, Pick(objects.queries, program));
}

ID3D11Buffer* AsBuffer(ID3D11Resource* resource)
{
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    if (resource)
        resource->GetType(&dimension);
    return dimension == D3D11_RESOURCE_DIMENSION_BUFFER ? static_cast<ID3D11Buffer*>(resource) : nullptr;
}

// Up to three buffers from the resource slots (a texture there binds nothing).
UINT PickBuffers(Objects& objects, FuzzProgram& program, std::array<ID3D11Buffer*, 3>& buffers)
{
    const UINT count = program.Byte() % 4;
    for (ID3D11Buffer*& buffer : buffers)
        buffer = AsBuffer(Pick(objects.resources, program));
    return count;
}

void Bind(Device& device, Objects& objects, FuzzProgram& program)
{
    ID3D11DeviceContext1* context = device.context;
    std::array<ID3D11Buffer*, 3> buffers{};
    const UINT start = Small(program, 20);
    switch (program.Byte() % 12)
    {
    case 0:
    {
        const UINT count = PickBuffers(objects, program, buffers);
        const UINT strides[3] = {Small(program, 64), Small(program, 64), Small(program, 64)};
        const UINT offsets[3] = {Small(program, 64), Small(program, 64), Small(program, 64)};
        context->IASetVertexBuffers(start, count, buffers.data(), strides, offsets);
        break;
    }
    case 1:
    {
        const DXGI_FORMAT formats[] = {DXGI_FORMAT_R16_UINT, DXGI_FORMAT_R32_UINT, DXGI_FORMAT_R8_UNORM};
        context->IASetIndexBuffer(AsBuffer(Pick(objects.resources, program)), PickFrom(formats, program),
                                  Small(program, 64));
        break;
    }
    case 2: context->IASetInputLayout(Pick(objects.layouts, program)); break;
    case 3: context->IASetPrimitiveTopology(PickFrom(kTopologies, program)); break;
    case 4:
    {
        const UINT which = program.Byte() % 3;
        if (which == 2)
            context->CSSetShader(program.Byte() % 2 ? device.computeShader : nullptr, nullptr, 0);
        else if (which == 1)
            context->PSSetShader(program.Byte() % 4 < 3 ? Pick(device.pixelShaders, program) : nullptr, nullptr, 0);
        else
            context->VSSetShader(program.Byte() % 4 < 3 ? Pick(device.vertexShaders, program) : nullptr, nullptr, 0);
        break;
    }
    case 5:
    {
        const UINT count = PickBuffers(objects, program, buffers);
        const UINT firsts[3] = {Small(program, 8) * 16, Small(program, 8) * 16, 0};
        const UINT counts[3] = {Small(program, 8) * 16, 16, 16};
        if (program.Byte() % 2)
            context->PSSetConstantBuffers1(start, count, buffers.data(), firsts, counts);
        else
            context->VSSetConstantBuffers(start, count, buffers.data());
        break;
    }
    case 6:
    {
        ID3D11ShaderResourceView* views[2] = {Pick(objects.shaderViews, program), Pick(objects.shaderViews, program)};
        context->PSSetShaderResources(start, program.Byte() % 3, views);
        break;
    }
    case 7:
    {
        ID3D11SamplerState* samplers[2] = {Pick(objects.samplers, program), Pick(objects.samplers, program)};
        context->PSSetSamplers(start, program.Byte() % 3, samplers);
        break;
    }
    case 8:
    {
        ID3D11RenderTargetView* views[2] = {Pick(objects.targetViews, program), Pick(objects.targetViews, program)};
        context->OMSetRenderTargets(program.Byte() % 3, views, Pick(objects.depthViews, program));
        break;
    }
    case 9:
    {
        D3D11_VIEWPORT viewports[2];
        D3D11_RECT rects[2];
        for (UINT i = 0; i < 2; ++i)
        {
            viewports[i] = {Value(program),     Value(program), Value(program) * 8,
                            Value(program) * 8, Value(program), Value(program)};
            rects[i] = {program.Byte() - 16, program.Byte() - 16, program.Byte(), program.Byte()};
        }
        context->RSSetViewports(program.Byte() % 3, viewports);
        context->RSSetScissorRects(program.Byte() % 3, rects);
        break;
    }
    case 10:
    {
        const float factor[4] = {Value(program), 1.0f, 1.0f, 1.0f};
        context->OMSetBlendState(static_cast<ID3D11BlendState*>(objects.states[0]), factor,
                                 program.Byte() * 0x01010101u);
        context->OMSetDepthStencilState(static_cast<ID3D11DepthStencilState*>(objects.states[1]), program.Byte());
        context->RSSetState(static_cast<ID3D11RasterizerState*>(objects.states[2]));
        break;
    }
    default:
    {
        ID3D11UnorderedAccessView* views[2] = {Pick(objects.uavs, program), Pick(objects.uavs, program)};
        const UINT initial[2] = {~0u, ~0u};
        context->CSSetUnorderedAccessViews(start % 10, program.Byte() % 3, views, initial);
        break;
    }
    }
}

void Draw(Device& device, Objects& objects, FuzzProgram& program)
{
    ID3D11DeviceContext1* context = device.context;
    const UINT count = Small(program, 16);
    const UINT first = Small(program, 8);
    switch (program.Byte() % 7)
    {
    case 0: context->Draw(count, first); break;
    case 1: context->DrawIndexed(count, first, static_cast<INT>(program.Byte()) - 8); break;
    case 2: context->DrawInstanced(count, Small(program, 4), first, Small(program, 4)); break;
    case 3:
        context->DrawIndexedInstanced(count, Small(program, 4), first, program.Byte() % 4, Small(program, 4));
        break;
    case 4: context->DrawInstancedIndirect(AsBuffer(Pick(objects.resources, program)), Small(program, 8) * 4); break;
    case 5: context->Dispatch(Small(program, 4), Small(program, 4), Small(program, 4)); break;
    default: context->DispatchIndirect(AsBuffer(Pick(objects.resources, program)), Small(program, 8) * 4); break;
    }
}

void MapAndUpdate(Device& device, Objects& objects, FuzzProgram& program)
{
    ID3D11DeviceContext1* context = device.context;
    ID3D11Resource* resource = Pick(objects.resources, program);
    const UINT subresource = Small(program, 4);
    switch (program.Byte() % 2)
    {
    case 0:
    {
        const D3D11_MAP type = static_cast<D3D11_MAP>(program.Byte() % 6);
        const UINT flags = program.Byte() % 3 == 0 ? D3D11_MAP_FLAG_DO_NOT_WAIT : program.Byte() % 2;
        D3D11_MAPPED_SUBRESOURCE mapped{};
        const HRESULT result = context->Map(resource, subresource, type, flags, &mapped);
        if (result == S_OK)
        {
            if (type != D3D11_MAP_READ && mapped.pData)
                *static_cast<uint8_t*>(mapped.pData) = program.Byte();
            context->Unmap(resource, subresource);
        }
        else if (result != E_INVALIDARG && result != DXGI_ERROR_WAS_STILL_DRAWING)
        {
            std::fprintf(stderr, "a map answered 0x%08x\n", static_cast<unsigned>(result));
            std::abort();
        }
        break;
    }
    default:
    {
        D3D11_BOX box{Small(program, 80), Small(program, 80), Small(program, 4), 0, 0, 0};
        box.right = box.left + program.Byte() % 80;
        box.bottom = box.top + program.Byte() % 80;
        box.back = box.front + program.Byte() % 4;
        context->UpdateSubresource(resource, subresource, program.Byte() % 2 ? &box : nullptr, SourceBytes().data(),
                                   kRowPitch, kSlicePitch);
        break;
    }
    }
}

void CopyAndClear(Device& device, Objects& objects, FuzzProgram& program)
{
    ID3D11DeviceContext1* context = device.context;
    const float colour[4] = {Value(program), 0.5f, 0.25f, 1.0f};
    switch (program.Byte() % 6)
    {
    case 0: context->CopyResource(Pick(objects.resources, program), Pick(objects.resources, program)); break;
    case 1:
    {
        ID3D11Resource* to = Pick(objects.resources, program);
        ID3D11Resource* from = Pick(objects.resources, program);
        D3D11_BOX box{Small(program, 80), Small(program, 80), Small(program, 4), 0, 0, 0};
        box.right = box.left + program.Byte() % 80;
        box.bottom = box.top + program.Byte() % 80;
        box.back = box.front + program.Byte() % 4;
        context->CopySubresourceRegion(to, Small(program, 4), Small(program, 64), Small(program, 64), Small(program, 4),
                                       from, Small(program, 4), program.Byte() % 2 ? &box : nullptr);
        break;
    }
    case 2: context->ClearRenderTargetView(Pick(objects.targetViews, program), colour); break;
    case 3:
        context->ClearDepthStencilView(Pick(objects.depthViews, program), program.Byte() % 4, Value(program),
                                       program.Byte());
        break;
    case 4:
    {
        const UINT values[4] = {program.Byte(), 1, 2, 3};
        context->ClearUnorderedAccessViewUint(Pick(objects.uavs, program), values);
        break;
    }
    default: context->ClearUnorderedAccessViewFloat(Pick(objects.uavs, program), colour); break;
    }
}

void Queries(Device& device, Objects& objects, FuzzProgram& program)
{
    ID3D11DeviceContext1* context = device.context;
    ID3D11Query* query = Pick(objects.queries, program);
    switch (program.Byte() % 5)
    {
    case 0: context->Begin(query); break;
    case 1: context->End(query); break;
    case 2:
    {
        uint64_t data = 0;
        const UINT sizes[] = {0, sizeof(BOOL), sizeof(uint64_t), 7};
        context->GetData(query, &data, PickFrom(sizes, program), program.Byte() % 2);
        break;
    }
    case 3: context->Flush(); break;
    default: context->ClearState(); break;
    }
}

void Release(Objects& objects, FuzzProgram& program)
{
    std::vector<IUnknown**> slots;
    objects.ForEachSlot([&](IUnknown*& slot) { slots.push_back(&slot); });
    IUnknown*& slot = *slots[program.Byte() % slots.size()];
    if (slot)
        slot->Release();
    slot = nullptr;
}

// Programs in the opcodes of LLVMFuzzerTestOneInput, each operand byte in the order read.
void WriteSeeds(const char* folder)
{
    const std::vector<uint8_t> draw = {
        1,  16, 16, 1,  1,  1,  0,  0x28, 0,  0,  0,  1,  0, // a 16 x 16 RGBA8 target texture in slot 0
        3,  0,  1,  0,  0,                                   // its render-target view, in slot 0
        6,  0,  8,  0,  0,  1,  0,                           // bound as the one target, no depth
        6,  0,  9,  64, 64, 96, 96, 64,   80, 16, 16, 16, 16, 64, 64, 96, 96, 64, 80, 16, 16, 16, 16, 1, 1, // viewport
        6,  0,  4,  0,  0,  1, // the vertex program without inputs
        6,  0,  4,  1,  0,  0, // the constant-colour pixel program
        6,  0,  3,  0,         // triangle list
        8,  3,  0,  0,         // Draw(3, 0)
        11, 1,  0,  3,         // Flush
    };
    const std::vector<uint8_t> readBack = {
        0,  4,  0, 0, 1, 0, 0, 0, 1, 0, // a 64-byte vertex buffer with initial data, slot 0
        0,  4,  0, 3, 0, 2, 0, 0, 0, 1, // a 64-byte STAGING buffer the CPU reads, slot 1
        10, 64, 0, 1, 0,                // CopyResource(slot 1, slot 0)
        9,  1,  0, 0, 1, 0,             // Map READ with DO_NOT_WAIT
        9,  1,  0, 0, 1, 1, 0,          // Map READ, waiting
    };
    // Found: an unordered-access view of a 3D texture without a description was a 2D view of a 3D image.
    const std::vector<uint8_t> volumeUav = {86, 86, 86, 86, 86, 136, 136, 136, 136, 255, 255, 255, 255, 255, 255};
    WriteSeedBytes(folder, 0, ".bin", draw);
    WriteSeedBytes(folder, 1, ".bin", readBack);
    WriteSeedBytes(folder, 2, ".bin", volumeUav);
}

// Any message of the validation layer ends the run, naming them all.
void CheckValidation(const char* when)
{
    const std::vector<std::string> messages = vkdev::TakeValidationMessages();
    if (messages.empty())
        return;
    for (const std::string& message : messages)
        std::fprintf(stderr, "validation message %s: %s\n", when, message.c_str());
    std::abort();
}
} // namespace

// Mesa's software driver loses a few bytes of each pipeline it compiles (no pointer to them is left
// anywhere); leaks of the engine's own stay reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvulkan_lvp.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GetDevice();
    if (const char* folder = std::getenv("VK_DEVICE_CALLS_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Device& device = GetDevice();
    FuzzProgram program{data, size};
    Objects objects;
    for (int step = 0; step < 64 && program.More(); ++step)
    {
        switch (program.Byte() % 12)
        {
        case 0: CreateBuffer(device, objects, program); break;
        case 1: CreateTexture(device, objects, program, false); break;
        case 2: CreateTexture(device, objects, program, true); break;
        case 3: CreateView(device, objects, program); break;
        case 4:
            program.Byte() % 2 ? CreateSampler(device, objects, program) : CreateState(device, objects, program);
            break;
        case 5:
            program.Byte() % 2 ? CreateLayout(device, objects, program) : CreateQuery(device, objects, program);
            break;
        case 6:
        case 7: Bind(device, objects, program); break;
        case 8: Draw(device, objects, program); break;
        case 9: MapAndUpdate(device, objects, program); break;
        case 10: CopyAndClear(device, objects, program); break;
        default: program.Byte() % 4 ? Queries(device, objects, program) : Release(objects, program); break;
        }
    }
    device.context->ClearState();
    objects.ForEachSlot([](IUnknown*& slot) {
        if (slot)
            slot->Release();
        slot = nullptr;
    });
    device.context->Flush();
    CheckValidation("after an input");
    d3d11rec::ClearMessages();
    if (d3d11rec::Census().size() != device.baseline)
    {
        std::fprintf(stderr, "objects outlived the input\n");
        std::abort();
    }
    return 0;
}
