#include "d3d11/recording/MemoryObjects.h"

#include "d3d11/recording/FormatTable.h"
#include "d3d11/recording/RecycledBlocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace d3d11rec
{
const IID kMemoryObjectId = {0x7e3d11ffu, 0xd311, 0x4e11, {0x80, 0x00, 0x6d, 0x65, 0x6d, 0x6f, 0x72, 0x79}};

namespace
{
// Every whole texel of `size` bytes becomes `texel`: a texel of one repeated byte is a memset, any
// other is written once and the filled part copied onto what follows it, doubling each time.
void FillRepeating(uint8_t* out, size_t size, const uint8_t* texel, uint32_t texelBytes)
{
    const size_t whole = texelBytes != 0 ? size / texelBytes * texelBytes : 0;
    if (whole == 0)
        return;
    if (std::all_of(texel, texel + texelBytes, [&](uint8_t byte) { return byte == texel[0]; }))
    {
        std::memset(out, texel[0], whole);
        return;
    }
    std::memcpy(out, texel, texelBytes);
    size_t filled = texelBytes;
    while (filled < whole)
    {
        const size_t step = std::min(filled, whole - filled);
        std::memcpy(out + filled, out, step);
        filled += step;
    }
}
} // namespace

TexelBytes::TexelBytes(TexelBytes&& other) noexcept
{
    *this = std::move(other);
}

TexelBytes& TexelBytes::operator=(TexelBytes&& other) noexcept
{
    if (this != &other)
    {
        RecycleBlock(mData, mSize);
        mData = std::exchange(other.mData, nullptr);
        mSize = std::exchange(other.mSize, 0);
        std::memcpy(mUniform, other.mUniform, sizeof(mUniform));
        mUniformBytes = std::exchange(other.mUniformBytes, 0);
    }
    return *this;
}

TexelBytes::~TexelBytes()
{
    RecycleBlock(mData, mSize);
}

bool TexelBytes::Allocate(size_t size, bool zeroed)
{
    RecycleBlock(mData, mSize);
    mData = nullptr;
    mSize = 0;
    mUniformBytes = 0;
    if (size == 0)
        return true;
    // A kept block of this size holds its last owner's bytes: it reads as zeros by keeping zero as
    // the texel, written out only when something reads the bytes before overwriting them all.
    if (void* kept = TakeRecycledBlock(size))
    {
        mData = static_cast<uint8_t*>(kept);
        mSize = size;
        if (zeroed)
        {
            std::memset(mUniform, 0, sizeof(mUniform));
            mUniformBytes = 1;
        }
        return true;
    }
    mData = static_cast<uint8_t*>(AllocateBlock(size));
    if (!mData)
        return false;
    mSize = size;
    return true;
}

void TexelBytes::Materialise()
{
    FillRepeating(mData, mSize, mUniform, mUniformBytes);
    mUniformBytes = 0;
}

void TexelBytes::Fill(const uint8_t* texel, uint32_t texelBytes)
{
    if (mSize == 0 || texelBytes == 0 || texelBytes > sizeof(mUniform) || mSize % texelBytes != 0)
        return;
    std::memcpy(mUniform, texel, texelBytes);
    mUniformBytes = texelBytes;
}

void TexelBytes::CopyFrom(const TexelBytes& other)
{
    if (this == &other || mSize != other.mSize)
        return;
    if (other.mUniformBytes != 0)
    {
        std::memcpy(mUniform, other.mUniform, sizeof(mUniform));
        mUniformBytes = other.mUniformBytes;
        return;
    }
    mUniformBytes = 0;
    if (mSize != 0)
        std::memcpy(mData, other.mData, mSize);
}

bool TexelBytes::MoveToFreshBlock()
{
    if (mData == nullptr)
        return true;
    auto* moved = static_cast<uint8_t*>(AllocateBlock(mSize));
    if (!moved)
        return false;
    std::memcpy(moved, mData, mSize);
    FreeBlock(mData);
    mData = moved;
    return true;
}

std::vector<uint8_t> TexelBytes::ToVector() const
{
    if (mUniformBytes == 0)
        return std::vector<uint8_t>(mData, mData + mSize);
    std::vector<uint8_t> out(mSize);
    FillRepeating(out.data(), mSize, mUniform, mUniformBytes);
    return out;
}

void SubresourceList::resize(size_t count)
{
    mFirst = Subresource{};
    mRest.reset(count > 1 ? new Subresource[count - 1] : nullptr);
    mCount = count;
}

uint64_t MemoryResource::ByteSize() const
{
    uint64_t total = 0;
    for (size_t i = 0; i < subresources.size(); ++i)
        total += subresources[i].bytes.Size();
    return total;
}

MemoryResource* AsMemoryResource(ID3D11Resource* resource)
{
    void* implementation = nullptr;
    if (!resource || FAILED(resource->QueryInterface(kMemoryObjectId, &implementation)))
        return nullptr;
    return static_cast<MemoryResource*>(implementation);
}

UINT FullMipCount(UINT width, UINT height, UINT depth)
{
    UINT largest = std::max({width, height, depth, 1u});
    UINT count = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++count;
    }
    return count;
}

MemoryBuffer::MemoryBuffer(const D3D11_BUFFER_DESC& desc) : mDesc(desc)
{
    dimension = D3D11_RESOURCE_DIMENSION_BUFFER;
    usage = desc.Usage;
    cpuAccess = desc.CPUAccessFlags;
    bindFlags = desc.BindFlags;
    paddedMapPitch = false;
    subresources.resize(1);
    Subresource& sub = subresources[0];
    sub.rowBytes = desc.ByteWidth;
    sub.rows = 1;
    sub.depth = 1;
    outOfMemory = !sub.bytes.Allocate(desc.ByteWidth);
    facts = FactsOf(mDesc);
}

void LayOutTexture(MemoryResource& resource, DXGI_FORMAT format, UINT width, UINT height, UINT depth, UINT mipLevels,
                   UINT arraySize)
{
    const d3d11formats::FormatInfo* info = d3d11formats::FindFormat(format);
    resource.format = format;
    resource.subresources.resize(static_cast<size_t>(mipLevels) * arraySize);
    for (UINT slice = 0; slice < arraySize; ++slice)
        for (UINT mip = 0; mip < mipLevels; ++mip)
        {
            Subresource& sub = resource.subresources[slice * mipLevels + mip];
            UINT w = std::max(1u, width >> mip);
            UINT h = std::max(1u, height >> mip);
            sub.depth = std::max(1u, depth >> mip);
            sub.rowBytes = info ? d3d11formats::RowBytes(*info, w) : 0;
            sub.rows = info ? d3d11formats::BlockRows(*info, h) : 0;
            if (!sub.bytes.Allocate(static_cast<size_t>(sub.rowBytes) * sub.rows * sub.depth,
                                    resource.usage != D3D11_USAGE_STAGING))
                resource.outOfMemory = true;
        }
}

MemoryTexture2D::MemoryTexture2D(const D3D11_TEXTURE2D_DESC& desc) : mDesc(desc)
{
    if (mDesc.MipLevels == 0)
        mDesc.MipLevels = FullMipCount(desc.Width, desc.Height, 1);
    dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
    usage = desc.Usage;
    cpuAccess = desc.CPUAccessFlags;
    bindFlags = desc.BindFlags;
    LayOutTexture(*this, desc.Format, desc.Width, desc.Height, 1, mDesc.MipLevels, desc.ArraySize);
    facts = FactsOf(mDesc);
}

MemoryTexture3D::MemoryTexture3D(const D3D11_TEXTURE3D_DESC& desc) : mDesc(desc)
{
    if (mDesc.MipLevels == 0)
        mDesc.MipLevels = FullMipCount(desc.Width, desc.Height, desc.Depth);
    dimension = D3D11_RESOURCE_DIMENSION_TEXTURE3D;
    usage = desc.Usage;
    cpuAccess = desc.CPUAccessFlags;
    bindFlags = desc.BindFlags;
    LayOutTexture(*this, desc.Format, desc.Width, desc.Height, desc.Depth, mDesc.MipLevels, 1);
    facts = FactsOf(mDesc);
}

MemoryInputLayout::MemoryInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count)
    : mElements(elements, elements + count)
{
    mSemantics.reserve(count);
    for (UINT i = 0; i < count; ++i)
        mSemantics.emplace_back(elements[i].SemanticName ? elements[i].SemanticName : "");
    for (UINT i = 0; i < count; ++i)
        mElements[i].SemanticName = mSemantics[i].c_str();
}
} // namespace d3d11rec
