#include "render/d3d11/GFXPlatformInputLayouts.h"

#include "core/diag/Diagnostics.h"
#include "d3d11/D3D11.h"
#include "render/GFXPlatform.h"
#include "render/GFXVertexFormats.h"
#include "render/GPUMemoryStats.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformInputLayout.h"
#include "render/d3d11/GFXPlatformShader.h"

#include <new>

namespace
{
// The bit of the vertex input mask an attribute reads: (semantic index x 8) | semantic kind.
uint64_t InputMaskBit(const GFXPlatformAttributeParams& attribute)
{
    return uint64_t(1) << (((attribute.mAttributeIndex * 8u) & 63u) | (uint32_t(attribute.mAttribute) & 7u));
}

ID3D11Buffer* StreamBufferOf(const GFXPlatformBuffer* buffer)
{
    return buffer != nullptr ? buffer->mpBuffer : nullptr;
}

// A buffer written in turn into several copies is kept, so that each draw binds its current copy.
GFXPlatformBuffer* KeptBuffer(GFXPlatformBuffer* buffer)
{
    return buffer != nullptr && buffer->mCopyCount > 1 ? buffer : nullptr;
}
} // namespace

GFXPlatformInputLayout* CreatePlatformInputLayout(const GFXInputLayoutDesc& desc)
{
    const GFXPlatformShader* shader = desc.mpVertexShader;
    if (shader == nullptr)
        return nullptr;

    D3D11_INPUT_ELEMENT_DESC elements[kGFXMaxVertexAttributes];
    uint32_t elementCount = 0;
    uint32_t usedStreams[kGFXMaxVertexBuffers];
    uint32_t streamCount = 0;
    const uint32_t attributes =
        desc.mAttributeCount < kGFXMaxVertexAttributes ? desc.mAttributeCount : kGFXMaxVertexAttributes;
    for (uint32_t i = 0; i < attributes; ++i)
    {
        const GFXPlatformAttributeParams& attribute = desc.mAttributes[i];
        if ((shader->mVertexInputMask & InputMaskBit(attribute)) == 0)
            continue;
        const VertexSemanticInfo* semantic = GetVertexSemanticInfo(attribute.mAttribute);
        if (semantic == nullptr)
            continue; // an attribute kind without a semantic cannot be named to the device
        if (attribute.mBufferIndex >= kGFXMaxVertexBuffers)
        {
            EngineLog(LogLevel::Report, "Render", "A vertex attribute names stream %u, past the %u streams\n",
                      attribute.mBufferIndex, kGFXMaxVertexBuffers);
            return nullptr;
        }
        uint32_t slot = 0;
        while (slot < streamCount && usedStreams[slot] != attribute.mBufferIndex)
            ++slot;
        if (slot == streamCount)
            usedStreams[streamCount++] = attribute.mBufferIndex;
        D3D11_INPUT_ELEMENT_DESC& element = elements[elementCount++];
        element.SemanticName = semantic->mSemantic;
        element.SemanticIndex = attribute.mAttributeIndex;
        element.Format = static_cast<DXGI_FORMAT>(GetVertexFormatDXGIFormat(attribute.mFormat));
        element.InputSlot = slot;
        element.AlignedByteOffset = attribute.mBufferOffset;
        element.InputSlotClass = D3D11_INPUT_PER_VERTEX_DATA;
        element.InstanceDataStepRate = 0;
    }

    ID3D11InputLayout* layout = nullptr;
    if (elementCount != 0)
    {
        ID3D11Device1* device = RenderDevice::GetDevice();
        if (device == nullptr || FAILED(device->CreateInputLayout(elements, elementCount, shader->mpBytecode,
                                                                  shader->mBytecodeSize, &layout)))
        {
            if (layout != nullptr)
                layout->Release();
            EngineLog(LogLevel::Report, "Render", "The device refused a vertex input layout\n");
            return nullptr;
        }
    }

    GFXPlatformInputLayout* record = new (std::nothrow) GFXPlatformInputLayout;
    if (record == nullptr)
    {
        if (layout != nullptr)
            layout->Release();
        return nullptr;
    }
    record->mpLayout = layout;
    record->mStreamCount = streamCount;
    for (uint32_t slot = 0; slot < streamCount; ++slot)
    {
        const uint32_t stream = usedStreams[slot];
        GFXInputLayoutStream& out = record->mStreams[slot];
        out.mpBuffer = StreamBufferOf(desc.mpStreams[stream]);
        out.mpPlatformBuffer = KeptBuffer(desc.mpStreams[stream]);
        out.mStride = desc.mStrides[stream];
        out.mOffset = 0;
    }
    record->mpIndexBuffer = StreamBufferOf(desc.mpIndexBuffer);
    record->mpIndexPlatformBuffer = KeptBuffer(desc.mpIndexBuffer);
    record->mIndexFormat = GetVertexFormatDXGIFormat(static_cast<int32_t>(desc.mIndexFormat));
    return record;
}

void DeletePlatformInputLayout(GFXPlatformInputLayout* layout)
{
    if (layout == nullptr)
        return;
    if (layout->mpLayout != nullptr)
        layout->mpLayout->Release();
    layout->mpLayout = nullptr;
    GPUMemoryStats::RemoveRecord(GetGPUMemoryStats(), layout->mObject.mMemory);
    delete layout;
}
