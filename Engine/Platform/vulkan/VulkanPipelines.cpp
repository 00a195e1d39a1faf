#include "vulkan/VulkanPipelines.h"

#include "d3d11/DxbcSignatureReader.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string_view>
#include <strings.h>

namespace vkdev
{
namespace
{
constexpr uint32_t kPoolSets = 256;
// Descriptors of each type a pool holds: enough for every set to take 16 of each.
constexpr uint32_t kPoolDescriptorsPerType = kPoolSets * 16;
constexpr VkDescriptorType kPoolTypes[] = {
    VK_DESCRIPTOR_TYPE_SAMPLER,
    VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE,
    VK_DESCRIPTOR_TYPE_STORAGE_IMAGE,
    VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER,
    VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER,
    VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC,
};

VkDescriptorType TypeOf(vkshader::DescriptorKind kind)
{
    switch (kind)
    {
    case vkshader::DescriptorKind::DynamicUniformBuffer: return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
    case vkshader::DescriptorKind::SampledImage: return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    case vkshader::DescriptorKind::UniformTexelBuffer: return VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER;
    case vkshader::DescriptorKind::Sampler: return VK_DESCRIPTOR_TYPE_SAMPLER;
    case vkshader::DescriptorKind::StorageImage: return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
    case vkshader::DescriptorKind::StorageTexelBuffer: return VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER;
    }
    return VK_DESCRIPTOR_TYPE_SAMPLER;
}

VkShaderStageFlagBits StageBit(dxbc::ProgramType stage)
{
    switch (stage)
    {
    case dxbc::ProgramType::Vertex: return VK_SHADER_STAGE_VERTEX_BIT;
    case dxbc::ProgramType::Pixel: return VK_SHADER_STAGE_FRAGMENT_BIT;
    case dxbc::ProgramType::Compute: return VK_SHADER_STAGE_COMPUTE_BIT;
    case dxbc::ProgramType::Geometry: return VK_SHADER_STAGE_GEOMETRY_BIT;
    case dxbc::ProgramType::Hull: return VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT;
    case dxbc::ProgramType::Domain: return VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT;
    }
    return VK_SHADER_STAGE_VERTEX_BIT;
}

// The comparison, stencil and blend enumerations count from 1 in the same order as Vulkan's from 0.
VkCompareOp CompareOf(D3D11_COMPARISON_FUNC func)
{
    return func >= 1 && func <= 8 ? static_cast<VkCompareOp>(func - 1) : VK_COMPARE_OP_ALWAYS;
}

VkStencilOp StencilOf(D3D11_STENCIL_OP op)
{
    return op >= 1 && op <= 8 ? static_cast<VkStencilOp>(op - 1) : VK_STENCIL_OP_KEEP;
}

VkBlendOp BlendOpOf(D3D11_BLEND_OP op)
{
    return op >= 1 && op <= 5 ? static_cast<VkBlendOp>(op - 1) : VK_BLEND_OP_ADD;
}

VkBlendFactor FactorOf(D3D11_BLEND blend, bool alpha)
{
    switch (blend)
    {
    case D3D11_BLEND_ZERO: return VK_BLEND_FACTOR_ZERO;
    case D3D11_BLEND_ONE: return VK_BLEND_FACTOR_ONE;
    case D3D11_BLEND_SRC_COLOR: return VK_BLEND_FACTOR_SRC_COLOR;
    case D3D11_BLEND_INV_SRC_COLOR: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case D3D11_BLEND_SRC_ALPHA: return VK_BLEND_FACTOR_SRC_ALPHA;
    case D3D11_BLEND_INV_SRC_ALPHA: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case D3D11_BLEND_DEST_ALPHA: return VK_BLEND_FACTOR_DST_ALPHA;
    case D3D11_BLEND_INV_DEST_ALPHA: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case D3D11_BLEND_DEST_COLOR: return VK_BLEND_FACTOR_DST_COLOR;
    case D3D11_BLEND_INV_DEST_COLOR: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case D3D11_BLEND_SRC_ALPHA_SAT: return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    // The blend factor's alpha serves alpha blending, its colour colour blending.
    case D3D11_BLEND_BLEND_FACTOR: return alpha ? VK_BLEND_FACTOR_CONSTANT_ALPHA : VK_BLEND_FACTOR_CONSTANT_COLOR;
    case D3D11_BLEND_INV_BLEND_FACTOR:
        return alpha ? VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_ALPHA : VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
    case D3D11_BLEND_SRC1_COLOR: return VK_BLEND_FACTOR_SRC1_COLOR;
    case D3D11_BLEND_INV_SRC1_COLOR: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR;
    case D3D11_BLEND_SRC1_ALPHA: return VK_BLEND_FACTOR_SRC1_ALPHA;
    case D3D11_BLEND_INV_SRC1_ALPHA: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA;
    }
    return VK_BLEND_FACTOR_ONE;
}

VkPrimitiveTopology TopologyOf(uint32_t topology)
{
    switch (topology)
    {
    case D3D_PRIMITIVE_TOPOLOGY_POINTLIST: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case D3D_PRIMITIVE_TOPOLOGY_LINELIST: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case D3D_PRIMITIVE_TOPOLOGY_LINESTRIP: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    default: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    }
}
} // namespace

uint64_t HashKeyBytes(const void* bytes, size_t size)
{
    // Four independent lanes of eight bytes each (a key is hundreds of bytes: the lanes keep the
    // multiplier busy instead of waiting on one chain), folded together at the end.
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    uint64_t lanes[4] = {size, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0xD6E8FEB86659FD93ull};
    size_t i = 0;
    for (; i + 32 <= size; i += 32)
        for (int lane = 0; lane < 4; ++lane)
        {
            uint64_t word;
            std::memcpy(&word, at + i + lane * 8, 8);
            lanes[lane] = (lanes[lane] ^ word) * kMultiplier;
            lanes[lane] ^= lanes[lane] >> 29;
        }
    for (; i + 8 <= size; i += 8)
    {
        uint64_t word;
        std::memcpy(&word, at + i, 8);
        lanes[0] = ((lanes[0] ^ word) * kMultiplier) ^ (lanes[0] >> 29);
    }
    for (; i < size; ++i)
        lanes[1] = (lanes[1] ^ at[i]) * kMultiplier;
    uint64_t hash = lanes[0];
    for (int lane = 1; lane < 4; ++lane)
        hash = (hash ^ (lanes[lane] * kMultiplier)) * 0xBF58476D1CE4E5B9ull;
    return hash ^ (hash >> 31);
}

namespace
{
// A container's checksum words (every blob that reaches a program has a whole header).
uint64_t BlobKey(const uint8_t* bytes)
{
    uint64_t low, high;
    std::memcpy(&low, bytes + 4, sizeof(low));
    std::memcpy(&high, bytes + 12, sizeof(high));
    return low ^ (high * 0x9E3779B97F4A7C15ull);
}
} // namespace

Pipelines::Pipelines(std::shared_ptr<Core> core) : mCore(std::move(core))
{
    static std::atomic<uint64_t> sIdentities{0};
    mIdentity = ++sIdentities;
    VkDescriptorSetLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    vk.CreateDescriptorSetLayout(mCore->device, &info, nullptr, &mEmptySet);
}

Pipelines::~Pipelines()
{
    VkDevice device = mCore->device;
    vk.DeviceWaitIdle(device);
    for (auto& [hash, entry] : mGraphics)
        vk.DestroyPipeline(device, entry.pipeline, nullptr);
    for (auto& [key, pipeline] : mComputes)
        vk.DestroyPipeline(device, pipeline, nullptr);
    for (auto& [key, pass] : mPasses)
        vk.DestroyRenderPass(device, pass, nullptr);
    for (auto& [key, layout] : mLayouts)
        vk.DestroyPipelineLayout(device, layout, nullptr);
    for (auto& [key, program] : mPrograms)
    {
        if (program->module != VK_NULL_HANDLE)
            vk.DestroyShaderModule(device, program->module, nullptr);
        if (program->setLayout != VK_NULL_HANDLE)
            vk.DestroyDescriptorSetLayout(device, program->setLayout, nullptr);
    }
    vk.DestroyDescriptorSetLayout(device, mEmptySet, nullptr);
    if (mPool != VK_NULL_HANDLE)
        vk.DestroyDescriptorPool(device, mPool, nullptr);
}

namespace
{
// The render targets a pixel program's output signature names (SV_Target0 to 7). A blob whose
// signature cannot be read counts as writing them all, as it was drawn before it was read here.
uint8_t TargetsWritten(const uint8_t* bytes, size_t length)
{
    dxbc::ContainerView container;
    dxbc::ChunkView chunk;
    dxbc::SignatureView signature;
    if (dxbc::ReadContainer(bytes, length, &container) != dxbc::ContainerFault::None ||
        !container.Find(dxbc::kOutputSignature, &chunk) ||
        dxbc::ReadSignature(chunk, &signature) != dxbc::SignatureFault::None)
        return 0xff;
    uint8_t written = 0;
    for (uint32_t i = 0; i < signature.count; ++i)
    {
        const dxbc::SignatureElementView element = signature.Element(i);
        if (strcasecmp(element.semantic, "SV_Target") == 0 && element.reg < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT &&
            element.mask != 0)
            written |= static_cast<uint8_t>(1u << element.reg);
    }
    return written;
}
} // namespace

HRESULT Pipelines::Program(dxbc::ProgramType stage, const void* bytecode, size_t length, ShaderProgram** out)
{
    *out = nullptr;
    const uint8_t* bytes = static_cast<const uint8_t*>(bytecode);
    // Bytes made into a program of this stage before: their program, without asking the translator.
    // Each thread remembers the last few it was given (programs live as long as their Pipelines,
    // known here by an identity never reused), so a hit takes no lock.
    struct Remembered
    {
        uint64_t owner = 0;
        uint64_t key = 0;
        ShaderProgram* program = nullptr;
    };
    thread_local Remembered tRemembered[8];
    auto sameBlob = [&](const ShaderProgram* known) {
        return known->programType == stage && known->bytes.size() == length &&
               std::memcmp(known->bytes.data(), bytes, length) == 0;
    };
    if (bytes && length >= dxbc::kHeaderSize)
    {
        const uint64_t key = BlobKey(bytes);
        Remembered& slot = tRemembered[key % std::size(tRemembered)];
        if (slot.owner == mIdentity && slot.key == key && sameBlob(slot.program))
        {
            *out = slot.program;
            return S_OK;
        }
        std::lock_guard<std::mutex> hold(mProgramLock);
        const auto range = mByBytes.equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
            if (sameBlob(it->second))
            {
                slot = Remembered{mIdentity, key, it->second};
                *out = it->second;
                return S_OK;
            }
    }
    const vkshader::TranslatedShader* translated = nullptr;
    const HRESULT result = translator.Translate(stage, bytecode, length, &translated);
    if (FAILED(result))
        return result;
    std::lock_guard<std::mutex> hold(mProgramLock);
    auto found = mPrograms.find(translated);
    if (found != mPrograms.end())
    {
        *out = found->second.get();
        return S_OK;
    }
    auto program = std::make_unique<ShaderProgram>();
    program->translated = translated;
    program->programType = stage;
    if (stage == dxbc::ProgramType::Pixel)
        program->targetsWritten = TargetsWritten(bytes, length);
    program->bytes.assign(bytes, bytes + length);
    program->stage = StageBit(stage);
    const bool drawn =
        stage == dxbc::ProgramType::Vertex || stage == dxbc::ProgramType::Pixel || stage == dxbc::ProgramType::Compute;
    if (drawn)
    {
        std::vector<VkDescriptorSetLayoutBinding> bindings;
        for (const vkshader::ShaderBinding& binding : translated->bindings)
        {
            const VkDescriptorType type = TypeOf(binding.kind);
            program->types.push_back(type);
            if (type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC)
                ++program->dynamicCount;
            bindings.push_back(VkDescriptorSetLayoutBinding{binding.binding, type, 1,
                                                            static_cast<VkShaderStageFlags>(program->stage), nullptr});
        }
        VkDescriptorSetLayoutCreateInfo layoutInfo{};
        layoutInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
        layoutInfo.bindingCount = static_cast<uint32_t>(bindings.size());
        layoutInfo.pBindings = bindings.data();
        VkShaderModuleCreateInfo moduleInfo{};
        moduleInfo.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
        moduleInfo.codeSize = translated->spirv.size() * sizeof(uint32_t);
        moduleInfo.pCode = translated->spirv.data();
        if (vk.CreateDescriptorSetLayout(mCore->device, &layoutInfo, nullptr, &program->setLayout) != VK_SUCCESS ||
            vk.CreateShaderModule(mCore->device, &moduleInfo, nullptr, &program->module) != VK_SUCCESS)
        {
            std::fprintf(stderr, "engine: Vulkan device: the driver refused a translated shader module\n");
            if (program->setLayout != VK_NULL_HANDLE)
                vk.DestroyDescriptorSetLayout(mCore->device, program->setLayout, nullptr);
            return E_INVALIDARG;
        }
    }
    *out = program.get();
    mByBytes.emplace(BlobKey(bytes), program.get());
    mPrograms.emplace(translated, std::move(program));
    return S_OK;
}

VkPipelineLayout Pipelines::GraphicsLayout(const ShaderProgram* vertex, const ShaderProgram* pixel)
{
    VkDescriptorSetLayout sets[vkshader::kGraphicsDescriptorSets];
    std::fill(std::begin(sets), std::end(sets), mEmptySet);
    if (vertex)
        sets[vkshader::DescriptorSetOf(dxbc::ProgramType::Vertex)] = vertex->setLayout;
    if (pixel)
        sets[vkshader::DescriptorSetOf(dxbc::ProgramType::Pixel)] = pixel->setLayout;
    const uint64_t key = HashKeyBytes(sets, sizeof(sets));
    auto found = mLayouts.find(key);
    if (found != mLayouts.end())
        return found->second;
    VkPipelineLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    info.setLayoutCount = vkshader::kGraphicsDescriptorSets;
    info.pSetLayouts = sets;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    if (vk.CreatePipelineLayout(mCore->device, &info, nullptr, &layout) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    mLayouts.emplace(key, layout);
    return layout;
}

VkPipelineLayout Pipelines::ComputeLayout(const ShaderProgram* compute)
{
    // Keyed apart from the graphics layouts: a one-set layout hashed with a mark.
    const VkDescriptorSetLayout sets[2] = {compute->setLayout, VK_NULL_HANDLE};
    const uint64_t key = HashKeyBytes(sets, sizeof(sets)) ^ 0x5bd1e995u;
    auto found = mLayouts.find(key);
    if (found != mLayouts.end())
        return found->second;
    VkPipelineLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    info.setLayoutCount = 1;
    info.pSetLayouts = sets;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    if (vk.CreatePipelineLayout(mCore->device, &info, nullptr, &layout) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    mLayouts.emplace(key, layout);
    return layout;
}

VkRenderPass Pipelines::RenderPass(const PassKey& key)
{
    auto found = mPasses.find(key);
    if (found != mPasses.end())
        return found->second;
    // The images stay in the GENERAL layout; attachments keep what was there and store what is drawn.
    std::vector<VkAttachmentDescription> attachments;
    std::vector<VkAttachmentReference> colours;
    VkAttachmentReference depth{VK_ATTACHMENT_UNUSED, VK_IMAGE_LAYOUT_GENERAL};
    auto attach = [&](VkFormat format) {
        VkAttachmentDescription description{};
        description.format = format;
        description.samples = static_cast<VkSampleCountFlagBits>(key.samples);
        description.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        description.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        description.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        description.stencilStoreOp = VK_ATTACHMENT_STORE_OP_STORE;
        description.initialLayout = VK_IMAGE_LAYOUT_GENERAL;
        description.finalLayout = VK_IMAGE_LAYOUT_GENERAL;
        attachments.push_back(description);
        return static_cast<uint32_t>(attachments.size() - 1);
    };
    for (uint32_t i = 0; i < key.colourCount; ++i)
        colours.push_back(
            VkAttachmentReference{key.colours[i] == VK_FORMAT_UNDEFINED ? VK_ATTACHMENT_UNUSED : attach(key.colours[i]),
                                  VK_IMAGE_LAYOUT_GENERAL});
    if (key.depth != VK_FORMAT_UNDEFINED)
        depth.attachment = attach(key.depth);
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = key.colourCount;
    subpass.pColorAttachments = colours.data();
    subpass.pDepthStencilAttachment = key.depth != VK_FORMAT_UNDEFINED ? &depth : nullptr;
    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = static_cast<uint32_t>(attachments.size());
    info.pAttachments = attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    VkRenderPass pass = VK_NULL_HANDLE;
    if (vk.CreateRenderPass(mCore->device, &info, nullptr, &pass) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    mPasses.emplace(key, pass);
    return pass;
}

VkPipeline Pipelines::Graphics(const GraphicsKey& key, const InputLayout* layout)
{
    const uint64_t hash = HashKeyBytes(&key, sizeof(key));
    const auto range = mGraphics.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
        if (std::memcmp(&it->second.key, &key, sizeof(key)) == 0)
            return it->second.pipeline;
    VkPipeline pipeline = MakeGraphics(key, layout);
    if (pipeline != VK_NULL_HANDLE)
        mGraphics.emplace(hash, GraphicsEntry{key, pipeline});
    return pipeline;
}

VkPipeline Pipelines::MakeGraphics(const GraphicsKey& key, const InputLayout* layout)
{
    VkPipelineShaderStageCreateInfo stages[2]{};
    uint32_t stageCount = 0;
    for (const ShaderProgram* program : {key.vertex, key.pixel})
        if (program)
        {
            VkPipelineShaderStageCreateInfo& stage = stages[stageCount++];
            stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
            stage.stage = program->stage;
            stage.module = program->module;
            stage.pName = "main";
        }

    std::vector<VkVertexInputBindingDescription> bindings;
    if (layout)
        for (uint32_t slot = 0; slot < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT; ++slot)
            if (layout->slotMask & (1u << slot))
                bindings.push_back(VkVertexInputBindingDescription{slot, key.strides[slot],
                                                                   (layout->instancedMask & (1u << slot))
                                                                       ? VK_VERTEX_INPUT_RATE_INSTANCE
                                                                       : VK_VERTEX_INPUT_RATE_VERTEX});
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    vertexInput.vertexBindingDescriptionCount = static_cast<uint32_t>(bindings.size());
    vertexInput.pVertexBindingDescriptions = bindings.data();
    if (layout)
    {
        vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(layout->attributes.size());
        vertexInput.pVertexAttributeDescriptions = layout->attributes.data();
    }

    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = TopologyOf(key.topology);

    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;

    const D3D11_RASTERIZER_DESC& raster = key.rasterizer;
    VkPipelineRasterizationStateCreateInfo rasterization{};
    rasterization.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    rasterization.depthClampEnable = !raster.DepthClipEnable && mCore->features.depthClamp;
    // Wireframe draws the triangles' edges where the device can; otherwise they are filled.
    rasterization.polygonMode = raster.FillMode == D3D11_FILL_WIREFRAME && mCore->features.fillModeNonSolid
                                    ? VK_POLYGON_MODE_LINE
                                    : VK_POLYGON_MODE_FILL;
    rasterization.cullMode = raster.CullMode == D3D11_CULL_FRONT  ? VK_CULL_MODE_FRONT_BIT
                             : raster.CullMode == D3D11_CULL_BACK ? VK_CULL_MODE_BACK_BIT
                                                                  : VK_CULL_MODE_NONE;
    // The viewport is flipped (negative height), which keeps the engine's winding as it sees it.
    rasterization.frontFace = raster.FrontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
    rasterization.depthBiasEnable = raster.DepthBias != 0 || raster.SlopeScaledDepthBias != 0.0f;
    rasterization.depthBiasConstantFactor = static_cast<float>(raster.DepthBias);
    rasterization.depthBiasClamp = mCore->features.depthBiasClamp ? raster.DepthBiasClamp : 0.0f;
    rasterization.depthBiasSlopeFactor = raster.SlopeScaledDepthBias;
    rasterization.lineWidth = 1.0f;

    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = static_cast<VkSampleCountFlagBits>(key.samples);
    const VkSampleMask sampleMask = key.sampleMask;
    multisample.pSampleMask = &sampleMask;
    multisample.alphaToCoverageEnable = key.blend.AlphaToCoverageEnable ? VK_TRUE : VK_FALSE;

    const D3D11_DEPTH_STENCIL_DESC& ds = key.depthStencil;
    const bool hasDepth = key.depth != VK_FORMAT_UNDEFINED;
    VkPipelineDepthStencilStateCreateInfo depthStencil{};
    depthStencil.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    depthStencil.depthTestEnable = hasDepth && ds.DepthEnable;
    depthStencil.depthWriteEnable = hasDepth && ds.DepthEnable && ds.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL;
    depthStencil.depthCompareOp = CompareOf(ds.DepthFunc);
    depthStencil.stencilTestEnable = hasDepth && ds.StencilEnable && HasStencil(key.depth);
    auto stencilFace = [&](const D3D11_DEPTH_STENCILOP_DESC& face) {
        VkStencilOpState state{};
        state.failOp = StencilOf(face.StencilFailOp);
        state.passOp = StencilOf(face.StencilPassOp);
        state.depthFailOp = StencilOf(face.StencilDepthFailOp);
        state.compareOp = CompareOf(face.StencilFunc);
        state.compareMask = ds.StencilReadMask;
        state.writeMask = ds.StencilWriteMask;
        return state;
    };
    depthStencil.front = stencilFace(ds.FrontFace);
    depthStencil.back = stencilFace(ds.BackFace);
    depthStencil.maxDepthBounds = 1.0f;

    VkPipelineColorBlendAttachmentState attachments[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT]{};
    for (uint32_t i = 0; i < key.colourCount; ++i)
    {
        const D3D11_RENDER_TARGET_BLEND_DESC& target = key.blend.RenderTarget[key.blend.IndependentBlendEnable ? i : 0];
        VkPipelineColorBlendAttachmentState& state = attachments[i];
        state.blendEnable = target.BlendEnable ? VK_TRUE : VK_FALSE;
        state.srcColorBlendFactor = FactorOf(target.SrcBlend, false);
        state.dstColorBlendFactor = FactorOf(target.DestBlend, false);
        state.colorBlendOp = BlendOpOf(target.BlendOp);
        state.srcAlphaBlendFactor = FactorOf(target.SrcBlendAlpha, true);
        state.dstAlphaBlendFactor = FactorOf(target.DestBlendAlpha, true);
        state.alphaBlendOp = BlendOpOf(target.BlendOpAlpha);
        // A target the pixel program writes nothing to (or a draw without one) keeps its contents.
        const bool written = key.pixel != nullptr && (key.pixel->targetsWritten & (1u << i)) != 0;
        state.colorWriteMask = written ? target.RenderTargetWriteMask & 0xf : 0;
    }
    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.attachmentCount = key.colourCount;
    blend.pAttachments = attachments;

    const VkDynamicState dynamics[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                       VK_DYNAMIC_STATE_BLEND_CONSTANTS, VK_DYNAMIC_STATE_STENCIL_REFERENCE};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 4;
    dynamic.pDynamicStates = dynamics;

    PassKey pass{};
    std::memset(&pass, 0, sizeof(pass));
    pass.colourCount = key.colourCount;
    std::copy(std::begin(key.colours), std::end(key.colours), pass.colours);
    pass.depth = key.depth;
    pass.samples = key.samples;

    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = stageCount;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &rasterization;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depthStencil;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = GraphicsLayout(key.vertex, key.pixel);
    info.renderPass = RenderPass(pass);
    if (info.layout == VK_NULL_HANDLE || info.renderPass == VK_NULL_HANDLE)
        return VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (vk.CreateGraphicsPipelines(mCore->device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    ++mPipelinesMade;
    return pipeline;
}

VkPipeline Pipelines::Compute(const ShaderProgram* compute)
{
    auto found = mComputes.find(compute);
    if (found != mComputes.end())
        return found->second;
    VkComputePipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO;
    info.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = compute->module;
    info.stage.pName = "main";
    info.layout = ComputeLayout(compute);
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (info.layout == VK_NULL_HANDLE ||
        vk.CreateComputePipelines(mCore->device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    ++mPipelinesMade;
    mComputes.emplace(compute, pipeline);
    return pipeline;
}

void Pipelines::RetirePool()
{
    if (mPool != VK_NULL_HANDLE)
    {
        VkDevice device = mCore->device;
        VkDescriptorPool pool = mPool;
        mCore->Defer([device, pool] { vk.DestroyDescriptorPool(device, pool, nullptr); });
    }
    mPool = VK_NULL_HANDLE;
    ++mPoolGeneration;
    mPoolSets = 0;
    mPoolDescriptors.fill(0);
}

VkDescriptorSet Pipelines::AllocateSet(const ShaderProgram& program)
{
    std::array<uint32_t, 11> wanted{};
    for (VkDescriptorType type : program.types)
        ++wanted[type];
    bool fits = mPool != VK_NULL_HANDLE && mPoolSets < kPoolSets;
    for (size_t i = 0; fits && i < wanted.size(); ++i)
        fits = mPoolDescriptors[i] + wanted[i] <= kPoolDescriptorsPerType;
    if (!fits)
    {
        // Work recorded so far may still read the old pool's sets: it goes when that work completes.
        RetirePool();
        VkDescriptorPoolSize sizes[std::size(kPoolTypes)];
        for (size_t i = 0; i < std::size(kPoolTypes); ++i)
            sizes[i] = VkDescriptorPoolSize{kPoolTypes[i], kPoolDescriptorsPerType};
        VkDescriptorPoolCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
        info.maxSets = kPoolSets;
        info.poolSizeCount = static_cast<uint32_t>(std::size(kPoolTypes));
        info.pPoolSizes = sizes;
        if (vk.CreateDescriptorPool(mCore->device, &info, nullptr, &mPool) != VK_SUCCESS)
            return VK_NULL_HANDLE;
    }
    VkDescriptorSetAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    info.descriptorPool = mPool;
    info.descriptorSetCount = 1;
    info.pSetLayouts = &program.setLayout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    if (vk.AllocateDescriptorSets(mCore->device, &info, &set) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    ++mPoolSets;
    for (size_t i = 0; i < wanted.size(); ++i)
        mPoolDescriptors[i] += wanted[i];
    return set;
}
} // namespace vkdev
