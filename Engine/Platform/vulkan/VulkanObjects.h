#pragma once

// The Vulkan device's resources and queries. Buffers and staging textures live in host-visible
// memory, mapped for their whole life; other textures are images in device memory, kept in the
// GENERAL layout from creation on (every transfer and clear works in it, with barriers between
// pieces of work). A DYNAMIC buffer is a ring of slices: each WRITE_DISCARD map moves to the next
// slice, waiting only when that slice is still read by pending work. Views, states, shaders and
// input layouts are the recording device's description holders.

#include "d3d11/recording/ComObject.h"
#include "vulkan/ShaderTranslator.h"
#include "vulkan/VulkanCore.h"
#include "vulkan/VulkanDiscardRing.h"

#include <atomic>
#include <cstring>

namespace vkdev
{
// The identifier under which an object of this device answers with its implementation (no
// reference added).
extern const IID kVulkanObjectId;

// One subresource of a staging texture in its buffer: rows of whole blocks, `rowPitch` apart.
struct HostSubresource
{
    VkDeviceSize offset = 0;
    uint32_t rowPitch = 0;
    uint32_t slicePitch = 0;
    uint32_t width = 0; // texels
    uint32_t height = 0;
    uint32_t depth = 0;
};

class Resource
{
public:
    explicit Resource(std::shared_ptr<Core> core) : core(std::move(core)) {}
    virtual ~Resource();

    std::shared_ptr<Core> core;
    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    D3D11_USAGE usage = D3D11_USAGE_DEFAULT;
    UINT cpuAccess = 0;
    UINT bindFlags = 0;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    VkFormat vkFormat = VK_FORMAT_UNDEFINED;
    uint32_t width = 0; // bytes for buffers
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t mipLevels = 1;
    uint32_t arraySize = 1;
    uint32_t blockSize = 1;
    uint32_t bytesPerBlock = 1;
    uint32_t structureStride = 0; // structured buffers
    uint32_t samples = 1;

    // Buffers and staging textures: a buffer in host memory, mapped at `mapped`.
    VkBuffer buffer = VK_NULL_HANDLE;
    // Other textures.
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint8_t* mapped = nullptr;
    std::vector<HostSubresource> hostSubresources;
    // A GPU image made without data whose zero fill is still to be recorded (ZeroIfPending).
    std::atomic<bool> zeroPending{false};

    // DYNAMIC buffers: the slices discards go round, each `sliceSize` bytes.
    VkDeviceSize sliceSize = 0;
    DiscardRing ring;

    // The last serial that wrote it and the last that used it at all.
    uint64_t lastWrite = 0;
    uint64_t lastUse = 0;
    // STAGING resources in lockstep: per subresource, the numbered copy that last wrote it.
    std::vector<uint64_t> lockstepWrites;

    // DYNAMIC textures: the area a map hands out, uploaded at Unmap.
    std::vector<uint8_t> mapArea;
    uint32_t mapRowPitch = 0;
    uint32_t mapDepthPitch = 0;
    int32_t mappedSubresource = -1;

    bool IsBuffer() const { return dimension == D3D11_RESOURCE_DIMENSION_BUFFER; }
    bool InHostMemory() const { return buffer != VK_NULL_HANDLE; }
    VkDeviceSize CurrentOffset() const { return static_cast<VkDeviceSize>(ring.Current()) * sliceSize; }
    uint32_t MipWidth(uint32_t mip) const { return width >> mip ? width >> mip : 1; }
    uint32_t MipHeight(uint32_t mip) const { return height >> mip ? height >> mip : 1; }
    uint32_t MipDepth(uint32_t mip) const { return depth >> mip ? depth >> mip : 1; }
    VkImageAspectFlags Aspects() const;

    // Makes the Vulkan objects; false when the device cannot (format, memory).
    bool MakeBuffer(const D3D11_BUFFER_DESC& desc);
    bool MakeTexture(DXGI_FORMAT dxgiFormat, UINT bind, UINT misc, uint32_t sampleCount);
};

// The resource behind a Direct3D resource of this device, or null.
Resource* AsResource(ID3D11Resource* resource);

template <class Interface>
class VulkanObject : public d3d11rec::ComObject<Interface>
{
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        // Compared as 16 bytes at once: the context asks this on every map and bind.
        if (object && std::memcmp(&riid, &kVulkanObjectId, sizeof(IID)) == 0)
        {
            *object = Self();
            return *object ? S_OK : E_NOINTERFACE;
        }
        return d3d11rec::ComObject<Interface>::QueryInterface(riid, object);
    }

protected:
    virtual void* Self() = 0;
};

class Buffer final : public VulkanObject<ID3D11Buffer>, public Resource
{
public:
    Buffer(std::shared_ptr<Core> core, const D3D11_BUFFER_DESC& desc) : Resource(std::move(core)), mDesc(desc) {}
    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override { *dimension = D3D11_RESOURCE_DIMENSION_BUFFER; }
    void GetDesc(D3D11_BUFFER_DESC* desc) override { *desc = mDesc; }

private:
    void* Self() override { return static_cast<Resource*>(this); }
    D3D11_BUFFER_DESC mDesc;
};

class Texture2D final : public VulkanObject<ID3D11Texture2D>, public Resource
{
public:
    Texture2D(std::shared_ptr<Core> core, const D3D11_TEXTURE2D_DESC& desc) : Resource(std::move(core)), mDesc(desc) {}
    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override { *dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D; }
    void GetDesc(D3D11_TEXTURE2D_DESC* desc) override { *desc = mDesc; }

private:
    void* Self() override { return static_cast<Resource*>(this); }
    D3D11_TEXTURE2D_DESC mDesc;
};

class Texture3D final : public VulkanObject<ID3D11Texture3D>, public Resource
{
public:
    Texture3D(std::shared_ptr<Core> core, const D3D11_TEXTURE3D_DESC& desc) : Resource(std::move(core)), mDesc(desc) {}
    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override { *dimension = D3D11_RESOURCE_DIMENSION_TEXTURE3D; }
    void GetDesc(D3D11_TEXTURE3D_DESC* desc) override { *desc = mDesc; }

private:
    void* Self() override { return static_cast<Resource*>(this); }
    D3D11_TEXTURE3D_DESC mDesc;
};

// A view of a texture; render-target and depth-stencil views of 2D images carry the Vulkan image
// view that a framebuffer attaches (other views keep their description until the pipelines use them).
template <class Interface, class Desc>
class View final : public VulkanObject<Interface>
{
public:
    View(ID3D11Resource* resource, const Desc& desc) : mResource(resource), mDesc(desc) { mResource->AddRef(); }
    ~View() override
    {
        if ((imageView != VK_NULL_HANDLE || bufferView != VK_NULL_HANDLE) && core)
        {
            std::lock_guard<CoreLock> guard(core->lock);
            VkDevice device = core->device;
            VkImageView own = imageView;
            VkBufferView ownBuffer = bufferView;
            core->Defer([device, own, ownBuffer] {
                if (own != VK_NULL_HANDLE)
                    vk.DestroyImageView(device, own, nullptr);
                if (ownBuffer != VK_NULL_HANDLE)
                    vk.DestroyBufferView(device, ownBuffer, nullptr);
            });
        }
        mResource->Release();
    }
    void GetResource(ID3D11Resource** resource) override
    {
        mResource->AddRef();
        *resource = mResource;
    }
    void GetDesc(Desc* desc) override { *desc = mDesc; }

    std::shared_ptr<Core> core;
    VkImageView imageView = VK_NULL_HANDLE;
    VkImageSubresourceRange range{};
    // Views of buffers: the texel view shaders read or write through.
    VkBufferView bufferView = VK_NULL_HANDLE;
    VkDeviceSize bufferOffset = 0;
    VkDeviceSize bufferRange = 0;
    // Targets: the format their image view was made in.
    VkFormat viewFormat = VK_FORMAT_UNDEFINED;
    // The resource viewed (no reference of its own: the view holds one).
    Resource* viewed = nullptr;

private:
    void* Self() override { return this; }
    ID3D11Resource* mResource;
    Desc mDesc;
};

using ShaderResourceView = View<ID3D11ShaderResourceView, D3D11_SHADER_RESOURCE_VIEW_DESC>;
using UnorderedAccessView = View<ID3D11UnorderedAccessView, D3D11_UNORDERED_ACCESS_VIEW_DESC>;
using RenderTargetView = View<ID3D11RenderTargetView, D3D11_RENDER_TARGET_VIEW_DESC>;
using DepthStencilView = View<ID3D11DepthStencilView, D3D11_DEPTH_STENCIL_VIEW_DESC>;

// A translated program as the device keeps it, once per distinct blob: its module and the layout of
// its stage's descriptor set. Shader objects made from the same bytes share it.
struct ShaderProgram
{
    const vkshader::TranslatedShader* translated = nullptr;
    VkShaderStageFlagBits stage = VK_SHADER_STAGE_VERTEX_BIT;
    VkShaderModule module = VK_NULL_HANDLE;
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    std::vector<VkDescriptorType> types; // per translated binding
    uint32_t dynamicCount = 0;           // constant buffers: one dynamic offset each
    dxbc::ProgramType programType = dxbc::ProgramType::Vertex;
    // A pixel program's colour outputs (SV_Target registers), one bit a render target: a target it
    // does not write keeps its contents.
    uint8_t targetsWritten = 0;
    std::vector<uint8_t> bytes; // the blob it was made from
};

// A shader object: answers the implementation query with its program.
template <class Interface>
class Shader final : public VulkanObject<Interface>
{
public:
    explicit Shader(ShaderProgram* program) : mProgram(program) {}

private:
    void* Self() override { return mProgram; }
    ShaderProgram* mProgram;
};

// An input layout resolved against the vertex shader it was made with: one attribute per element
// at the location of its signature register, and what each input slot steps by.
class InputLayout final : public VulkanObject<ID3D11InputLayout>
{
public:
    std::vector<VkVertexInputAttributeDescription> attributes;
    // Never shared by two layouts of the process: pipelines are keyed by it, not by the address,
    // which a layout made after this one is released may take.
    uint64_t serial = 0;
    uint32_t slotMask = 0;      // the input slots it reads
    uint32_t instancedMask = 0; // the slots read per instance

private:
    void* Self() override { return this; }
};

class Sampler final : public VulkanObject<ID3D11SamplerState>
{
public:
    Sampler(std::shared_ptr<Core> core, const D3D11_SAMPLER_DESC& desc) : core(std::move(core)), mDesc(desc) {}
    ~Sampler() override;
    void GetDesc(D3D11_SAMPLER_DESC* desc) override { *desc = mDesc; }
    std::shared_ptr<Core> core;
    VkSampler sampler = VK_NULL_HANDLE;

private:
    void* Self() override { return this; }
    D3D11_SAMPLER_DESC mDesc;
};

// Makes the image view of a render-target or depth-stencil view over `range`, in the view's format
// (the image's own for depth); false when Vulkan refuses it.
bool MakeImageView(Resource& resource, DXGI_FORMAT viewFormat, VkImageViewType type,
                   const VkImageSubresourceRange& range, VkImageView& view);

// Event queries complete with the submission that holds the work before their End; the others
// answer as the recording device's do, with the serial of that work.
class Query final : public VulkanObject<ID3D11Query>
{
public:
    explicit Query(const D3D11_QUERY_DESC& desc) : mDesc(desc) {}
    void GetDesc(D3D11_QUERY_DESC* desc) override { *desc = mDesc; }
    UINT GetDataSize() override { return mDesc.Query == D3D11_QUERY_EVENT ? sizeof(BOOL) : sizeof(UINT64); }
    uint64_t endedSerial = 0;
    uint64_t lockstepEvent = 0; // its place among the context's numbered events (lockstep)
    bool ended = false;

private:
    void* Self() override { return this; }
    D3D11_QUERY_DESC mDesc;
};

// Sets every byte of a texture made without data to zero, as the recording device's textures
// start: new memory never shows what an earlier object left there.
void ClearToZero(Resource& resource);
// The same for a texture made without data, where the fill of a GPU image waits for the first work
// that touches the image (ZeroIfPending): a texture made and never used keeps no page resident.
void ZeroNewTexture(Resource& resource);
// Records the zero fill ZeroNewTexture left pending, once, before the caller records work that
// reads or writes the resource (a bind of one of its views, a copy, an update, a map, a clear, a
// read-back or a present). Null and resources with nothing pending cost one load.
void ZeroIfPending(Resource* resource);
// Copies the caller's rows into a tight staging area and records its copy into a subresource.
void RecordUpload(Resource& resource, UINT subresource, const D3D11_BOX* box, const void* data, UINT rowPitch,
                  UINT depthPitch);
// The subresource's mip and array slice.
inline void SplitSubresource(const Resource& resource, UINT subresource, uint32_t& mip, uint32_t& slice)
{
    mip = subresource % resource.mipLevels;
    slice = subresource / resource.mipLevels;
}
} // namespace vkdev
