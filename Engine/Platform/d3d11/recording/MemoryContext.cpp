#include "d3d11/recording/MemoryContext.h"

#include "d3d11/recording/FormatTable.h"
#include "d3d11/recording/MapRules.h"
#include "d3d11/recording/MemoryDevice.h"
#include "d3d11/recording/MemoryObjects.h"
#include "d3d11/recording/RecordingState.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace d3d11rec
{
namespace
{
// What a DISCARD map hands out before the caller writes: never the old contents.
constexpr uint8_t kDiscardPoison = 0xdb;

// A resource's blocks: pixels a side, and bytes each (a buffer's block is one byte), from one look
// at its format.
struct BlockShape
{
    uint32_t size = 1;
    uint32_t bytes = 1;
};

BlockShape BlockShapeOf(const MemoryResource& resource)
{
    const d3d11formats::FormatInfo* info = d3d11formats::FindFormat(resource.format);
    BlockShape shape;
    if (info)
    {
        shape.size = info->blockSize;
        if (resource.dimension != D3D11_RESOURCE_DIMENSION_BUFFER)
            shape.bytes = info->bytesPerBlock;
    }
    return shape;
}

Subresource* FindSubresource(ID3D11Resource* resource, UINT index, MemoryResource** owner = nullptr)
{
    MemoryResource* memory = AsMemoryResource(resource);
    if (!memory || index >= memory->subresources.size())
        return nullptr;
    if (owner)
        *owner = memory;
    return &memory->subresources[index];
}

// Sanitizer builds move a mapped subresource's bytes at Unmap, so that the pointer the map gave
// points at freed memory and any use of it after Unmap is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCatchUseAfterUnmap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCatchUseAfterUnmap = true;
#else
constexpr bool kCatchUseAfterUnmap = false;
#endif
#else
constexpr bool kCatchUseAfterUnmap = false;
#endif

// A forward copy of a few pages or more whose destination lies 1 to 31 bytes past its source in
// page offset runs many times slower on some processors (the string copy's loads each wait on a
// store just made at the same page offset). Such a copy goes backwards instead, 64 bytes a step,
// each step loading all its bytes before storing them, so that no load meets an earlier store's
// offset; it costs about what the forward copy costs at any other offset.
constexpr size_t kPageBytes = 4096;
constexpr size_t kSlowOffsetLast = 31;

void CopyBytes(uint8_t* to, const uint8_t* from, size_t size)
{
    const uintptr_t toAddress = reinterpret_cast<uintptr_t>(to);
    const uintptr_t fromAddress = reinterpret_cast<uintptr_t>(from);
    const size_t offset = (toAddress - fromAddress) % kPageBytes;
    const bool apart = toAddress >= fromAddress + size || fromAddress >= toAddress + size;
#if defined(__SSE2__)
    if (size >= kPageBytes && offset != 0 && offset <= kSlowOffsetLast && apart)
    {
        size_t at = size;
        while (at >= 64)
        {
            at -= 64;
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + 48));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at + 16), b);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at + 32), c);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at + 48), d);
        }
        std::memcpy(to, from, at);
        return;
    }
#else
    static_cast<void>(offset);
    static_cast<void>(apart);
#endif
    std::memmove(to, from, size);
}

// Copies `slices` slices of `rows` rows of `rowBytes` each between two layouts given by their row
// and slice pitches: one copy when both keep the rows back to back, one a slice when only the rows
// are, else one a row.
void CopyRows(uint8_t* to, size_t toRowPitch, size_t toSlicePitch, const uint8_t* from, size_t fromRowPitch,
              size_t fromSlicePitch, size_t rowBytes, uint32_t rows, uint32_t slices)
{
    if (rows == 1 || (toRowPitch == rowBytes && fromRowPitch == rowBytes))
    {
        const size_t sliceBytes = rowBytes * rows;
        if (slices == 1 || (toSlicePitch == sliceBytes && fromSlicePitch == sliceBytes))
        {
            CopyBytes(to, from, sliceBytes * slices);
            return;
        }
        for (uint32_t slice = 0; slice < slices; ++slice)
            CopyBytes(to + slice * toSlicePitch, from + slice * fromSlicePitch, sliceBytes);
        return;
    }
    for (uint32_t slice = 0; slice < slices; ++slice)
        for (uint32_t row = 0; row < rows; ++row)
            CopyBytes(to + slice * toSlicePitch + row * toRowPitch, from + slice * fromSlicePitch + row * fromRowPitch,
                      rowBytes);
}

// Copies a region of block rows between two tight subresources: `blockBox` in blocks (or bytes for
// buffers) of the source, to block position (x, y, z) of the destination. Rows that would fall
// outside either subresource are not copied.
void CopyRegion(Subresource& destination, uint32_t x, uint32_t y, uint32_t z, Subresource& source,
                const D3D11_BOX& blockBox, uint32_t bytesPerBlock)
{
    const size_t rowBytes = static_cast<size_t>(blockBox.right - blockBox.left) * bytesPerBlock;
    const uint32_t rows = blockBox.bottom - blockBox.top;
    const uint32_t slices = blockBox.back - blockBox.front;
    const size_t fromSlicePitch = static_cast<size_t>(source.rows) * source.rowBytes;
    const size_t toSlicePitch = static_cast<size_t>(destination.rows) * destination.rowBytes;
    const size_t from = blockBox.front * fromSlicePitch + static_cast<size_t>(blockBox.top) * source.rowBytes +
                        static_cast<size_t>(blockBox.left) * bytesPerBlock;
    const size_t to =
        z * toSlicePitch + static_cast<size_t>(y) * destination.rowBytes + static_cast<size_t>(x) * bytesPerBlock;
    const size_t fromEnd = from + (slices - 1) * fromSlicePitch + (rows - 1) * size_t{source.rowBytes} + rowBytes;
    const size_t toEnd = to + (slices - 1) * toSlicePitch + (rows - 1) * size_t{destination.rowBytes} + rowBytes;
    const uint8_t* fromBytes = source.bytes.Data();
    if (fromEnd <= source.bytes.Size() && toEnd <= destination.bytes.Size())
    {
        // A copy over every byte of the destination needs none of what it held.
        const bool whole =
            to == 0 && rowBytes == destination.rowBytes && rows == destination.rows && slices == destination.depth;
        uint8_t* toBytes = whole ? destination.bytes.DataToOverwrite() : destination.bytes.Data();
        CopyRows(toBytes + to, destination.rowBytes, toSlicePitch, fromBytes + from, source.rowBytes, fromSlicePitch,
                 rowBytes, rows, slices);
        return;
    }
    uint8_t* toBytes = destination.bytes.Data();
    for (uint32_t slice = 0; slice < slices; ++slice)
        for (uint32_t row = 0; row < rows; ++row)
        {
            size_t rowFrom = from + slice * fromSlicePitch + static_cast<size_t>(row) * source.rowBytes;
            size_t rowTo = to + slice * toSlicePitch + static_cast<size_t>(row) * destination.rowBytes;
            if (rowFrom + rowBytes > source.bytes.Size() || rowTo + rowBytes > destination.bytes.Size())
                return;
            std::memmove(toBytes + rowTo, fromBytes + rowFrom, rowBytes);
        }
}

// A box in pixels (bytes for buffers) as a box in blocks of the subresource, clamped to it.
D3D11_BOX BlockBox(const Subresource& sub, const D3D11_BOX* box, uint32_t blockSize, uint32_t bytesPerBlock)
{
    uint32_t widthInBlocks = bytesPerBlock ? sub.rowBytes / bytesPerBlock : 0;
    if (!box)
        return D3D11_BOX{0, 0, 0, widthInBlocks, sub.rows, sub.depth};
    D3D11_BOX blocks{box->left / blockSize,
                     box->top / blockSize,
                     box->front,
                     (box->right + blockSize - 1) / blockSize,
                     (box->bottom + blockSize - 1) / blockSize,
                     box->back};
    blocks.right = std::min(blocks.right, widthInBlocks);
    blocks.bottom = std::min(blocks.bottom, sub.rows);
    blocks.back = std::min(blocks.back, sub.depth);
    return blocks;
}
} // namespace

MemoryContext::~MemoryContext()
{
    ClearState();
}

HRESULT MemoryContext::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ID3D11DeviceChild || riid == IID_ID3D11DeviceContext ||
        riid == IID_ID3D11DeviceContext1)
    {
        AddRef();
        *object = static_cast<ID3D11DeviceContext1*>(this);
        return S_OK;
    }
    // As the device's objects answer: the implementation itself, with no reference taken.
    if (riid == kMemoryObjectId)
    {
        *object = this;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG MemoryContext::AddRef()
{
    return mDevice.AddRef();
}

ULONG MemoryContext::Release()
{
    return mDevice.Release();
}

void MemoryContext::Bind(UINT slot, IUnknown* object)
{
    IUnknown*& held = mSlots[slot];
    if (held == object)
        return;
    if (object)
        object->AddRef();
    IUnknown* old = held;
    held = object;
    if (old)
        old->Release();
}

template <class T>
void MemoryContext::BindRange(UINT base, UINT limit, UINT start, UINT count, T* const* objects)
{
    if (start > limit || count > limit - start)
        return;
    for (UINT i = 0; i < count; ++i)
        Bind(base + start + i, objects ? objects[i] : nullptr);
}

#define D3D11REC_STAGE_BODIES(Stage, ShaderInterface, index)                                                           \
    void MemoryContext::Stage##SetShader(ShaderInterface* shader, ID3D11ClassInstance* const*, UINT)                   \
    {                                                                                                                  \
        Bind(kShaderBase + index, shader);                                                                             \
    }                                                                                                                  \
    void MemoryContext::Stage##SetConstantBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers)                \
    {                                                                                                                  \
        BindRange(kConstantBase + index * D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT,                           \
                  D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT, start, count, buffers);                           \
    }                                                                                                                  \
    void MemoryContext::Stage##SetShaderResources(UINT start, UINT count, ID3D11ShaderResourceView* const* views)      \
    {                                                                                                                  \
        BindRange(kResourceBase + index * D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT,                                \
                  D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT, start, count, views);                                  \
    }                                                                                                                  \
    void MemoryContext::Stage##SetSamplers(UINT start, UINT count, ID3D11SamplerState* const* samplers)                \
    {                                                                                                                  \
        BindRange(kSamplerBase + index * D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT, \
                  start, count, samplers);                                                                             \
    }
D3D11REC_STAGE_BODIES(VS, ID3D11VertexShader, 0)
D3D11REC_STAGE_BODIES(HS, ID3D11HullShader, 1)
D3D11REC_STAGE_BODIES(DS, ID3D11DomainShader, 2)
D3D11REC_STAGE_BODIES(GS, ID3D11GeometryShader, 3)
D3D11REC_STAGE_BODIES(PS, ID3D11PixelShader, 4)
D3D11REC_STAGE_BODIES(CS, ID3D11ComputeShader, 5)
#undef D3D11REC_STAGE_BODIES

void MemoryContext::CSSetUnorderedAccessViews(UINT start, UINT count, ID3D11UnorderedAccessView* const* views,
                                              const UINT*)
{
    BindRange(kComputeUavBase, D3D11_PS_CS_UAV_REGISTER_COUNT, start, count, views);
}

void MemoryContext::IASetInputLayout(ID3D11InputLayout* layout)
{
    Bind(kLayoutSlot, layout);
}

void MemoryContext::IASetVertexBuffers(UINT start, UINT count, ID3D11Buffer* const* buffers, const UINT*, const UINT*)
{
    BindRange(kVertexBufferBase, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT, start, count, buffers);
}

void MemoryContext::IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT, UINT)
{
    Bind(kIndexSlot, buffer);
}

void MemoryContext::RSSetState(ID3D11RasterizerState* state)
{
    Bind(kRasterSlot, state);
}

void MemoryContext::OMSetBlendState(ID3D11BlendState* state, const FLOAT*, UINT)
{
    Bind(kBlendSlot, state);
}

void MemoryContext::OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT)
{
    Bind(kDepthStateSlot, state);
}

void MemoryContext::OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views,
                                       ID3D11DepthStencilView* depthStencil)
{
    if (count > D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT)
        return;
    for (UINT i = 0; i < D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i)
        Bind(kTargetBase + i, i < count && views ? views[i] : nullptr);
    Bind(kDepthSlot, depthStencil);
}

void MemoryContext::OMSetRenderTargetsAndUnorderedAccessViews(UINT targetCount, ID3D11RenderTargetView* const* targets,
                                                              ID3D11DepthStencilView* depthStencil, UINT uavStart,
                                                              UINT uavCount, ID3D11UnorderedAccessView* const* uavs,
                                                              const UINT*)
{
    if (targetCount != D3D11_KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL)
        OMSetRenderTargets(targetCount, targets, depthStencil);
    if (uavCount != D3D11_KEEP_UNORDERED_ACCESS_VIEWS)
        BindRange(kPixelUavBase, D3D11_PS_CS_UAV_REGISTER_COUNT, uavStart, uavCount, uavs);
}

void MemoryContext::SubmitWork()
{
    d3d11rec::SubmitWork(GetState());
}

HRESULT MemoryContext::Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                           D3D11_MAPPED_SUBRESOURCE* mapped)
{
    MemoryResource* owner = AsMemoryResource(resource);
    if (!owner)
        return E_INVALIDARG;
    return MapKnown(*owner, subresource, mapType, mapFlags, mapped);
}

HRESULT MemoryContext::MapKnown(MemoryResource& resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                                D3D11_MAPPED_SUBRESOURCE* mapped)
{
    if (!mapped || MapRefusal(resource.usage, resource.cpuAccess, mapType) ||
        (mapFlags & ~D3D11_MAP_FLAG_DO_NOT_WAIT) != 0)
        return E_INVALIDARG;
    return MapProven(resource, subresource, mapType, mapFlags, *mapped);
}

HRESULT MemoryContext::MapProven(MemoryResource& resource, UINT subresource, D3D11_MAP mapType, UINT mapFlags,
                                 D3D11_MAPPED_SUBRESOURCE& mappedOut)
{
    MemoryResource* owner = &resource;
    if (subresource >= owner->subresources.size())
        return E_INVALIDARG;
    Subresource* sub = &owner->subresources[subresource];
    if (sub->mapped)
        return E_INVALIDARG;
    // The common map, of a resource that is not staging and whose map pitches are the tight ones:
    // the caller works on the bytes themselves, and a discard shows the poison rather than what
    // they held. Everything is recorded before the fill, so that nothing is kept across it.
    if (owner->usage != D3D11_USAGE_STAGING && !owner->paddedMapPitch)
    {
        const bool discard = mapType == D3D11_MAP_WRITE_DISCARD;
        uint8_t* bytes = discard ? sub->bytes.DataToOverwrite() : sub->bytes.Data();
        const size_t size = sub->bytes.Size();
        sub->mapRowPitch = sub->rowBytes;
        sub->mapDepthPitch = sub->rowBytes;
        sub->mapped = true;
        sub->mapType = mapType;
        mappedOut.pData = bytes;
        mappedOut.RowPitch = sub->rowBytes;
        mappedOut.DepthPitch = sub->rowBytes;
        if (discard && size != 0)
            std::memset(bytes, kDiscardPoison, size);
        return S_OK;
    }
    return MapWaitingOrPadded(*sub, resource, mapType, mapFlags, mappedOut);
}

HRESULT MemoryContext::MapWaitingOrPadded(Subresource& subresourceRecord, MemoryResource& resource, D3D11_MAP mapType,
                                          UINT mapFlags, D3D11_MAPPED_SUBRESOURCE& mappedOut)
{
    MemoryResource* owner = &resource;
    Subresource* sub = &subresourceRecord;
    D3D11_MAPPED_SUBRESOURCE* mapped = &mappedOut;
    if (owner->usage == D3D11_USAGE_STAGING)
    {
        State& state = GetState();
        std::lock_guard<std::mutex> guard(state.lock);
        if (sub->lastWrite > state.completed)
        {
            if (mapFlags & D3D11_MAP_FLAG_DO_NOT_WAIT)
                return DXGI_ERROR_WAS_STILL_DRAWING;
            // Waiting: the GPU finishes the work up to the copy.
            CompleteWorkLocked(state, sub->lastWrite);
        }
    }
    sub->mapRowPitch = owner->paddedMapPitch ? (sub->rowBytes + 255u) / 256u * 256u : sub->rowBytes;
    sub->mapDepthPitch = owner->paddedMapPitch ? sub->mapRowPitch * sub->rows : sub->rowBytes;
    const size_t slicePitch = static_cast<size_t>(sub->rowBytes) * sub->rows;
    const bool discard = mapType == D3D11_MAP_WRITE_DISCARD;
    if (sub->mapRowPitch == sub->rowBytes)
    {
        // The rows lie at the map's pitches already: the caller works on the bytes themselves, and a
        // discard shows the poison rather than what they held.
        uint8_t* bytes = discard ? sub->bytes.DataToOverwrite() : sub->bytes.Data();
        if (discard && sub->bytes.Size() != 0)
            std::memset(bytes, kDiscardPoison, sub->bytes.Size());
        mapped->pData = bytes;
    }
    else
    {
        sub->mapArea.assign(static_cast<size_t>(sub->mapDepthPitch) * sub->depth, kDiscardPoison);
        if (!discard)
            CopyRows(sub->mapArea.data(), sub->mapRowPitch, sub->mapDepthPitch, sub->bytes.Data(), sub->rowBytes,
                     slicePitch, sub->rowBytes, sub->rows, sub->depth);
        mapped->pData = sub->mapArea.data();
    }
    sub->mapped = true;
    sub->mapType = mapType;
    mapped->RowPitch = sub->mapRowPitch;
    mapped->DepthPitch = sub->mapDepthPitch;
    return S_OK;
}

void MemoryContext::Unmap(ID3D11Resource* resource, UINT subresource)
{
    if (MemoryResource* owner = AsMemoryResource(resource))
        UnmapKnown(*owner, subresource);
}

void MemoryContext::UnmapKnown(MemoryResource& resource, UINT subresource)
{
    if (subresource >= resource.subresources.size())
        return;
    Subresource* sub = &resource.subresources[subresource];
    if (!sub->mapped)
        return;
    sub->mapped = false;
    // The map handed out the bytes themselves exactly when its pitches were the tight ones (asked
    // of what lies beside the flag rather than of the area, which lies a cache line further on).
    // A sanitizer build moves them so that the pointer dies.
    if (sub->mapRowPitch != sub->rowBytes || kCatchUseAfterUnmap)
        UnmapArea(*sub);
}

void MemoryContext::UnmapArea(Subresource& subresourceRecord)
{
    Subresource* sub = &subresourceRecord;
    if (sub->mapRowPitch == sub->rowBytes)
    {
        sub->bytes.MoveToFreshBlock();
        return;
    }
    // Every row goes back whole.
    if (MapWrites(sub->mapType))
        CopyRows(sub->bytes.DataToOverwrite(), sub->rowBytes, static_cast<size_t>(sub->rowBytes) * sub->rows,
                 sub->mapArea.data(), sub->mapRowPitch, sub->mapDepthPitch, sub->rowBytes, sub->rows, sub->depth);
    // The pointer the map gave is dead from here on.
    std::vector<uint8_t>().swap(sub->mapArea);
}

void MemoryContext::UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box,
                                      const void* data, UINT rowPitch, UINT depthPitch)
{
    if (MemoryResource* owner = AsMemoryResource(resource))
        UpdateSubresourceKnown(*owner, subresource, box, data, rowPitch, depthPitch);
}

void MemoryContext::UpdateSubresourceKnown(MemoryResource& resource, UINT subresource, const D3D11_BOX* box,
                                           const void* data, UINT rowPitch, UINT depthPitch)
{
    if (subresource >= resource.subresources.size() || !data || resource.usage != D3D11_USAGE_DEFAULT)
        return;
    Subresource* sub = &resource.subresources[subresource];
    const BlockShape shape = BlockShapeOf(resource);
    const uint32_t bytesPerBlock = shape.bytes;
    D3D11_BOX blocks = BlockBox(*sub, box, shape.size, bytesPerBlock);
    if (blocks.right <= blocks.left || blocks.bottom <= blocks.top || blocks.back <= blocks.front)
        return;
    uint32_t rowBytes = (blocks.right - blocks.left) * bytesPerBlock;
    if (rowPitch == 0)
        rowPitch = rowBytes;
    if (depthPitch == 0)
        depthPitch = rowPitch * (blocks.bottom - blocks.top);
    const bool whole = blocks.left == 0 && blocks.top == 0 && blocks.front == 0 && rowBytes == sub->rowBytes &&
                       blocks.bottom == sub->rows && blocks.back == sub->depth;
    uint8_t* bytes = whole ? sub->bytes.DataToOverwrite() : sub->bytes.Data();
    const size_t slicePitch = static_cast<size_t>(sub->rowBytes) * sub->rows;
    CopyRows(bytes + blocks.front * slicePitch + static_cast<size_t>(blocks.top) * sub->rowBytes +
                 static_cast<size_t>(blocks.left) * bytesPerBlock,
             sub->rowBytes, slicePitch, static_cast<const uint8_t*>(data), rowPitch, depthPitch, rowBytes,
             blocks.bottom - blocks.top, blocks.back - blocks.front);
    sub->lastWrite = d3d11rec::SubmitWork(GetState());
}

void MemoryContext::CopyResource(ID3D11Resource* destination, ID3D11Resource* source)
{
    MemoryResource* to = AsMemoryResource(destination);
    MemoryResource* from = AsMemoryResource(source);
    if (!to || !from || to == from || to->subresources.size() != from->subresources.size())
        return;
    uint64_t work = d3d11rec::SubmitWork(GetState());
    for (size_t i = 0; i < to->subresources.size(); ++i)
        if (to->subresources[i].bytes.Size() == from->subresources[i].bytes.Size())
        {
            to->subresources[i].bytes.CopyFrom(from->subresources[i].bytes);
            to->subresources[i].lastWrite = work;
        }
}

void MemoryContext::CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y,
                                          UINT z, ID3D11Resource* source, UINT sourceSubresource,
                                          const D3D11_BOX* sourceBox)
{
    MemoryResource* to = nullptr;
    MemoryResource* from = nullptr;
    Subresource* toSub = FindSubresource(destination, destinationSubresource, &to);
    Subresource* fromSub = FindSubresource(source, sourceSubresource, &from);
    if (!toSub || !fromSub || toSub == fromSub)
        return;
    const BlockShape shape = BlockShapeOf(*from);
    D3D11_BOX blocks = BlockBox(*fromSub, sourceBox, shape.size, shape.bytes);
    if (blocks.right <= blocks.left || blocks.bottom <= blocks.top || blocks.back <= blocks.front)
        return;
    CopyRegion(*toSub, x / shape.size, y / shape.size, z, *fromSub, blocks, shape.bytes);
    toSub->lastWrite = d3d11rec::SubmitWork(GetState());
}

void MemoryContext::ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4])
{
    D3D11_RENDER_TARGET_VIEW_DESC desc{};
    ID3D11Resource* resource = nullptr;
    if (view && color)
    {
        view->GetDesc(&desc);
        view->GetResource(&resource);
    }
    MemoryResource* memory = resource ? AsMemoryResource(resource) : nullptr;
    const bool rgba = desc.Format == DXGI_FORMAT_R8G8B8A8_UNORM || desc.Format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    const bool bgra = desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM || desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
    // A view made without a description sees mip 0 of the whole texture.
    const bool plain = desc.ViewDimension == D3D11_RTV_DIMENSION_TEXTURE2D || desc.ViewDimension == 0;
    const UINT mip = desc.ViewDimension == D3D11_RTV_DIMENSION_TEXTURE2D ? desc.Texture2D.MipSlice : 0;
    if (memory && (rgba || bgra) && plain && memory->dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D &&
        mip < memory->subresources.size())
    {
        uint8_t texel[4];
        for (int i = 0; i < 4; ++i)
        {
            float clamped = color[i] == color[i] ? std::clamp(color[i], 0.0f, 1.0f) : 0.0f;
            // An sRGB view encodes the colour channels it writes; alpha stays linear.
            if (i < 3 && d3d11formats::IsSrgb(desc.Format))
                clamped = d3d11formats::LinearToSrgb(clamped);
            texel[i] = static_cast<uint8_t>(clamped * 255.0f + 0.5f);
        }
        if (bgra)
            std::swap(texel[0], texel[2]);
        // Kept as the texel until something needs the bytes.
        memory->subresources[mip].bytes.Fill(texel, 4);
    }
    if (resource)
        resource->Release();
    SubmitWork();
}

void MemoryContext::End(ID3D11Asynchronous* async)
{
    void* implementation = nullptr;
    if (!async || FAILED(async->QueryInterface(kMemoryObjectId, &implementation)))
        return;
    MemoryQuery* query = static_cast<MemoryQuery*>(implementation);
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    query->endedWork = d3d11rec::SubmitWork(state);
    query->ended = true;
    state.queryWork.push_back(query->endedWork);
}

HRESULT MemoryContext::GetData(ID3D11Asynchronous* async, void* data, UINT dataSize, UINT getDataFlags)
{
    void* implementation = nullptr;
    if (!async || FAILED(async->QueryInterface(kMemoryObjectId, &implementation)))
        return E_INVALIDARG;
    MemoryQuery* query = static_cast<MemoryQuery*>(implementation);
    if (!query->ended || (dataSize != 0 && dataSize != query->GetDataSize()) || (dataSize != 0 && !data))
        return E_INVALIDARG;
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.fenceMode == FenceMode::OnFlush && (getDataFlags & D3D11_ASYNC_GETDATA_DONOTFLUSH) == 0)
        CompleteWorkLocked(state, state.submitted);
    if (query->endedWork > state.completed)
        return S_FALSE;
    if (dataSize != 0)
    {
        if (dataSize == sizeof(BOOL))
            *static_cast<BOOL*>(data) = TRUE;
        else
            std::memcpy(data, &query->endedWork, sizeof(UINT64));
    }
    return S_OK;
}

void MemoryContext::Flush()
{
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.fenceMode == FenceMode::OnFlush)
        CompleteWorkLocked(state, state.submitted);
}

void MemoryContext::ClearState()
{
    for (UINT slot = 0; slot < kSlotCount; ++slot)
        Bind(slot, nullptr);
}
MemoryContext* AsMemoryContext(ID3D11DeviceContext* context)
{
    void* implementation = nullptr;
    if (!context || FAILED(context->QueryInterface(kMemoryObjectId, &implementation)))
        return nullptr;
    return static_cast<MemoryContext*>(implementation);
}
} // namespace d3d11rec
