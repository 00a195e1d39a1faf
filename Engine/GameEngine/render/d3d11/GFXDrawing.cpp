#include "render/d3d11/GFXPlatformContext_DX11.h"

#include "d3d11/D3D11.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformInputLayout.h"

namespace
{
// Per primitive kind: the topology (none: nothing is drawn) and the elements n primitives take.
struct DrawTopology
{
    D3D11_PRIMITIVE_TOPOLOGY mTopology;
    uint32_t mPerPrimitive;
    uint32_t mExtra;
};

constexpr DrawTopology kDrawTopologies[] = {
    {D3D_PRIMITIVE_TOPOLOGY_UNDEFINED, 0, 0},        // none
    {D3D_PRIMITIVE_TOPOLOGY_POINTLIST, 1, 0},        // point list
    {D3D_PRIMITIVE_TOPOLOGY_LINELIST, 2, 0},         // line list
    {D3D_PRIMITIVE_TOPOLOGY_LINESTRIP, 1, 1},        // line strip
    {D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST, 3, 0},     // triangle list
    {D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 1, 2},    // triangle strip
    {D3D_PRIMITIVE_TOPOLOGY_UNDEFINED, 1, 2},        // triangle fan: not drawn on this device
    {D3D_PRIMITIVE_TOPOLOGY_UNDEFINED, 4, 0},        // quad list: not drawn on this device
    {D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ, 6, 0}, // triangle list with adjacency
};
constexpr uint32_t kDrawKindCount = sizeof(kDrawTopologies) / sizeof(kDrawTopologies[0]);

ID3D11Buffer* const kNoBuffers[kGFXMaxVertexStreams] = {};
const UINT kNoStrides[kGFXMaxVertexStreams] = {};

// The byte offset of a buffer's current copy (0 for a buffer kept with one copy).
uint32_t CopyOffset(const GFXPlatformBuffer* buffer)
{
    return buffer != nullptr ? buffer->mCopyIndex * buffer->mBytesPerCopy : 0;
}

ID3D11Buffer* DeviceBufferOf(const GFXPlatformBuffer* buffer)
{
    return buffer != nullptr ? buffer->mpBuffer : nullptr;
}
} // namespace

void GFXPlatformContext_DX11::Draw(const GFXDrawDesc& draw)
{
    SetRenderState(draw.mRenderState, draw.mScissor);

    const GFXPlatformInputLayout* binding = draw.mpVertexBinding;
    const GFXPlatformInputLayout* previous = mpCurrentVertexBinding;
    if (binding != previous && binding != nullptr)
    {
        const uint32_t streams =
            binding->mStreamCount < kGFXMaxVertexStreams ? binding->mStreamCount : kGFXMaxVertexStreams;
        if (previous != nullptr && previous->mStreamCount > streams)
            mpContext->IASetVertexBuffers(streams, previous->mStreamCount - streams, kNoBuffers, kNoStrides,
                                          kNoStrides);
        mpContext->IASetInputLayout(binding->mpLayout);
        ID3D11Buffer* buffers[kGFXMaxVertexStreams];
        UINT strides[kGFXMaxVertexStreams];
        UINT offsets[kGFXMaxVertexStreams];
        for (uint32_t stream = 0; stream < streams; ++stream)
        {
            const GFXInputLayoutStream& source = binding->mStreams[stream];
            buffers[stream] = source.mpBuffer;
            strides[stream] = source.mStride;
            offsets[stream] = source.mOffset + CopyOffset(source.mpPlatformBuffer);
        }
        mpContext->IASetVertexBuffers(0, streams, buffers, strides, offsets);
        if (binding->mpIndexBuffer != nullptr)
            mpContext->IASetIndexBuffer(binding->mpIndexBuffer, static_cast<DXGI_FORMAT>(binding->mIndexFormat),
                                        CopyOffset(binding->mpIndexPlatformBuffer));
        else if (previous != nullptr && previous->mpIndexBuffer != nullptr)
            mpContext->IASetIndexBuffer(nullptr, DXGI_FORMAT_R16_UINT, 0);
        mpCurrentVertexBinding = binding;
    }

    if (draw.mPrimitiveKind >= kDrawKindCount)
        return;
    const DrawTopology& topology = kDrawTopologies[draw.mPrimitiveKind];
    if (topology.mTopology == D3D_PRIMITIVE_TOPOLOGY_UNDEFINED)
        return;
    mpContext->IASetPrimitiveTopology(topology.mTopology);
    const uint32_t elements = topology.mPerPrimitive * draw.mPrimitiveCount + topology.mExtra;
    const bool indexed = binding != nullptr && binding->mpIndexBuffer != nullptr;

    if (draw.mpIndirectArguments != nullptr)
    {
        ID3D11Buffer* arguments = DeviceBufferOf(draw.mpIndirectArguments);
        if (indexed)
            mpContext->DrawIndexedInstancedIndirect(arguments, draw.mIndirectOffset);
        else
            mpContext->DrawInstancedIndirect(arguments, draw.mIndirectOffset);
        return;
    }
    if (indexed)
    {
        if (draw.mInstanceCount < 2)
            mpContext->DrawIndexed(elements, draw.mStartIndex, 0);
        else
            mpContext->DrawIndexedInstanced(elements, draw.mInstanceCount, draw.mStartIndex, 0, 0);
    }
    else if (draw.mInstanceCount < 2)
        mpContext->Draw(elements, draw.mStartIndex);
    else
        mpContext->DrawInstanced(elements, draw.mInstanceCount, draw.mStartIndex, 0);
}

void GFXPlatformContext_DX11::Dispatch(const GFXDispatchDesc& dispatch)
{
    if (dispatch.mpIndirectArguments != nullptr)
        mpContext->DispatchIndirect(DeviceBufferOf(dispatch.mpIndirectArguments), dispatch.mIndirectOffset);
    else
        mpContext->Dispatch(dispatch.mGroupsX, dispatch.mGroupsY, dispatch.mGroupsZ);
}
