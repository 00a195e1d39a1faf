#include "d3d11/recording/DescriptorRules.h"

#include "d3d11/recording/FormatTable.h"
#include "d3d11/recording/MemoryObjects.h"
#include "d3d11/recording/RecordingState.h"
#include "d3d11/recording/ResourceFacts.h"
#include "d3d11/recording/ShaderBytecodeRules.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace d3d11rec
{
namespace
{
using d3d11formats::FindFormat;
using d3d11formats::FormatInfo;
using d3d11formats::FormatKind;

constexpr UINT kKnownBindFlags = 0xff;
constexpr UINT kKnownCpuAccess = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;

// The usage, CPU access and bind-flag rules every resource shares.
const char* CheckUsage(D3D11_USAGE usage, UINT cpuAccess, UINT bindFlags, bool hasInitialData)
{
    if ((bindFlags & ~kKnownBindFlags) != 0)
        return "unknown bind flags";
    if ((cpuAccess & ~kKnownCpuAccess) != 0)
        return "unknown CPU access flags";
    switch (usage)
    {
    case D3D11_USAGE_DEFAULT: return cpuAccess ? "a DEFAULT resource has no CPU access" : nullptr;
    case D3D11_USAGE_IMMUTABLE:
        if (cpuAccess)
            return "an IMMUTABLE resource has no CPU access";
        if (bindFlags & D3D11_BIND_UNORDERED_ACCESS)
            return "an IMMUTABLE resource cannot be bound for unordered access";
        return hasInitialData ? nullptr : "an IMMUTABLE resource needs its initial data";
    case D3D11_USAGE_DYNAMIC:
        if (cpuAccess != D3D11_CPU_ACCESS_WRITE)
            return "a DYNAMIC resource has CPU write access only";
        if (bindFlags & (D3D11_BIND_UNORDERED_ACCESS | D3D11_BIND_STREAM_OUTPUT | D3D11_BIND_RENDER_TARGET |
                         D3D11_BIND_DEPTH_STENCIL))
            return "a DYNAMIC resource cannot be written by the GPU";
        return nullptr;
    case D3D11_USAGE_STAGING:
        if (bindFlags)
            return "a STAGING resource has no bind flags";
        return cpuAccess ? nullptr : "a STAGING resource needs CPU access";
    default: return "unknown usage";
    }
}

// Whether a typed format supports the uses its bind flags ask (typeless formats defer to their views).
const char* CheckFormatForBinding(const FormatInfo& info, UINT bindFlags)
{
    if (info.kind == FormatKind::Typeless)
        return nullptr;
    UINT support = d3d11formats::FormatSupport(info.format);
    if ((bindFlags & D3D11_BIND_RENDER_TARGET) && !(support & D3D11_FORMAT_SUPPORT_RENDER_TARGET))
        return "the format cannot be a render target";
    if ((bindFlags & D3D11_BIND_DEPTH_STENCIL) && !(support & D3D11_FORMAT_SUPPORT_DEPTH_STENCIL))
        return "the format cannot be a depth-stencil target";
    if ((bindFlags & D3D11_BIND_SHADER_RESOURCE) && !(support & D3D11_FORMAT_SUPPORT_SHADER_LOAD))
        return "the format cannot be read by shaders";
    if ((bindFlags & D3D11_BIND_UNORDERED_ACCESS) && !(support & D3D11_FORMAT_SUPPORT_TYPED_UNORDERED_ACCESS_VIEW))
        return "the format has no unordered access";
    return nullptr;
}

const char* CheckInitialData(const D3D11_SUBRESOURCE_DATA* initialData, UINT count)
{
    if (!initialData)
        return nullptr;
    for (UINT i = 0; i < count; ++i)
        if (!initialData[i].pSysMem)
            return "initial data without memory for a subresource";
    return nullptr;
}

const char* CheckTextureCommon(const FormatInfo* info, UINT width, UINT height, UINT depth, UINT mipLevels, UINT limit)
{
    if (!info)
        return "unknown format";
    if (width == 0 || height == 0 || depth == 0 || width > limit || height > limit || depth > limit)
        return "texture size out of range";
    if (mipLevels > FullMipCount(width, height, depth))
        return "more mip levels than the size has";
    if (info->blockSize > 1 && (width % info->blockSize != 0 || height % info->blockSize != 0))
        return "a block-compressed texture's size is a whole number of blocks";
    uint64_t bytes =
        static_cast<uint64_t>(d3d11formats::RowBytes(*info, width)) * d3d11formats::BlockRows(*info, height) * depth;
    return bytes > kMaxResourceBytes ? "texture larger than the device allows" : nullptr;
}

bool IsEnum(UINT value, UINT first, UINT last)
{
    return value >= first && value <= last;
}

// A swap chain's buffer takes views of its own format's family (a linear buffer, sRGB targets).
bool SwapChainBufferViewFits(ID3D11Resource* resource, DXGI_FORMAT resourceFormat, DXGI_FORMAT viewFormat)
{
    const FormatInfo* owned = FindFormat(resourceFormat);
    const FormatInfo* view = FindFormat(viewFormat);
    if (!owned || !view || owned->family != view->family || view->kind == FormatKind::Typeless)
        return false;
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    return std::find(state.swapChainBuffers.begin(), state.swapChainBuffers.end(), resource) !=
           state.swapChainBuffers.end();
}

// Reads the resource behind a view and checks the view's format against it.
const char* ViewBase(ID3D11Resource* resource, DXGI_FORMAT viewFormat, UINT needBind, ResourceFacts& facts)
{
    if (!ReadResourceFacts(resource, facts))
        return "the view has no resource";
    if (!(facts.bindFlags & needBind))
        return "the resource was not created for this kind of view";
    if (facts.dimension == D3D11_RESOURCE_DIMENSION_BUFFER)
        return nullptr;
    DXGI_FORMAT format = viewFormat == DXGI_FORMAT_UNKNOWN ? facts.format : viewFormat;
    const FormatInfo* info = FindFormat(format);
    if (!info || info->kind == FormatKind::Typeless)
        return "a view needs a typed format";
    if (!d3d11formats::ViewFormatFits(facts.format, format) && !SwapChainBufferViewFits(resource, facts.format, format))
        return "the view's format is outside the resource's format family";
    return nullptr;
}

const char* CheckMipRange(const ResourceFacts& facts, UINT mostDetailed, UINT levels)
{
    if (mostDetailed >= facts.mipLevels)
        return "the view's first mip is past the resource's";
    if (levels != 0xffffffffu && (levels == 0 || levels > facts.mipLevels - mostDetailed))
        return "the view's mip range is past the resource's";
    return nullptr;
}

const char* CheckSliceRange(const ResourceFacts& facts, UINT first, UINT count)
{
    if (count == 0 || first >= facts.arraySize || count > facts.arraySize - first)
        return "the view's array range is past the resource's";
    return nullptr;
}

// A buffer view's element range, for a typed format, a raw view (4-byte elements) or a structured
// buffer (its stride).
const char* CheckBufferElements(const ResourceFacts& facts, DXGI_FORMAT format, bool raw, UINT first, UINT count)
{
    UINT elementBytes = 0;
    if (raw)
    {
        if (format != DXGI_FORMAT_R32_TYPELESS || !(facts.miscFlags & D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS))
            return "a raw view is R32_TYPELESS over a buffer that allows raw views";
        elementBytes = 4;
    }
    else if (facts.miscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED)
    {
        if (format != DXGI_FORMAT_UNKNOWN)
            return "a structured buffer's view has no format";
        elementBytes = facts.structureStride;
    }
    else
    {
        const FormatInfo* info = FindFormat(format);
        if (!info || info->kind == FormatKind::Typeless || info->blockSize != 1 ||
            !(d3d11formats::FormatSupport(format) & D3D11_FORMAT_SUPPORT_BUFFER))
            return "a typed buffer view needs a typed buffer format";
        elementBytes = info->bytesPerBlock;
    }
    if (count == 0 || elementBytes == 0 ||
        static_cast<uint64_t>(first) + count > facts.width / static_cast<uint64_t>(elementBytes))
        return "the view's elements are past the buffer's end";
    return nullptr;
}
} // namespace

const char* CheckBufferDesc(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData)
{
    if (!desc)
        return "no description";
    if (desc->ByteWidth == 0 || desc->ByteWidth > kMaxResourceBytes)
        return "buffer size out of range";
    if (const char* usage = CheckUsage(desc->Usage, desc->CPUAccessFlags, desc->BindFlags, initialData != nullptr))
        return usage;
    if (desc->BindFlags & (D3D11_BIND_RENDER_TARGET | D3D11_BIND_DEPTH_STENCIL))
        return "a buffer cannot be a render or depth target";
    if (desc->BindFlags & D3D11_BIND_CONSTANT_BUFFER)
    {
        if (desc->BindFlags != D3D11_BIND_CONSTANT_BUFFER)
            return "a constant buffer has no other bind flags";
        if (desc->ByteWidth % 16 != 0 || desc->ByteWidth > D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT * 16)
            return "a constant buffer is at most 64 KiB in 16-byte steps";
    }
    bool structured = (desc->MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED) != 0;
    if (structured)
    {
        if (desc->MiscFlags & D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS)
            return "a structured buffer does not allow raw views";
        if (desc->StructureByteStride == 0 || desc->StructureByteStride % 4 != 0 || desc->StructureByteStride > 2048 ||
            desc->ByteWidth % desc->StructureByteStride != 0)
            return "a structured buffer's stride is a multiple of 4 that divides its size";
    }
    if ((desc->MiscFlags & D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS) && desc->ByteWidth % 4 != 0)
        return "a buffer with raw views is a whole number of 4-byte words";
    if (desc->MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE)
        return "a buffer cannot be a cube";
    return CheckInitialData(initialData, 1);
}

const char* CheckTexture2DDesc(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData)
{
    if (!desc)
        return "no description";
    const FormatInfo* info = FindFormat(desc->Format);
    if (const char* common = CheckTextureCommon(info, desc->Width, desc->Height, 1, desc->MipLevels,
                                                D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION))
        return common;
    if (!(d3d11formats::FormatSupport(desc->Format) & D3D11_FORMAT_SUPPORT_TEXTURE2D))
        return "the format cannot make a 2D texture";
    if (desc->ArraySize == 0 || desc->ArraySize > D3D11_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION)
        return "array size out of range";
    if (const char* usage = CheckUsage(desc->Usage, desc->CPUAccessFlags, desc->BindFlags, initialData != nullptr))
        return usage;
    if (desc->BindFlags &
        (D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_INDEX_BUFFER | D3D11_BIND_CONSTANT_BUFFER | D3D11_BIND_STREAM_OUTPUT))
        return "a texture cannot be bound as a buffer";
    if (const char* binding = CheckFormatForBinding(*info, desc->BindFlags))
        return binding;
    UINT samples = desc->SampleDesc.Count;
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
        return "unsupported sample count";
    if (samples == 1 && desc->SampleDesc.Quality != 0)
        return "a single-sampled texture has quality 0";
    if (samples > 1)
    {
        if (desc->SampleDesc.Quality != 0 && desc->SampleDesc.Quality != D3D11_STANDARD_MULTISAMPLE_PATTERN)
            return "unsupported sample quality";
        if (desc->MipLevels != 1 || desc->Usage != D3D11_USAGE_DEFAULT || initialData ||
            (desc->BindFlags & D3D11_BIND_UNORDERED_ACCESS))
            return "a multisampled texture is one mip of DEFAULT usage without initial data or unordered access";
    }
    if (desc->Usage == D3D11_USAGE_DYNAMIC && (desc->MipLevels != 1 || desc->ArraySize != 1))
        return "a DYNAMIC texture is one mip and one slice";
    if (desc->MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE)
        if (desc->ArraySize % 6 != 0 || desc->Width != desc->Height)
            return "a cube texture is square with six faces per cube";
    if (desc->MiscFlags & (D3D11_RESOURCE_MISC_BUFFER_STRUCTURED | D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS |
                           D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS))
        return "buffer flags on a texture";
    UINT mips = desc->MipLevels ? desc->MipLevels : FullMipCount(desc->Width, desc->Height, 1);
    if (static_cast<uint64_t>(desc->ArraySize) * (static_cast<uint64_t>(d3d11formats::RowBytes(*info, desc->Width)) *
                                                  d3d11formats::BlockRows(*info, desc->Height)) >
        kMaxResourceBytes)
        return "texture larger than the device allows";
    return CheckInitialData(initialData, mips * desc->ArraySize);
}

const char* CheckTexture3DDesc(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData)
{
    if (!desc)
        return "no description";
    const FormatInfo* info = FindFormat(desc->Format);
    if (const char* common = CheckTextureCommon(info, desc->Width, desc->Height, desc->Depth, desc->MipLevels,
                                                D3D11_REQ_TEXTURE3D_U_V_OR_W_DIMENSION))
        return common;
    if (!(d3d11formats::FormatSupport(desc->Format) & D3D11_FORMAT_SUPPORT_TEXTURE3D))
        return "the format cannot make a 3D texture";
    if (const char* usage = CheckUsage(desc->Usage, desc->CPUAccessFlags, desc->BindFlags, initialData != nullptr))
        return usage;
    if (desc->BindFlags & (D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_INDEX_BUFFER | D3D11_BIND_CONSTANT_BUFFER |
                           D3D11_BIND_STREAM_OUTPUT | D3D11_BIND_DEPTH_STENCIL))
        return "a 3D texture cannot be bound as a buffer or a depth target";
    if (const char* binding = CheckFormatForBinding(*info, desc->BindFlags))
        return binding;
    if (desc->Usage == D3D11_USAGE_DYNAMIC && desc->MipLevels != 1)
        return "a DYNAMIC texture is one mip";
    if (desc->MiscFlags & ~D3D11_RESOURCE_MISC_GENERATE_MIPS)
        return "misc flags a 3D texture cannot have";
    UINT mips = desc->MipLevels ? desc->MipLevels : FullMipCount(desc->Width, desc->Height, desc->Depth);
    return CheckInitialData(initialData, mips);
}

const char* CheckShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc)
{
    ResourceFacts facts;
    if (const char* base =
            ViewBase(resource, desc ? desc->Format : DXGI_FORMAT_UNKNOWN, D3D11_BIND_SHADER_RESOURCE, facts))
        return base;
    bool cube = (facts.miscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) != 0;
    if (!desc)
    {
        if (facts.dimension == D3D11_RESOURCE_DIMENSION_BUFFER &&
            !(facts.miscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED))
            return "a view of a typed buffer needs a description";
        return nullptr;
    }
    switch (desc->ViewDimension)
    {
    case D3D11_SRV_DIMENSION_BUFFER:
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_BUFFER)
            return "a buffer view of a texture";
        return CheckBufferElements(facts, desc->Format, false, desc->Buffer.FirstElement, desc->Buffer.NumElements);
    case D3D11_SRV_DIMENSION_BUFFEREX:
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_BUFFER)
            return "a buffer view of a texture";
        if (desc->BufferEx.Flags & ~D3D11_BUFFEREX_SRV_FLAG_RAW)
            return "unknown buffer view flags";
        return CheckBufferElements(facts, desc->Format, (desc->BufferEx.Flags & D3D11_BUFFEREX_SRV_FLAG_RAW) != 0,
                                   desc->BufferEx.FirstElement, desc->BufferEx.NumElements);
    case D3D11_SRV_DIMENSION_TEXTURE2D:
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D || facts.sampleCount != 1)
            return "a 2D view of a resource that is not a single-sampled 2D texture";
        return CheckMipRange(facts, desc->Texture2D.MostDetailedMip, desc->Texture2D.MipLevels);
    case D3D11_SRV_DIMENSION_TEXTURE2DARRAY:
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D || facts.sampleCount != 1)
            return "a 2D array view of a resource that is not a single-sampled 2D texture";
        if (const char* mips =
                CheckMipRange(facts, desc->Texture2DArray.MostDetailedMip, desc->Texture2DArray.MipLevels))
            return mips;
        return CheckSliceRange(facts, desc->Texture2DArray.FirstArraySlice, desc->Texture2DArray.ArraySize);
    case D3D11_SRV_DIMENSION_TEXTURE2DMS:
        return facts.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D && facts.sampleCount > 1
                   ? nullptr
                   : "a multisampled view of a single-sampled resource";
    case D3D11_SRV_DIMENSION_TEXTURE2DMSARRAY:
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D || facts.sampleCount == 1)
            return "a multisampled view of a single-sampled resource";
        return CheckSliceRange(facts, desc->Texture2DMSArray.FirstArraySlice, desc->Texture2DMSArray.ArraySize);
    case D3D11_SRV_DIMENSION_TEXTURE3D:
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE3D)
            return "a 3D view of a resource that is not a 3D texture";
        return CheckMipRange(facts, desc->Texture3D.MostDetailedMip, desc->Texture3D.MipLevels);
    case D3D11_SRV_DIMENSION_TEXTURECUBE:
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D || !cube)
            return "a cube view of a texture that is not a cube";
        return CheckMipRange(facts, desc->TextureCube.MostDetailedMip, desc->TextureCube.MipLevels);
    case D3D11_SRV_DIMENSION_TEXTURECUBEARRAY:
    {
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D || !cube)
            return "a cube array view of a texture that is not a cube";
        if (const char* mips =
                CheckMipRange(facts, desc->TextureCubeArray.MostDetailedMip, desc->TextureCubeArray.MipLevels))
            return mips;
        uint64_t faces = static_cast<uint64_t>(desc->TextureCubeArray.NumCubes) * 6;
        if (faces == 0 || desc->TextureCubeArray.First2DArrayFace + faces > facts.arraySize)
            return "the view's cubes are past the resource's faces";
        return nullptr;
    }
    default: return "unknown view dimension";
    }
}

const char* CheckUnorderedAccessView(ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc)
{
    ResourceFacts facts;
    if (const char* base =
            ViewBase(resource, desc ? desc->Format : DXGI_FORMAT_UNKNOWN, D3D11_BIND_UNORDERED_ACCESS, facts))
        return base;
    if (!desc)
        return facts.dimension == D3D11_RESOURCE_DIMENSION_BUFFER &&
                       !(facts.miscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED)
                   ? "a view of a typed buffer needs a description"
                   : nullptr;
    switch (desc->ViewDimension)
    {
    case D3D11_UAV_DIMENSION_BUFFER:
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_BUFFER)
            return "a buffer view of a texture";
        if (desc->Buffer.Flags &
            ~(D3D11_BUFFER_UAV_FLAG_RAW | D3D11_BUFFER_UAV_FLAG_APPEND | D3D11_BUFFER_UAV_FLAG_COUNTER))
            return "unknown buffer view flags";
        return CheckBufferElements(facts, desc->Format, (desc->Buffer.Flags & D3D11_BUFFER_UAV_FLAG_RAW) != 0,
                                   desc->Buffer.FirstElement, desc->Buffer.NumElements);
    case D3D11_UAV_DIMENSION_TEXTURE2D:
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D)
            return "a 2D view of a resource that is not a 2D texture";
        return desc->Texture2D.MipSlice < facts.mipLevels ? nullptr : "the view's mip is past the resource's";
    case D3D11_UAV_DIMENSION_TEXTURE2DARRAY:
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D)
            return "a 2D array view of a resource that is not a 2D texture";
        if (desc->Texture2DArray.MipSlice >= facts.mipLevels)
            return "the view's mip is past the resource's";
        return CheckSliceRange(facts, desc->Texture2DArray.FirstArraySlice, desc->Texture2DArray.ArraySize);
    case D3D11_UAV_DIMENSION_TEXTURE3D:
    {
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE3D)
            return "a 3D view of a resource that is not a 3D texture";
        if (desc->Texture3D.MipSlice >= facts.mipLevels)
            return "the view's mip is past the resource's";
        UINT depth = facts.MipDepth(desc->Texture3D.MipSlice);
        UINT size = desc->Texture3D.WSize == 0xffffffffu ? depth - std::min(depth, desc->Texture3D.FirstWSlice)
                                                         : desc->Texture3D.WSize;
        if (size == 0 || desc->Texture3D.FirstWSlice >= depth || size > depth - desc->Texture3D.FirstWSlice)
            return "the view's depth slices are past the mip's";
        return nullptr;
    }
    default: return "unknown view dimension";
    }
}

const char* CheckRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc)
{
    ResourceFacts facts;
    if (const char* base =
            ViewBase(resource, desc ? desc->Format : DXGI_FORMAT_UNKNOWN, D3D11_BIND_RENDER_TARGET, facts))
        return base;
    if (!desc)
        return nullptr;
    switch (desc->ViewDimension)
    {
    case D3D11_RTV_DIMENSION_TEXTURE2D:
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D || facts.sampleCount != 1)
            return "a 2D target view of a resource that is not a single-sampled 2D texture";
        return desc->Texture2D.MipSlice < facts.mipLevels ? nullptr : "the view's mip is past the resource's";
    case D3D11_RTV_DIMENSION_TEXTURE2DARRAY:
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D || facts.sampleCount != 1)
            return "a 2D array target view of a resource that is not a single-sampled 2D texture";
        if (desc->Texture2DArray.MipSlice >= facts.mipLevels)
            return "the view's mip is past the resource's";
        return CheckSliceRange(facts, desc->Texture2DArray.FirstArraySlice, desc->Texture2DArray.ArraySize);
    case D3D11_RTV_DIMENSION_TEXTURE2DMS:
        return facts.dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D && facts.sampleCount > 1
                   ? nullptr
                   : "a multisampled target view of a single-sampled resource";
    case D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY:
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D || facts.sampleCount == 1)
            return "a multisampled target view of a single-sampled resource";
        return CheckSliceRange(facts, desc->Texture2DMSArray.FirstArraySlice, desc->Texture2DMSArray.ArraySize);
    case D3D11_RTV_DIMENSION_TEXTURE3D:
        if (facts.dimension != D3D11_RESOURCE_DIMENSION_TEXTURE3D)
            return "a 3D target view of a resource that is not a 3D texture";
        return desc->Texture3D.MipSlice < facts.mipLevels ? nullptr : "the view's mip is past the resource's";
    default: return "unknown view dimension";
    }
}

const char* CheckDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc)
{
    ResourceFacts facts;
    if (const char* base =
            ViewBase(resource, desc ? desc->Format : DXGI_FORMAT_UNKNOWN, D3D11_BIND_DEPTH_STENCIL, facts))
        return base;
    DXGI_FORMAT format = desc && desc->Format != DXGI_FORMAT_UNKNOWN ? desc->Format : facts.format;
    const FormatInfo* info = FindFormat(format);
    if (!info || info->kind != FormatKind::Depth)
        return "a depth-stencil view needs a depth format";
    if (!desc)
        return nullptr;
    if (desc->Flags & ~(D3D11_DSV_READ_ONLY_DEPTH | D3D11_DSV_READ_ONLY_STENCIL))
        return "unknown depth-stencil view flags";
    switch (desc->ViewDimension)
    {
    case D3D11_DSV_DIMENSION_TEXTURE2D:
        if (facts.sampleCount != 1)
            return "a 2D depth view of a multisampled texture";
        return desc->Texture2D.MipSlice < facts.mipLevels ? nullptr : "the view's mip is past the resource's";
    case D3D11_DSV_DIMENSION_TEXTURE2DARRAY:
        if (facts.sampleCount != 1)
            return "a 2D array depth view of a multisampled texture";
        if (desc->Texture2DArray.MipSlice >= facts.mipLevels)
            return "the view's mip is past the resource's";
        return CheckSliceRange(facts, desc->Texture2DArray.FirstArraySlice, desc->Texture2DArray.ArraySize);
    case D3D11_DSV_DIMENSION_TEXTURE2DMS:
        return facts.sampleCount > 1 ? nullptr : "a multisampled depth view of a single-sampled texture";
    case D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY:
        if (facts.sampleCount == 1)
            return "a multisampled depth view of a single-sampled texture";
        return CheckSliceRange(facts, desc->Texture2DMSArray.FirstArraySlice, desc->Texture2DMSArray.ArraySize);
    default: return "unknown view dimension";
    }
}

const char* CheckSamplerDesc(const D3D11_SAMPLER_DESC* desc)
{
    if (!desc)
        return "no description";
    UINT filter = desc->Filter;
    bool comparison = (filter & 0x80) != 0;
    UINT base = filter & ~0x80u;
    if (base != 0x55 && (base & ~0x15u) != 0)
        return "unknown filter";
    if (!IsEnum(desc->AddressU, 1, 5) || !IsEnum(desc->AddressV, 1, 5) || !IsEnum(desc->AddressW, 1, 5))
        return "unknown address mode";
    if (base == 0x55 && (desc->MaxAnisotropy < 1 || desc->MaxAnisotropy > 16))
        return "anisotropy out of range";
    if (comparison && !IsEnum(desc->ComparisonFunc, 1, 8))
        return "unknown comparison";
    if (std::isnan(desc->MinLOD) || std::isnan(desc->MaxLOD) || std::isnan(desc->MipLODBias) ||
        desc->MinLOD > desc->MaxLOD || desc->MipLODBias < -16.0f || desc->MipLODBias > 15.99f)
        return "level-of-detail range out of range";
    return nullptr;
}

const char* CheckBlendDesc(const D3D11_BLEND_DESC* desc)
{
    if (!desc)
        return "no description";
    UINT targets = desc->IndependentBlendEnable ? 8 : 1;
    for (UINT i = 0; i < targets; ++i)
    {
        const D3D11_RENDER_TARGET_BLEND_DESC& target = desc->RenderTarget[i];
        if (target.RenderTargetWriteMask > D3D11_COLOR_WRITE_ENABLE_ALL)
            return "unknown write mask";
        if (!target.BlendEnable)
            continue;
        for (UINT blend : {target.SrcBlend, target.DestBlend, target.SrcBlendAlpha, target.DestBlendAlpha})
            if (!IsEnum(blend, 1, 19) || blend == 12 || blend == 13)
                return "unknown blend factor";
        if (!IsEnum(target.BlendOp, 1, 5) || !IsEnum(target.BlendOpAlpha, 1, 5))
            return "unknown blend operation";
    }
    return nullptr;
}

const char* CheckDepthStencilDesc(const D3D11_DEPTH_STENCIL_DESC* desc)
{
    if (!desc)
        return "no description";
    if (desc->DepthWriteMask > D3D11_DEPTH_WRITE_MASK_ALL)
        return "unknown depth write mask";
    if (desc->DepthEnable && !IsEnum(desc->DepthFunc, 1, 8))
        return "unknown depth comparison";
    if (desc->StencilEnable)
        for (const D3D11_DEPTH_STENCILOP_DESC* face : {&desc->FrontFace, &desc->BackFace})
            if (!IsEnum(face->StencilFailOp, 1, 8) || !IsEnum(face->StencilDepthFailOp, 1, 8) ||
                !IsEnum(face->StencilPassOp, 1, 8) || !IsEnum(face->StencilFunc, 1, 8))
                return "unknown stencil operation";
    return nullptr;
}

const char* CheckRasterizerDesc(const D3D11_RASTERIZER_DESC* desc)
{
    if (!desc)
        return "no description";
    if (!IsEnum(desc->FillMode, 2, 3))
        return "unknown fill mode";
    if (!IsEnum(desc->CullMode, 1, 3))
        return "unknown cull mode";
    if (std::isnan(desc->DepthBiasClamp) || std::isnan(desc->SlopeScaledDepthBias))
        return "depth bias is not a number";
    return nullptr;
}

const char* CheckQueryDesc(const D3D11_QUERY_DESC* desc)
{
    if (!desc)
        return "no description";
    if (desc->Query > D3D11_QUERY_TIMESTAMP_DISJOINT)
        return "unknown query kind";
    return desc->MiscFlags ? "unknown query flags" : nullptr;
}

const char* CheckInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode, SIZE_T length)
{
    if (count > D3D11_IA_VERTEX_INPUT_STRUCTURE_ELEMENT_COUNT || (count && !elements))
        return "too many input elements";
    for (UINT i = 0; i < count; ++i)
    {
        const D3D11_INPUT_ELEMENT_DESC& element = elements[i];
        if (!element.SemanticName || !element.SemanticName[0])
            return "an input element without a semantic";
        if (element.InputSlot >= D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT)
            return "input slot out of range";
        if (!(d3d11formats::FormatSupport(element.Format) & D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER))
            return "the format cannot be read from a vertex buffer";
        if (element.AlignedByteOffset != D3D11_APPEND_ALIGNED_ELEMENT && element.AlignedByteOffset % 4 != 0 &&
            FindFormat(element.Format)->bytesPerBlock >= 4)
            return "an input element's offset is not aligned";
        if (element.InputSlotClass > D3D11_INPUT_PER_INSTANCE_DATA)
            return "unknown input classification";
        if (element.InputSlotClass == D3D11_INPUT_PER_VERTEX_DATA && element.InstanceDataStepRate != 0)
            return "a per-vertex element has no instance step rate";
    }
    return CheckLayoutCoversSignature(elements, count, bytecode, length);
}
} // namespace d3d11rec
