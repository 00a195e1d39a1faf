#pragma once

// The Vulkan device's programs, pipelines and descriptor sets. A blob is translated once (the
// translator keeps it by its bytes) and its module made once; a graphics pipeline is made once for
// each distinct key (programs, input layout and strides, blend, depth-stencil and rasterizer
// descriptions, topology, target formats and samples); render passes once per target formats.
// Descriptor sets come from pools released when the work that used them completes.

#include "vulkan/VulkanObjects.h"

#include <array>
#include <cstring>
#include <unordered_map>

namespace vkdev
{
// What a graphics pipeline is made from, compared and hashed as bytes (zeroed before it is filled).
struct GraphicsKey
{
    const ShaderProgram* vertex;
    const ShaderProgram* pixel;
    uint64_t layout; // the input layout's serial, 0 for none
    uint32_t strides[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT];
    D3D11_BLEND_DESC blend;
    D3D11_DEPTH_STENCIL_DESC depthStencil;
    D3D11_RASTERIZER_DESC rasterizer;
    uint32_t sampleMask;
    uint32_t topology;
    uint32_t colourCount;
    VkFormat colours[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT];
    VkFormat depth;
    uint32_t samples;
};

// A render pass's attachments: formats and samples (attachments load, store and stay GENERAL).
struct PassKey
{
    uint32_t colourCount;
    VkFormat colours[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT];
    VkFormat depth;
    uint32_t samples;
};

// Hash and equality over a key's bytes.
uint64_t HashKeyBytes(const void* bytes, size_t size);
template <class Key>
struct KeyBytesHash
{
    size_t operator()(const Key& key) const { return static_cast<size_t>(HashKeyBytes(&key, sizeof(Key))); }
};
template <class Key>
struct KeyBytesEqual
{
    bool operator()(const Key& a, const Key& b) const { return std::memcmp(&a, &b, sizeof(Key)) == 0; }
};

class Pipelines
{
public:
    explicit Pipelines(std::shared_ptr<Core> core);
    ~Pipelines();
    Pipelines(const Pipelines&) = delete;
    Pipelines& operator=(const Pipelines&) = delete;

    // The program of a blob created as a shader of the stage: E_INVALIDARG (one line on stderr
    // naming the first fault) when it does not translate. Geometry, hull and domain programs are
    // translated but get no module: they are never drawn with.
    HRESULT Program(dxbc::ProgramType stage, const void* bytecode, size_t length, ShaderProgram** out);

    VkPipelineLayout GraphicsLayout(const ShaderProgram* vertex, const ShaderProgram* pixel);
    VkPipelineLayout ComputeLayout(const ShaderProgram* compute);
    VkRenderPass RenderPass(const PassKey& key);
    // The pipeline of a key (made on first sight); VK_NULL_HANDLE when Vulkan refuses it.
    VkPipeline Graphics(const GraphicsKey& key, const InputLayout* layout);
    VkPipeline Compute(const ShaderProgram* compute);
    // A descriptor set of the program's layout, valid until the recording serial completes.
    VkDescriptorSet AllocateSet(const ShaderProgram& program);

    // Moves on whenever a pool is given up: sets allocated before are not to be bound again.
    uint64_t PoolGeneration() const { return mPoolGeneration; }

    vkshader::ShaderTranslator translator;
    size_t GraphicsPipelineCount() const { return mGraphics.size(); }
    // Pipelines Vulkan made for this device (graphics and compute): one per distinct key, never
    // again for a key already seen. A device made anew (a restart) makes its own.
    uint64_t PipelinesMade() const { return mPipelinesMade; }

private:
    VkPipeline MakeGraphics(const GraphicsKey& key, const InputLayout* layout);
    void RetirePool();

    std::shared_ptr<Core> mCore;
    uint64_t mIdentity = 0; // never shared by two Pipelines of the process
    std::mutex mProgramLock;
    std::unordered_map<const vkshader::TranslatedShader*, std::unique_ptr<ShaderProgram>> mPrograms;
    // The programs by their blob's checksum words, each compared whole on a hit.
    std::unordered_multimap<uint64_t, ShaderProgram*> mByBytes;
    VkDescriptorSetLayout mEmptySet = VK_NULL_HANDLE;
    std::unordered_map<uint64_t, VkPipelineLayout> mLayouts; // by the two set layouts
    std::unordered_map<PassKey, VkRenderPass, KeyBytesHash<PassKey>, KeyBytesEqual<PassKey>> mPasses;
    // By the hash of the key's bytes (computed once a lookup), each entry's key compared whole.
    struct GraphicsEntry
    {
        GraphicsKey key;
        VkPipeline pipeline;
    };
    std::unordered_multimap<uint64_t, GraphicsEntry> mGraphics;
    std::unordered_map<const ShaderProgram*, VkPipeline> mComputes;
    uint64_t mPipelinesMade = 0;

    VkDescriptorPool mPool = VK_NULL_HANDLE;
    uint32_t mPoolSets = 0;
    uint64_t mPoolGeneration = 0;
    std::array<uint32_t, 11> mPoolDescriptors{};
};
} // namespace vkdev
