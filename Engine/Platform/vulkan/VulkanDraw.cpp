// The immediate context's draws, dispatches and UAV clears: render passes over the bound targets,
// pipelines, descriptor sets with dynamic offsets, vertex and index buffers.

#include "vulkan/VulkanContext.h"
#include "vulkan/VulkanObjects.h"
#include "vulkan/VulkanPipelines.h"

#include <algorithm>
#include <cstring>

namespace vkdev
{
namespace
{
using Lock = std::lock_guard<CoreLock>;

template <class T>
T* Implementation(IUnknown* object)
{
    void* implementation = nullptr;
    if (!object || FAILED(object->QueryInterface(kVulkanObjectId, &implementation)))
        return nullptr;
    return static_cast<T*>(implementation);
}

constexpr uint32_t kMaxConstantBuffers = vkshader::kConstantBufferSlots;
} // namespace

bool Context::BeginPass()
{
    Core& core = *mCore;
    PassKey key;
    std::memset(&key, 0, sizeof(key));
    VkImageView attachments[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT + 1];
    uint32_t attachmentCount = 0;
    uint32_t width = ~0u;
    uint32_t height = ~0u;
    uint32_t samples = 0;
    Resource* written[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT + 1];
    auto add = [&](auto* view) {
        Resource* resource = view->viewed;
        if (!resource || view->imageView == VK_NULL_HANDLE)
            return false;
        if (samples != 0 && samples != resource->samples)
            return false;
        samples = resource->samples;
        width = std::min(width, resource->MipWidth(view->range.baseMipLevel));
        height = std::min(height, resource->MipHeight(view->range.baseMipLevel));
        written[attachmentCount] = resource;
        attachments[attachmentCount++] = view->imageView;
        return true;
    };
    for (UINT i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i)
    {
        RenderTargetView* view = Implementation<RenderTargetView>(mSlots[kTargetBase + i]);
        if (!view)
            continue;
        if (!add(view))
            return false;
        key.colours[i] = view->viewFormat;
        key.colourCount = i + 1;
    }
    if (DepthStencilView* depth = Implementation<DepthStencilView>(mSlots[kDepthSlot]))
    {
        if (!add(depth))
            return false;
        key.depth = depth->viewFormat;
    }
    if (attachmentCount == 0)
        return false;
    key.samples = samples;
    const VkRenderPass pass = mPipelines.RenderPass(key);
    if (pass == VK_NULL_HANDLE)
        return false;
    // Ends whatever pass is open, and orders the pass after everything recorded before it.
    VkCommandBuffer commands = core.Commands();
    if (commands == VK_NULL_HANDLE)
        return false;
    VkFramebufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    info.renderPass = pass;
    info.attachmentCount = attachmentCount;
    info.pAttachments = attachments;
    info.width = width;
    info.height = height;
    info.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    if (vk.CreateFramebuffer(core.device, &info, nullptr, &framebuffer) != VK_SUCCESS)
        return false;
    VkDevice device = core.device;
    core.Defer([device, framebuffer] { vk.DestroyFramebuffer(device, framebuffer, nullptr); });
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = pass;
    begin.framebuffer = framebuffer;
    begin.renderArea = {{0, 0}, {width, height}};
    vk.CmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
    core.passOpen = true;
    const uint64_t serial = core.RecordingSerial();
    for (uint32_t i = 0; i < attachmentCount; ++i)
        written[i]->lastWrite = written[i]->lastUse = serial;

    mPassCommands = commands;
    mPassExtent = {width, height};
    mPassKey = key;
    mPassDirty = false;
    // A new pass binds everything anew.
    mBoundPipeline = VK_NULL_HANDLE;
    mBoundLayout = VK_NULL_HANDLE;
    for (StageSet& set : mSets)
        set.bound = false;
    mBoundVertexMask = 0;
    mBoundIndexOffset = ~VkDeviceSize(0);
    mDynamicDirty = true;
    return true;
}

bool Context::WriteSet(UINT stage, const ShaderProgram& program, VkDescriptorSet set)
{
    const std::vector<vkshader::ShaderBinding>& bindings = program.translated->bindings;
    std::vector<VkWriteDescriptorSet> writes(bindings.size());
    std::vector<VkDescriptorBufferInfo> buffers(bindings.size());
    std::vector<VkDescriptorImageInfo> images(bindings.size());
    std::vector<VkBufferView> texels(bindings.size());
    StageSet& kept = mSets[stage];
    kept.constants.clear();
    const VkPhysicalDeviceLimits& limits = mCore->properties.limits;
    for (size_t i = 0; i < bindings.size(); ++i)
    {
        const vkshader::ShaderBinding& binding = bindings[i];
        VkWriteDescriptorSet& write = writes[i];
        write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        write.dstSet = set;
        write.dstBinding = binding.binding;
        write.descriptorCount = 1;
        write.descriptorType = program.types[i];
        const uint32_t reg = binding.reg;
        switch (binding.registerClass)
        {
        case vkshader::RegisterClass::ConstantBuffer:
        {
            if (reg >= kMaxConstantBuffers)
                return false;
            Resource* buffer = Implementation<Resource>(
                mSlots[kConstantBase + stage * D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT + reg]);
            const auto [first, count] = mConstantRanges[stage][reg];
            const uint64_t start = static_cast<uint64_t>(first) * 16;
            if (!buffer || start >= buffer->width)
                return false;
            const uint64_t range = std::min<uint64_t>(
                {static_cast<uint64_t>(count) * 16, buffer->width - start, limits.maxUniformBufferRange});
            if (range == 0)
                return false;
            buffers[i] = VkDescriptorBufferInfo{buffer->buffer, 0, range};
            write.pBufferInfo = &buffers[i];
            kept.constants.push_back({buffer, start});
            break;
        }
        case vkshader::RegisterClass::ShaderResource:
        {
            if (reg >= D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT)
                return false;
            ShaderResourceView* view = Implementation<ShaderResourceView>(
                mSlots[kResourceBase + stage * D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT + reg]);
            if (!view)
                return false;
            if (write.descriptorType == VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER)
            {
                if (view->bufferView == VK_NULL_HANDLE)
                    return false;
                texels[i] = view->bufferView;
                write.pTexelBufferView = &texels[i];
            }
            else
            {
                if (view->imageView == VK_NULL_HANDLE)
                    return false;
                images[i] = VkDescriptorImageInfo{VK_NULL_HANDLE, view->imageView, VK_IMAGE_LAYOUT_GENERAL};
                write.pImageInfo = &images[i];
            }
            break;
        }
        case vkshader::RegisterClass::Sampler:
        {
            if (reg >= D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT)
                return false;
            Sampler* sampler =
                Implementation<Sampler>(mSlots[kSamplerBase + stage * D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT + reg]);
            if (!sampler)
                return false;
            images[i] = VkDescriptorImageInfo{sampler->sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
            write.pImageInfo = &images[i];
            break;
        }
        case vkshader::RegisterClass::UnorderedAccess:
        {
            if (reg >= D3D11_PS_CS_UAV_REGISTER_COUNT || (stage != 4 && stage != 5))
                return false;
            UnorderedAccessView* view =
                Implementation<UnorderedAccessView>(mSlots[(stage == 5 ? kComputeUavBase : kPixelUavBase) + reg]);
            if (!view)
                return false;
            if (write.descriptorType == VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER)
            {
                if (view->bufferView == VK_NULL_HANDLE)
                    return false;
                texels[i] = view->bufferView;
                write.pTexelBufferView = &texels[i];
            }
            else
            {
                if (view->imageView == VK_NULL_HANDLE)
                    return false;
                images[i] = VkDescriptorImageInfo{VK_NULL_HANDLE, view->imageView, VK_IMAGE_LAYOUT_GENERAL};
                write.pImageInfo = &images[i];
            }
            break;
        }
        case vkshader::RegisterClass::UavCounter: return false; // append and counter views are not offered
        }
    }
    vk.UpdateDescriptorSets(mCore->device, static_cast<uint32_t>(writes.size()), writes.data(), 0, nullptr);
    return true;
}

bool Context::BindStage(UINT stage, const ShaderProgram& program, VkPipelineBindPoint point, VkPipelineLayout layout,
                        uint32_t setIndex, VkCommandBuffer commands)
{
    StageSet& kept = mSets[stage];
    if (mStageDirty[stage] || kept.set == VK_NULL_HANDLE || kept.generation != mPipelines.PoolGeneration())
    {
        const VkDescriptorSet set = mPipelines.AllocateSet(program);
        if (set == VK_NULL_HANDLE || !WriteSet(stage, program, set))
            return false;
        kept.set = set;
        kept.generation = mPipelines.PoolGeneration();
        kept.bound = false;
        mStageDirty[stage] = false;
    }
    // Constant buffers are bound where their current contents are: a WRITE_DISCARD map moves that.
    uint32_t offsets[kMaxConstantBuffers];
    const uint32_t count = static_cast<uint32_t>(kept.constants.size());
    bool same = kept.bound && kept.offsets.size() == count;
    for (uint32_t i = 0; i < count; ++i)
    {
        offsets[i] = static_cast<uint32_t>(kept.constants[i].first->CurrentOffset() + kept.constants[i].second);
        same = same && kept.offsets[i] == offsets[i];
    }
    if (same)
        return true;
    vk.CmdBindDescriptorSets(commands, point, layout, setIndex, 1, &kept.set, count, offsets);
    kept.offsets.assign(offsets, offsets + count);
    kept.bound = true;
    return true;
}

namespace
{
bool InputsFed(const ShaderProgram& vertex, const InputLayout* layout)
{
    if (!vertex.translated)
        return true;
    for (const vkshader::SignatureInput& input : vertex.translated->inputs)
    {
        if (input.systemValue != 0)
            continue;
        bool fed = false;
        if (layout)
            for (const VkVertexInputAttributeDescription& attribute : layout->attributes)
                fed = fed || attribute.location == input.reg;
        if (!fed)
            return false;
    }
    return true;
}
} // namespace

VkPipeline Context::FindPipeline(const GraphicsKey& key)
{
    for (const RecentPipeline& recent : mRecentPipelines)
        if (recent.pipeline != VK_NULL_HANDLE && std::memcmp(&recent.key, &key, sizeof(key)) == 0)
            return recent.pipeline;
    const VkPipeline pipeline = mPipelines.Graphics(key, mInputLayout);
    if (pipeline != VK_NULL_HANDLE)
    {
        mRecentPipelines[mRecentNext] = RecentPipeline{key, pipeline};
        mRecentNext = (mRecentNext + 1) % kRecentPipelines;
    }
    return pipeline;
}

bool Context::DrawsReady(uint8_t wanted) const
{
    const Core& core = *mCore;
    return (mDrawsReady & wanted) && !core.lost && core.passOpen && core.Recording() == mPassCommands;
}

bool Context::PrepareDraw(bool indexed)
{
    Core& core = *mCore;
    if (core.lost)
        return false;
    if (DrawsReady(indexed ? kIndexedReady : kDrawReady))
        return true;
    mDrawsReady = 0;
    if (mProgramsDirty)
    {
        for (UINT stage = 0; stage < kStages; ++stage)
            mPrograms[stage] = Implementation<ShaderProgram>(mSlots[kShaderBase + stage]);
        mInputLayout = Implementation<InputLayout>(mSlots[kLayoutSlot]);
        mVertexDirty = true;
    }
    const ShaderProgram* vertex = mPrograms[0];
    const ShaderProgram* pixel = mPrograms[4];
    // Geometry, hull and domain programs are made but never drawn with.
    if (!vertex || mPrograms[1] || mPrograms[2] || mPrograms[3] || mViewports.empty() ||
        mTopology < D3D_PRIMITIVE_TOPOLOGY_POINTLIST || mTopology > D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP)
        return false;
    const D3D11_VIEWPORT& viewport = mViewports[0];
    if (!(viewport.Width > 0.0f) || !(viewport.Height > 0.0f))
        return false;
    // Every input the vertex program reads, but those the input assembler makes itself, needs an
    // attribute of the bound input layout at its location (a layout made for another program, or
    // none, may leave one out).
    if (mProgramsDirty && !InputsFed(*vertex, mInputLayout))
        return false;
    mProgramsDirty = false;
    if (mPassDirty || !core.passOpen || core.Recording() != mPassCommands)
    {
        if (!BeginPass())
            return false;
    }
    VkCommandBuffer commands = mPassCommands;

    if (mPipelineDirty)
    {
        GraphicsKey key;
        std::memset(&key, 0, sizeof(key));
        key.vertex = vertex;
        key.pixel = pixel;
        key.layout = mInputLayout ? mInputLayout->serial : 0;
        if (mInputLayout)
            for (UINT slot = 0; slot < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT; ++slot)
                if (mInputLayout->slotMask & (1u << slot))
                    key.strides[slot] = mStrides[slot];
        key.blend = mBlendDesc;
        key.depthStencil = mDepthDesc;
        key.rasterizer = mRasterDesc;
        key.sampleMask = mSampleMask;
        key.topology = mTopology;
        key.colourCount = mPassKey.colourCount;
        std::copy(std::begin(mPassKey.colours), std::end(mPassKey.colours), key.colours);
        key.depth = mPassKey.depth;
        key.samples = mPassKey.samples;
        mPipeline = FindPipeline(key);
        if (mLayout == VK_NULL_HANDLE || vertex != mLayoutVertex || pixel != mLayoutPixel)
        {
            mLayout = mPipelines.GraphicsLayout(vertex, pixel);
            mLayoutVertex = vertex;
            mLayoutPixel = pixel;
        }
        mPipelineDirty = false;
    }
    if (mPipeline == VK_NULL_HANDLE || mLayout == VK_NULL_HANDLE)
        return false;
    if (mPipeline != mBoundPipeline)
    {
        vk.CmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, mPipeline);
        mBoundPipeline = mPipeline;
    }
    if (mLayout != mBoundLayout)
    {
        for (StageSet& set : mSets)
            set.bound = false;
        mBoundLayout = mLayout;
    }
    if (!vertex->types.empty() && !BindStage(0, *vertex, VK_PIPELINE_BIND_POINT_GRAPHICS, mLayout,
                                             vkshader::DescriptorSetOf(dxbc::ProgramType::Vertex), commands))
        return false;
    if (pixel && !pixel->types.empty() &&
        !BindStage(4, *pixel, VK_PIPELINE_BIND_POINT_GRAPHICS, mLayout,
                   vkshader::DescriptorSetOf(dxbc::ProgramType::Pixel), commands))
        return false;

    // Vertex buffers where their current contents are (a WRITE_DISCARD map moves them).
    if (mInputLayout)
        for (UINT slot = 0; slot < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT; ++slot)
        {
            if ((mInputLayout->slotMask & (1u << slot)) == 0)
                continue;
            Resource* buffer =
                mVertexDirty ? Implementation<Resource>(mSlots[kVertexBufferBase + slot]) : mVertexBuffers[slot];
            mVertexBuffers[slot] = buffer;
            if (!buffer)
                return false;
            const VkDeviceSize offset = buffer->CurrentOffset() + mOffsets[slot];
            if ((mBoundVertexMask & (1u << slot)) && mBoundVertexOffsets[slot] == offset && !mVertexDirty)
                continue;
            vk.CmdBindVertexBuffers(commands, slot, 1, &buffer->buffer, &offset);
            mBoundVertexOffsets[slot] = offset;
            mBoundVertexMask |= 1u << slot;
        }
    if (indexed)
    {
        Resource* buffer = Implementation<Resource>(mSlots[kIndexSlot]);
        if (!buffer || (mIndexFormat != DXGI_FORMAT_R16_UINT && mIndexFormat != DXGI_FORMAT_R32_UINT))
            return false;
        const VkDeviceSize offset = buffer->CurrentOffset() + mIndexOffset;
        if (mVertexDirty || mBoundIndexOffset != offset || mBoundIndexBuffer != buffer)
        {
            vk.CmdBindIndexBuffer(commands, buffer->buffer, offset,
                                  mIndexFormat == DXGI_FORMAT_R16_UINT ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
            mBoundIndexOffset = offset;
            mBoundIndexBuffer = buffer;
        }
    }
    mVertexDirty = false;

    if (mDynamicDirty)
    {
        // The height is negative: y runs down the target as the engine's clip space expects.
        const VkViewport flipped{
            viewport.TopLeftX, viewport.TopLeftY + viewport.Height,       viewport.Width,
            -viewport.Height,  std::clamp(viewport.MinDepth, 0.0f, 1.0f), std::clamp(viewport.MaxDepth, 0.0f, 1.0f)};
        vk.CmdSetViewport(commands, 0, 1, &flipped);
        VkRect2D scissor{{0, 0}, mPassExtent};
        if (mRasterDesc.ScissorEnable)
        {
            if (mScissors.empty())
                scissor.extent = {0, 0};
            else
            {
                const D3D11_RECT& rect = mScissors[0];
                const int32_t left = std::max<int32_t>(0, rect.left);
                const int32_t top = std::max<int32_t>(0, rect.top);
                scissor.offset = {left, top};
                scissor.extent = {static_cast<uint32_t>(std::max<int32_t>(0, rect.right - left)),
                                  static_cast<uint32_t>(std::max<int32_t>(0, rect.bottom - top))};
            }
        }
        vk.CmdSetScissor(commands, 0, 1, &scissor);
        vk.CmdSetBlendConstants(commands, mBlendFactor.data());
        vk.CmdSetStencilReference(commands, VK_STENCIL_FACE_FRONT_AND_BACK, mStencilRef);
        mDynamicDirty = false;
    }
    mDrawsReady = indexed ? kDrawReady | kIndexedReady : kDrawReady;
    return true;
}

void Context::Draw(UINT vertexCount, UINT startVertex)
{
    DrawInstanced(vertexCount, 1, startVertex, 0);
}

void Context::DrawInstanced(UINT vertexCount, UINT instanceCount, UINT startVertex, UINT startInstance)
{
    if (vertexCount == 0 || instanceCount == 0)
        return;
    Lock guard(mCore->lock);
    if (DrawsReady(kDrawReady) || PrepareDraw(false))
        vk.CmdDraw(mPassCommands, vertexCount, instanceCount, startVertex, startInstance);
}

void Context::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex)
{
    DrawIndexedInstanced(indexCount, 1, startIndex, baseVertex, 0);
}

void Context::DrawIndexedInstanced(UINT indexCount, UINT instanceCount, UINT startIndex, INT baseVertex,
                                   UINT startInstance)
{
    if (indexCount == 0 || instanceCount == 0)
        return;
    Lock guard(mCore->lock);
    if (DrawsReady(kIndexedReady) || PrepareDraw(true))
        vk.CmdDrawIndexed(mPassCommands, indexCount, instanceCount, startIndex, baseVertex, startInstance);
}

namespace
{
// The arguments of an indirect call: inside the buffer, on a 4-byte boundary.
Resource* Arguments(ID3D11Buffer* buffer, UINT offset, UINT size)
{
    Resource* arguments = AsResource(buffer);
    if (!arguments || offset % 4 != 0 || offset > arguments->width || arguments->width - offset < size)
        return nullptr;
    return arguments;
}
} // namespace

void Context::DrawInstancedIndirect(ID3D11Buffer* arguments, UINT offset)
{
    Lock guard(mCore->lock);
    Resource* buffer = Arguments(arguments, offset, 16);
    if (buffer && PrepareDraw(false))
        vk.CmdDrawIndirect(mPassCommands, buffer->buffer, buffer->CurrentOffset() + offset, 1, 16);
}

void Context::DrawIndexedInstancedIndirect(ID3D11Buffer* arguments, UINT offset)
{
    Lock guard(mCore->lock);
    Resource* buffer = Arguments(arguments, offset, 20);
    if (buffer && PrepareDraw(true))
        vk.CmdDrawIndexedIndirect(mPassCommands, buffer->buffer, buffer->CurrentOffset() + offset, 1, 20);
}

void Context::Dispatch(UINT x, UINT y, UINT z)
{
    const VkPhysicalDeviceLimits& limits = mCore->properties.limits;
    if (x == 0 || y == 0 || z == 0 || x > limits.maxComputeWorkGroupCount[0] ||
        y > limits.maxComputeWorkGroupCount[1] || z > limits.maxComputeWorkGroupCount[2])
        return;
    Lock guard(mCore->lock);
    VkCommandBuffer commands = PrepareDispatch();
    if (commands != VK_NULL_HANDLE)
        vk.CmdDispatch(commands, x, y, z);
}

void Context::DispatchIndirect(ID3D11Buffer* arguments, UINT offset)
{
    Lock guard(mCore->lock);
    Resource* buffer = Arguments(arguments, offset, 12);
    if (!buffer)
        return;
    VkCommandBuffer commands = PrepareDispatch();
    if (commands != VK_NULL_HANDLE)
        vk.CmdDispatchIndirect(commands, buffer->buffer, buffer->CurrentOffset() + offset);
}

VkCommandBuffer Context::PrepareDispatch()
{
    Core& core = *mCore;
    ShaderProgram* program = Implementation<ShaderProgram>(mSlots[kShaderBase + 5]);
    if (core.lost || !program || program->module == VK_NULL_HANDLE)
        return VK_NULL_HANDLE;
    const VkPipeline pipeline = mPipelines.Compute(program);
    const VkPipelineLayout layout = mPipelines.ComputeLayout(program);
    if (pipeline == VK_NULL_HANDLE || layout == VK_NULL_HANDLE)
        return VK_NULL_HANDLE;
    // Ends any render pass; each dispatch sees what was recorded before it.
    VkCommandBuffer commands = core.Commands();
    if (commands == VK_NULL_HANDLE)
        return VK_NULL_HANDLE;
    vk.CmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline);
    mSets[5].bound = false;
    if (!program->types.empty() && !BindStage(5, *program, VK_PIPELINE_BIND_POINT_COMPUTE, layout, 0, commands))
        return VK_NULL_HANDLE;
    // What the dispatch writes is written by the work being recorded.
    const uint64_t serial = core.RecordingSerial();
    for (UINT i = 0; i < D3D11_PS_CS_UAV_REGISTER_COUNT; ++i)
        if (UnorderedAccessView* view = Implementation<UnorderedAccessView>(mSlots[kComputeUavBase + i]))
            view->viewed->lastWrite = view->viewed->lastUse = serial;
    return commands;
}

template <class View>
void Context::ClearUav(View* view, const VkClearColorValue& value, uint32_t fillWord)
{
    Resource* resource = view ? view->viewed : nullptr;
    if (!resource)
        return;
    ZeroIfPending(resource);
    Core& core = *mCore;
    Lock guard(core.lock);
    VkCommandBuffer commands = core.Commands();
    if (commands == VK_NULL_HANDLE)
        return;
    if (view->bufferView != VK_NULL_HANDLE)
    {
        // Buffers are cleared a 32-bit word at a time: views of 32-bit elements take the value whole.
        vk.CmdFillBuffer(commands, resource->buffer, resource->CurrentOffset() + view->bufferOffset,
                         view->bufferRange / 4 * 4, fillWord);
    }
    else if (view->imageView != VK_NULL_HANDLE)
        vk.CmdClearColorImage(commands, resource->image, VK_IMAGE_LAYOUT_GENERAL, &value, 1, &view->range);
    else
        return;
    resource->lastWrite = resource->lastUse = core.RecordingSerial();
}

void Context::ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView* view, const UINT values[4])
{
    if (!values)
        return;
    VkClearColorValue value{};
    std::copy(values, values + 4, value.uint32);
    ClearUav(Implementation<UnorderedAccessView>(view), value, values[0]);
}

void Context::ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView* view, const FLOAT values[4])
{
    if (!values)
        return;
    VkClearColorValue value{};
    std::copy(values, values + 4, value.float32);
    uint32_t word = 0;
    std::memcpy(&word, &values[0], sizeof(word));
    ClearUav(Implementation<UnorderedAccessView>(view), value, word);
}
} // namespace vkdev
