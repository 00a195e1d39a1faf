#pragma once

// The memory device's objects. Resources keep real bytes per subresource, tightly packed (rows of
// whole blocks, no padding). A mapping whose pitches are the tight ones (every buffer, and textures
// whose rows are whole multiples of 256 bytes) hands out those bytes themselves; any other hands out
// a separate area with the padded pitches and copies it back at Unmap, after which the area is gone.
// Views keep a reference to their resource; states, shaders and input layouts keep their
// descriptions; queries are fences on the GPU timeline.

#include "d3d11/recording/ComObject.h"
#include "d3d11/recording/ResourceFacts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace d3d11rec
{
// The bytes of a subresource. They read as zeros at first (but see LayOutTexture): a large block is
// one a released resource of the same size handed back (see RecycledBlocks.h) holding zero as a kept
// texel, or else fresh pages from calloc that stay untouched until written. A clear of the whole
// subresource to one texel
// is kept as that texel until something needs the bytes: Data() writes it out first. Reading Size()
// or keeping the clear never touches the bytes.
class TexelBytes
{
public:
    TexelBytes() = default;
    TexelBytes(TexelBytes&& other) noexcept;
    TexelBytes& operator=(TexelBytes&& other) noexcept;
    TexelBytes(const TexelBytes&) = delete;
    TexelBytes& operator=(const TexelBytes&) = delete;
    ~TexelBytes();

    // Bytes of this size (the old ones are gone) reading as zeros; without `zeroed`, a kept block's
    // bytes are left as its last owner left them. False, and empty, when memory ran out.
    bool Allocate(size_t size, bool zeroed = true);
    size_t Size() const { return mSize; }
    bool Empty() const { return mSize == 0; }
    // The bytes themselves, with a kept clear written out.
    uint8_t* Data()
    {
        if (mUniformBytes != 0)
            Materialise();
        return mData;
    }
    // The bytes for a caller about to write every one of them: a kept clear is dropped unwritten.
    uint8_t* DataToOverwrite()
    {
        mUniformBytes = 0;
        return mData;
    }
    // Every byte becomes the texel repeated (texelBytes divides Size()), without writing them yet.
    void Fill(const uint8_t* texel, uint32_t texelBytes);
    // True while a clear is kept instead of written.
    bool IsUniform() const { return mUniformBytes != 0; }
    // Takes the bytes of another store of the same size; a kept clear stays kept.
    void CopyFrom(const TexelBytes& other);
    // Moves the bytes to a block of their own, so that a pointer into the old block points at freed
    // memory (what lets AddressSanitizer catch a mapping used after Unmap); false, and unmoved, when
    // memory ran out.
    bool MoveToFreshBlock();
    std::vector<uint8_t> ToVector() const;

private:
    void Materialise();
    uint8_t* mData = nullptr;
    size_t mSize = 0;
    uint32_t mUniformBytes = 0; // read by every map; the kept texel itself only when one is kept
    uint8_t mUniform[16] = {};
};

struct Subresource
{
    // What every map and unmap reads comes first, then the bytes' pointer and size (a map whose
    // pitches are the tight ones reads nothing after them), so that mapping a buffer touches as few
    // cache lines of its resource as it can.
    bool mapped = false;
    D3D11_MAP mapType = D3D11_MAP_READ;
    uint32_t rowBytes = 0;
    uint32_t rows = 0;
    uint32_t depth = 0;
    uint32_t mapRowPitch = 0;
    uint32_t mapDepthPitch = 0;
    TexelBytes bytes;             // tight: rowBytes x rows x depth
    std::vector<uint8_t> mapArea; // only while a map's pitches differ from the tight ones
    uint64_t lastWrite = 0;       // the GPU work that last wrote it (0: none)
};

// The subresources of a resource, laid out once when it is made. The first one's record lies in
// the resource itself, beside what every map reads, so that mapping a buffer follows no pointer from
// the resource to its record; a texture's others share one block of their own.
class SubresourceList
{
public:
    SubresourceList() = default;
    SubresourceList(const SubresourceList&) = delete;
    SubresourceList& operator=(const SubresourceList&) = delete;

    // `count` fresh records (the old ones are gone).
    void resize(size_t count);
    size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    Subresource& operator[](size_t index) { return index == 0 ? mFirst : mRest[index - 1]; }
    const Subresource& operator[](size_t index) const { return index == 0 ? mFirst : mRest[index - 1]; }

private:
    size_t mCount = 0; // read by every map before the record, so it lies before it
    Subresource mFirst;
    std::unique_ptr<Subresource[]> mRest;
};

// What every memory resource shares; reached from an ID3D11Resource through kMemoryObjectId. What a
// map reads (usage, access, pitch rule, the subresource count and the first subresource) lies
// together and first; the rest comes after, the facts last, since the recorder keeps what a map asks
// of them in its own cache.
class MemoryResource
{
public:
    virtual ~MemoryResource() = default;
    D3D11_USAGE usage = D3D11_USAGE_DEFAULT;
    UINT cpuAccess = 0;
    bool paddedMapPitch = true; // textures pad mapped rows to 256 bytes; buffers do not
    SubresourceList subresources;
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    UINT bindFlags = 0;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN; // UNKNOWN for buffers
    bool outOfMemory = false;                 // a subresource's bytes could not be had: the creation fails
    ResourceFacts facts;                      // of the description GetDesc gives, which never changes
    uint64_t ByteSize() const;
};

// The memory resource behind a Direct3D resource of this device, or null.
MemoryResource* AsMemoryResource(ID3D11Resource* resource);

// Resources start on a cache line, so that what a map and unmap read of them (from the interface's
// table to the first subresource's bytes pointer) lies on two lines rather than straddling three.
class alignas(64) MemoryBuffer final : public ComObject<ID3D11Buffer>, public MemoryResource
{
public:
    explicit MemoryBuffer(const D3D11_BUFFER_DESC& desc);
    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override { *dimension = D3D11_RESOURCE_DIMENSION_BUFFER; }
    void GetDesc(D3D11_BUFFER_DESC* desc) override { *desc = mDesc; }

private:
    void* Implementation() override { return static_cast<MemoryResource*>(this); }
    D3D11_BUFFER_DESC mDesc;
};

// Lays out the subresources of a texture (mips inner, array slices outer). A staging texture's bytes
// start as whatever the blocks it gets held, as Direct3D leaves them undefined: only the CPU reaches
// them, through maps whose callers write what they mean to read (a texture streamed from a file is
// written whole), and zeroing megabytes that are about to be overwritten would cost as much as the
// copy itself. Every other texture reads as zeros until written.
void LayOutTexture(MemoryResource& resource, DXGI_FORMAT format, UINT width, UINT height, UINT depth, UINT mipLevels,
                   UINT arraySize);

class alignas(64) MemoryTexture2D final : public ComObject<ID3D11Texture2D>, public MemoryResource
{
public:
    explicit MemoryTexture2D(const D3D11_TEXTURE2D_DESC& desc);
    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override { *dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D; }
    void GetDesc(D3D11_TEXTURE2D_DESC* desc) override { *desc = mDesc; }

private:
    void* Implementation() override { return static_cast<MemoryResource*>(this); }
    D3D11_TEXTURE2D_DESC mDesc;
};

class alignas(64) MemoryTexture3D final : public ComObject<ID3D11Texture3D>, public MemoryResource
{
public:
    explicit MemoryTexture3D(const D3D11_TEXTURE3D_DESC& desc);
    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override { *dimension = D3D11_RESOURCE_DIMENSION_TEXTURE3D; }
    void GetDesc(D3D11_TEXTURE3D_DESC* desc) override { *desc = mDesc; }

private:
    void* Implementation() override { return static_cast<MemoryResource*>(this); }
    D3D11_TEXTURE3D_DESC mDesc;
};

template <class Interface, class Desc>
class MemoryView final : public ComObject<Interface>
{
public:
    MemoryView(ID3D11Resource* resource, const Desc& desc) : mResource(resource), mDesc(desc) { mResource->AddRef(); }
    ~MemoryView() override { mResource->Release(); }
    void GetResource(ID3D11Resource** resource) override
    {
        mResource->AddRef();
        *resource = mResource;
    }
    void GetDesc(Desc* desc) override { *desc = mDesc; }

private:
    ID3D11Resource* mResource;
    Desc mDesc;
};

template <class Interface, class Desc>
class MemoryState final : public ComObject<Interface>
{
public:
    explicit MemoryState(const Desc& desc) : mDesc(desc) {}
    void GetDesc(Desc* desc) override { *desc = mDesc; }

private:
    Desc mDesc;
};

class MemoryQuery final : public ComObject<ID3D11Query>
{
public:
    explicit MemoryQuery(const D3D11_QUERY_DESC& desc) : mDesc(desc) {}
    void GetDesc(D3D11_QUERY_DESC* desc) override { *desc = mDesc; }
    UINT GetDataSize() override { return mDesc.Query == D3D11_QUERY_EVENT ? sizeof(BOOL) : sizeof(UINT64); }
    uint64_t endedWork = 0; // the GPU work its End followed; 0 before the first End
    bool ended = false;

private:
    void* Implementation() override { return this; }
    D3D11_QUERY_DESC mDesc;
};

// Shaders keep their bytecode; input layouts their elements.
template <class Interface>
class MemoryShader final : public ComObject<Interface>
{
public:
    MemoryShader(const void* bytecode, size_t length)
        : mBytecode(static_cast<const uint8_t*>(bytecode), static_cast<const uint8_t*>(bytecode) + length)
    {
    }

private:
    std::vector<uint8_t> mBytecode;
};

class MemoryInputLayout final : public ComObject<ID3D11InputLayout>
{
public:
    MemoryInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count);

private:
    std::vector<D3D11_INPUT_ELEMENT_DESC> mElements;
    std::vector<std::string> mSemantics;
};

// Whole mip chain length of a surface: 1 + floor(log2(largest side)).
UINT FullMipCount(UINT width, UINT height, UINT depth);
} // namespace d3d11rec
