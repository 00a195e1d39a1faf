#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/d3d11/GFXResourceViewBinding.h"

#include "core/memory/PooledAllocation.h"
#include "d3d11/D3D11.h"
#include "render/d3d11/GFXPlatformBuffer.h"

#include <cstring>
#include <new>

namespace
{
using SetConstantBuffers = void (ID3D11DeviceContext::*)(UINT, UINT, ID3D11Buffer* const*);

// The device calls of each stage, in context stage order (vertex, pixel, geometry, compute).
constexpr SetConstantBuffers kSetConstantBuffers[eGFXContextStageCount] = {
    &ID3D11DeviceContext::VSSetConstantBuffers,
    &ID3D11DeviceContext::PSSetConstantBuffers,
    &ID3D11DeviceContext::GSSetConstantBuffers,
    &ID3D11DeviceContext::CSSetConstantBuffers,
};

// One parameter's register and uniform block size in each stage, in context stage order.
struct StageUse
{
    uint8_t mSlot[eGFXContextStageCount];
    uint16_t mSize[eGFXContextStageCount];
};

// A parameter's entry in the current program and in the current compute shader; the all-unused
// entry without one.
const GFXProgramParameterEntry& ProgramEntry(const GFXPlatformProgram* program, uint32_t type)
{
    return program != nullptr ? program->mParameters[type] : kUnusedProgramParameterEntry;
}

const GFXShaderParameterEntry& ComputeEntry(const GFXPlatformShader* shader, uint32_t type)
{
    return shader != nullptr ? shader->mParameters[type] : kUnusedShaderParameterEntry;
}

StageUse StageUseOf(const GFXProgramParameterEntry& program, const GFXShaderParameterEntry& compute)
{
    return StageUse{{program.mVertexSlot, program.mPixelSlot, program.mGeometrySlot, compute.mSlot},
                    {program.mVertexSize, program.mPixelSize, program.mGeometrySize, compute.mSize}};
}

constexpr uint32_t RoundUpToStep(uint32_t value, uint32_t step)
{
    return (value + step - 1) / step * step;
}

// The size bucket of a uniform block: buffers of (bucket + 1) x 256 bytes, whole 64-word steps.
constexpr uint32_t UniformBucket(uint32_t words)
{
    return (RoundUpToStep(words, 64) * 4 - 1) / 256;
}
static_assert(UniformBucket(5) == 0 && UniformBucket(64) == 0 && UniformBucket(65) == 1);
static_assert(UniformBucket(16384) == kGFXUniformBufferBuckets - 1);
} // namespace

void GFXPlatformContext_DX11::SetProgram(const GFXPlatformProgram* program)
{
    if (mpCurrentComputeShader != nullptr)
    {
        UnbindResources();
        mpContext->CSSetShader(nullptr, nullptr, 0);
        mBoundShaders[eGFXContextStage_Compute] = nullptr;
        mpCurrentComputeShader = nullptr;
    }
    if (program == mpCurrentProgram)
        return;
    ID3D11VertexShader* vertex = program != nullptr ? program->mpVertexShader : nullptr;
    ID3D11PixelShader* pixel = program != nullptr ? program->mpPixelShader : nullptr;
    ID3D11GeometryShader* geometry = program != nullptr ? program->mpGeometryShader : nullptr;
    if (mBoundShaders[eGFXContextStage_Vertex] != vertex)
    {
        mpContext->VSSetShader(vertex, nullptr, 0);
        mBoundShaders[eGFXContextStage_Vertex] = vertex;
    }
    if (mBoundShaders[eGFXContextStage_Pixel] != pixel)
    {
        mpContext->PSSetShader(pixel, nullptr, 0);
        mBoundShaders[eGFXContextStage_Pixel] = pixel;
    }
    if (mBoundShaders[eGFXContextStage_Geometry] != geometry)
    {
        mpContext->GSSetShader(geometry, nullptr, 0);
        mBoundShaders[eGFXContextStage_Geometry] = geometry;
    }
    mpCurrentProgram = program;
}

void GFXPlatformContext_DX11::SetComputeProgram(const GFXPlatformShader* shader)
{
    // Only a compute shader's object can go to the compute stage, and only its registers serve as
    // the compute entries.
    if (shader != nullptr && shader->mStage != eGFXShaderStage_Compute)
        shader = nullptr;
    UnbindResources();
    if (mpCurrentProgram != nullptr)
    {
        mpContext->VSSetShader(nullptr, nullptr, 0);
        mpContext->PSSetShader(nullptr, nullptr, 0);
        mpContext->GSSetShader(nullptr, nullptr, 0);
        mBoundShaders[eGFXContextStage_Vertex] = nullptr;
        mBoundShaders[eGFXContextStage_Pixel] = nullptr;
        mBoundShaders[eGFXContextStage_Geometry] = nullptr;
        mpCurrentProgram = nullptr;
    }
    mpCurrentComputeShader = shader;
    if (shader != nullptr && shader->mpShader != mBoundShaders[eGFXContextStage_Compute])
    {
        mpContext->CSSetShader(static_cast<ID3D11ComputeShader*>(shader->mpShader), nullptr, 0);
        mBoundShaders[eGFXContextStage_Compute] = shader->mpShader;
    }
}

void GFXPlatformContext_DX11::SetUniformBufferRange(uint32_t type, const GFXPlatformBuffer* buffer,
                                                    uint32_t offsetInWords, uint32_t constantCount)
{
    if (type >= kGFXParameterTypeCount)
        return;
    ID3D11Buffer* deviceBuffer = buffer != nullptr ? buffer->mpBuffer : nullptr;
    const uint32_t copyConstants = buffer != nullptr ? buffer->mBytesPerCopy / 16 * buffer->mCopyIndex : 0;
    const UINT first = copyConstants + offsetInWords / 4;
    // Each stage binds the range's constants up to its own block's size, in whole 16-constant steps.
    const auto countFor = [constantCount](uint32_t blockWords) -> UINT {
        const uint32_t blockConstants = (blockWords + 3) / 4;
        return RoundUpToStep(blockConstants < constantCount ? blockConstants : constantCount, 16);
    };
    // Stage by stage in context stage order (vertex, pixel, geometry, compute), straight to each
    // stage's call: this runs for nearly every draw.
    if (mpCurrentProgram != nullptr)
    {
        // A copy: the device calls could change any memory for all the compiler knows, and would
        // have the entry read again after each.
        const GFXProgramParameterEntry entry = mpCurrentProgram->mParameters[type];
        if (entry.mVertexSlot != kGFXUnusedSlot)
        {
            const UINT count = countFor(entry.mVertexSize);
            mpContext->VSSetConstantBuffers1(entry.mVertexSlot, 1, &deviceBuffer, &first, &count);
        }
        if (entry.mPixelSlot != kGFXUnusedSlot)
        {
            const UINT count = countFor(entry.mPixelSize);
            mpContext->PSSetConstantBuffers1(entry.mPixelSlot, 1, &deviceBuffer, &first, &count);
        }
        if (entry.mGeometrySlot != kGFXUnusedSlot)
        {
            const UINT count = countFor(entry.mGeometrySize);
            mpContext->GSSetConstantBuffers1(entry.mGeometrySlot, 1, &deviceBuffer, &first, &count);
        }
    }
    if (mpCurrentComputeShader != nullptr)
    {
        const GFXShaderParameterEntry& entry = mpCurrentComputeShader->mParameters[type];
        if (entry.mSlot != kGFXUnusedSlot)
        {
            const UINT count = countFor(entry.mSize);
            mpContext->CSSetConstantBuffers1(entry.mSlot, 1, &deviceBuffer, &first, &count);
        }
    }
}

void GFXPlatformContext_DX11::SetUniformData(uint32_t type, const void* data, uint32_t constantCount)
{
    if (type >= kGFXParameterTypeCount)
        return;
    const StageUse use = StageUseOf(ProgramEntry(mpCurrentProgram, type), ComputeEntry(mpCurrentComputeShader, type));

    uint32_t words = 0;
    bool used = false;
    for (uint32_t stage = 0; stage < eGFXContextStageCount; ++stage)
        if (use.mSlot[stage] != kGFXUnusedSlot)
        {
            used = true;
            words = use.mSize[stage] > words ? use.mSize[stage] : words;
        }
    // A parameter no stage reads as a uniform block (no slot, or no block size) has nothing to upload.
    if (!used || words == 0)
        return;
    const uint32_t bucket = UniformBucket(words);
    if (bucket >= kGFXUniformBufferBuckets)
        return;

    GFXUniformBufferNode* node = mUniformBufferLists[bucket].PopFront();
    if (node == nullptr)
    {
        void* block = PooledAllocate(sizeof(GFXUniformBufferNode), "UniformBuffer");
        if (block == nullptr)
            return;
        node = new (block) GFXUniformBufferNode;
        node->mBucket = bucket;
        const D3D11_BUFFER_DESC desc{
            (bucket + 1) * 256, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
        if (FAILED(mpDevice->CreateBuffer(&desc, nullptr, &node->mpBuffer)) || node->mpBuffer == nullptr)
        {
            if (node->mpBuffer != nullptr)
                node->mpBuffer->Release();
            node->~GFXUniformBufferNode();
            PooledFree(block, sizeof(GFXUniformBufferNode));
            return;
        }
    }
    UseUniformBuffer(bucket, node);

    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (FAILED(mpContext->Map(node->mpBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)) || mapped.pData == nullptr)
        return; // a buffer whose contents could not be written is not bound
    const uint64_t wanted = uint64_t(constantCount) * 16;
    const size_t bytes = static_cast<size_t>(wanted < uint64_t(words) * 4 ? wanted : uint64_t(words) * 4);
    if (data != nullptr && bytes != 0)
        std::memcpy(mapped.pData, data, bytes);
    mpContext->Unmap(node->mpBuffer, 0);

    for (uint32_t stage = 0; stage < eGFXContextStageCount; ++stage)
        if (use.mSlot[stage] != kGFXUnusedSlot)
            (mpContext->*kSetConstantBuffers[stage])(use.mSlot[stage], 1, &node->mpBuffer);
}

void GFXPlatformContext_DX11::SetBufferResource(uint32_t type, const GFXPlatformBuffer* buffer)
{
    if (type >= kGFXParameterTypeCount)
        return;
    const GFXProgramParameterEntry& program = ProgramEntry(mpCurrentProgram, type);
    const GFXShaderParameterEntry& compute = ComputeEntry(mpCurrentComputeShader, type);
    ID3D11ShaderResourceView* view = nullptr;
    ID3D11UnorderedAccessView* unorderedView = nullptr;
    if (buffer != nullptr && buffer->mCopyIndex < kGFXPlatformBufferMaxCopies)
    {
        view = buffer->mpShaderResourceView[buffer->mCopyIndex];
        unorderedView = buffer->mpUnorderedAccessView[buffer->mCopyIndex];
    }
    gfx_view_binding::BindParameterViews(*this, program, compute, view, unorderedView);
}
