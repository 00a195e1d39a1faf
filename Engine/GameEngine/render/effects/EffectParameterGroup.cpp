#include "render/effects/EffectParameterGroup.h"

#include "core/memory/LinearHeap.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/QXGFXBuffer.h"
#include "render/QXTexture.h"
#include "render/QXTextureRecords.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderFrameUpdateList.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/TextureDescription.h"
#include "render/effects/EffectValueType.h"

#include <cstring>

namespace
{

uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

const EffectValueTypeInfo& SlotInfo(int32_t type)
{
    return *GetEffectValueTypeInfo(GetEffectParameterDesc(type)->mValueType);
}

void EmptyLayout(EffectParameterLayout& layout)
{
    for (int32_t& offset : layout.offsets)
        offset = -1;
}

uint64_t ViewKey(const QXTextureViewParams& view)
{
    return view.GetKey();
}

} // namespace

uint32_t EffectParameterGroup::ComputeLayout(EffectParameterLayout& layout, const EffectParameterMask& mask)
{
    uint32_t cursor = 0;
    uint32_t count = 0;
    uint32_t maxAlignment = 1;
    for (int32_t type = 0; type < kEffectParameterTypeCount; ++type)
    {
        if (!mask.Test(static_cast<uint32_t>(type)))
            continue;
        const EffectValueTypeInfo& slot = SlotInfo(type);
        const uint32_t alignment = static_cast<uint32_t>(slot.mAlignment);
        cursor = RoundUp(cursor, alignment);
        layout.offsets[type] = static_cast<int32_t>(cursor);
        cursor += static_cast<uint32_t>(slot.mSize);
        ++count;
        if (alignment > maxAlignment)
            maxAlignment = alignment;
    }
    layout.count = count;
    layout.maxAlignment = maxAlignment;
    layout.headerSize = RoundUp(count, maxAlignment);
    layout.totalSize = layout.headerSize + cursor;
    return layout.totalSize * 4;
}

uint32_t EffectParameterGroup::ComputeLayoutForType(EffectParameterLayout& layout, int32_t type)
{
    if (GetEffectParameterDesc(type) == nullptr)
    {
        layout.count = 0;
        layout.maxAlignment = 1;
        layout.headerSize = 0;
        layout.totalSize = 0;
        return 0;
    }
    const EffectValueTypeInfo& slot = SlotInfo(type);
    const uint32_t alignment = static_cast<uint32_t>(slot.mAlignment);
    layout.offsets[type] = 0;
    layout.count = 1;
    layout.maxAlignment = alignment;
    layout.headerSize = alignment;
    layout.totalSize = alignment + static_cast<uint32_t>(slot.mSize);
    return layout.totalSize * 4;
}

bool EffectParameterGroup::Init(LinearHeap& heap, const EffectParameterMask& mask)
{
    EffectParameterLayout layout;
    EmptyLayout(layout);
    const uint32_t bytes = ComputeLayout(layout, mask);
    auto* block = static_cast<uint32_t*>(heap.Alloc(static_cast<int32_t>(bytes), 4 * layout.maxAlignment));
    if (block == nullptr && bytes != 0)
    {
        *this = EffectParameterGroup();
        return false;
    }
    BuildHeaders(block, layout);
    return true;
}

bool EffectParameterGroup::InitForType(LinearHeap& heap, int32_t type)
{
    EffectParameterLayout layout;
    EmptyLayout(layout);
    const uint32_t bytes = ComputeLayoutForType(layout, type);
    auto* block = static_cast<uint32_t*>(heap.Alloc(static_cast<int32_t>(bytes), 4 * layout.maxAlignment));
    if (block == nullptr && bytes != 0)
    {
        *this = EffectParameterGroup();
        return false;
    }
    BuildHeaders(block, layout);
    return true;
}

bool EffectParameterGroup::InitInBuffer(BinaryBuffer& buffer, const EffectParameterMask& mask)
{
    EffectParameterLayout layout;
    EmptyLayout(layout);
    const uint32_t bytes = ComputeLayout(layout, mask);
    if (!buffer.Assign(bytes, nullptr, 4 * layout.maxAlignment))
    {
        *this = EffectParameterGroup();
        return false;
    }
    BuildHeaders(static_cast<uint32_t*>(buffer.mpData), layout);
    return true;
}

void EffectParameterGroup::BuildHeaders(uint32_t* block, const EffectParameterLayout& layout)
{
    mpBlock = block;
    mBlockSize = static_cast<uint16_t>(layout.totalSize);
    mCount = static_cast<uint16_t>(layout.count);
    if (block == nullptr)
        return;
    auto* headers = reinterpret_cast<EffectParameterHeader*>(block);
    uint32_t index = 0;
    for (int32_t type = 0; type < kEffectParameterTypeCount && index < layout.count; ++type)
        if (layout.offsets[type] >= 0)
            headers[index++] = EffectParameterHeader{static_cast<uint8_t>(type), eEffectBinding_None,
                                                     static_cast<uint16_t>(layout.headerSize + layout.offsets[type])};
    // The padding between the headers and the slots is never read; keep it defined.
    for (; index < layout.headerSize; ++index)
        block[index] = 0;
}

bool EffectParameterGroup::CopyFrom(LinearHeap& heap, const EffectParameterGroup& source)
{
    const uint32_t bytes = uint32_t{source.mBlockSize} * 4;
    auto* block = static_cast<uint32_t*>(heap.Alloc(static_cast<int32_t>(bytes), 16));
    if (block == nullptr && bytes != 0)
    {
        *this = EffectParameterGroup();
        return false;
    }
    if (bytes != 0)
        std::memcpy(block, source.mpBlock, bytes);
    mpBlock = block;
    mBlockSize = source.mBlockSize;
    mCount = source.mCount;
    return true;
}

int32_t EffectParameterGroup::FindIndex(int32_t type) const
{
    const EffectParameterHeader* headers = GetHeaders();
    for (int32_t i = 0; i < mCount; ++i)
        if (headers[i].mType == type)
            return i;
    return -1;
}

uint32_t* EffectParameterGroup::FindSlot(int32_t type) const
{
    const int32_t index = FindIndex(type);
    return index < 0 ? nullptr : GetSlot(index);
}

void EffectParameterGroup::SetBuffer(int32_t type, QXEffectParameterBuffer* buffer, uint32_t offset)
{
    const int32_t index = FindIndex(type);
    if (index < 0)
        return;
    reinterpret_cast<EffectParameterHeader*>(mpBlock)[index].mBinding = eEffectBinding_BufferRange;
    uint32_t* slot = GetSlot(index);
    SetSlotPointer(slot, 0, buffer);
    SetSlotField(slot, 1, offset);
}

void EffectParameterGroup::SetResourceBuffer(int32_t type, QXGFXBuffer* buffer)
{
    const int32_t index = FindIndex(type);
    if (index < 0)
        return;
    reinterpret_cast<EffectParameterHeader*>(mpBlock)[index].mBinding = eEffectBinding_Buffer;
    SetSlotPointer(GetSlot(index), 0, buffer);
}

void EffectParameterGroup::SetTexture(int32_t type, QXTexture* texture, const QXTextureViewParams& view)
{
    const int32_t index = FindIndex(type);
    if (index < 0)
        return;
    reinterpret_cast<EffectParameterHeader*>(mpBlock)[index].mBinding = eEffectBinding_Texture;
    uint32_t* slot = GetSlot(index);
    SetSlotField(slot, 0, ViewKey(view));
    SetSlotPointer(slot, 1, texture);
}

void EffectParameterGroup::SetRenderTargetTexture(int32_t type, int32_t targetId, bool acquire,
                                                  const QXTextureViewParams& view)
{
    const int32_t index = FindIndex(type);
    if (index < 0)
        return;
    reinterpret_cast<EffectParameterHeader*>(mpBlock)[index].mBinding =
        acquire ? eEffectBinding_RenderTargetAcquire : eEffectBinding_RenderTarget;
    uint32_t* slot = GetSlot(index);
    SetSlotField(slot, 0, ViewKey(view));
    SetSlotField(slot, 1, static_cast<uint32_t>(targetId));
}

bool EffectParameterGroup::CollectRenderTargets(LinearHeap& heap, RenderFrameTargets& targets,
                                                RenderTargetRefList& list) const
{
    for (int32_t i = 0; i < mCount; ++i)
    {
        const int32_t binding = GetBinding(i);
        if (binding != eEffectBinding_RenderTarget && binding != eEffectBinding_RenderTargetAcquire)
            continue;
        const auto id = static_cast<int32_t>(GetSlotField(GetSlot(i), 1));
        if (!RenderFrameTargets::AddTargetToList(heap, list, targets, id))
            return false;
    }
    return true;
}

void EffectParameterGroup::SetDefaultTextures(const DefaultTextureBinding (&table)[kDefaultTextureTableSize])
{
    auto* headers = reinterpret_cast<EffectParameterHeader*>(mpBlock);
    for (int32_t i = 0; i < mCount; ++i)
    {
        const int32_t type = headers[i].mType;
        if (type < kEffectFirstTextureType || type >= kEffectParameterTypeCount)
            continue;
        const DefaultTextureBinding& entry = table[type - kEffectFirstTextureType];
        uint32_t* slot = GetSlot(i);
        switch (entry.mBinding)
        {
        case eEffectBinding_Texture:
        case eEffectBinding_RenderTarget:
        case eEffectBinding_RenderTargetAcquire:
            headers[i].mBinding = static_cast<uint8_t>(entry.mBinding);
            SetSlotField(slot, 0, entry.mViewParams);
            SetSlotField(slot, 1, entry.mValue);
            break;
        default: headers[i].mBinding = eEffectBinding_None; break;
        }
    }
}

void* EffectParameterGroup::AllocateUniformBuffer(RenderFrameUpdateList& list, int32_t type, uint32_t size)
{
    const int32_t index = FindIndex(type);
    if (index < 0 || type >= kEffectUniformBufferTypeCount)
        return nullptr;
    const uint32_t words = size != 0 ? size : GetEffectParameterDesc(type)->mSize;
    auto* header = reinterpret_cast<EffectParameterHeader*>(mpBlock) + index;
    uint32_t* slot = GetSlot(index);
    if (RenderDevice::HasCapability(kEmulatedUniformBuffersCapability))
    {
        LinearHeap* heap = list.GetHeap();
        void* block = heap != nullptr ? heap->Alloc(static_cast<int32_t>(words * 4), 16) : nullptr;
        if (block == nullptr)
            return nullptr;
        header->mBinding = eEffectBinding_Memory;
        SetSlotPointer(slot, 0, block);
        SetSlotField(slot, 1, words);
        return block;
    }
    UniformUploadSpace space;
    if (!list.AllocateUploadSpace(space, words))
        return nullptr;
    header->mBinding = eEffectBinding_BufferRange;
    SetSlotPointer(slot, 0, space.mpBuffer);
    SetSlotField(slot, 1, space.mOffset);
    return space.mpWrite;
}

void EffectParameterGroup::SetUniformBuffers(QXEffectParameterBuffer* buffer, void* base,
                                             void* (&outPointers)[kEffectUniformBufferTypeCount],
                                             const int32_t (&offsets)[kEffectUniformBufferTypeCount],
                                             uint32_t baseOffset)
{
    auto* headers = reinterpret_cast<EffectParameterHeader*>(mpBlock);
    for (int32_t i = 0; i < mCount; ++i)
    {
        const int32_t type = headers[i].mType;
        if (type >= kEffectUniformBufferTypeCount || offsets[type] < 0)
            continue;
        const uint32_t offset = static_cast<uint32_t>(offsets[type]);
        headers[i].mBinding = eEffectBinding_BufferRange;
        uint32_t* slot = GetSlot(i);
        SetSlotPointer(slot, 0, buffer);
        SetSlotField(slot, 1, baseOffset + offset);
        outPointers[type] = base != nullptr ? static_cast<uint32_t*>(base) + offset : nullptr;
    }
}

void EffectParameterGroup::SetUniformBuffersEmulated(void* base, void* (&outPointers)[kEffectUniformBufferTypeCount],
                                                     const int32_t (&offsets)[kEffectUniformBufferTypeCount],
                                                     uint32_t totalSize)
{
    auto* headers = reinterpret_cast<EffectParameterHeader*>(mpBlock);
    // Headers are in type order and the offsets grow with the type, so each block ends where the
    // next uniform-buffer header's block starts.
    int32_t previous = -1;
    for (int32_t i = 0; i <= mCount; ++i)
    {
        const bool last = i == mCount;
        int32_t type = 0;
        if (!last)
        {
            type = headers[i].mType;
            if (type >= kEffectUniformBufferTypeCount || offsets[type] < 0)
                continue;
        }
        if (previous >= 0)
        {
            const uint32_t start = static_cast<uint32_t>(offsets[headers[previous].mType]);
            const uint32_t end = last ? totalSize : static_cast<uint32_t>(offsets[type]);
            SetSlotField(GetSlot(previous), 1, end - start);
        }
        if (last)
            break;
        const uint32_t offset = static_cast<uint32_t>(offsets[type]);
        headers[i].mBinding = eEffectBinding_Memory;
        void* block = base != nullptr ? static_cast<uint32_t*>(base) + offset : nullptr;
        SetSlotPointer(GetSlot(i), 0, block);
        outPointers[type] = block;
        previous = i;
    }
}

void* EffectParameterGroup::GetUniformWritePointer(RenderFrameUpdateList& list, int32_t type, uint32_t size) const
{
    const int32_t index = FindIndex(type);
    if (index < 0)
        return nullptr;
    const uint32_t* slot = GetSlot(index);
    switch (GetBinding(index))
    {
    case eEffectBinding_BufferRange:
    {
        auto* buffer = GetSlotPointer<QXEffectParameterBuffer>(slot, 0);
        if (buffer == nullptr)
            return nullptr;
        const auto offset = static_cast<uint32_t>(GetSlotField(slot, 1));
        return list.UpdateBuffer(buffer, offset * 4, size * 4, type);
    }
    case eEffectBinding_Memory: return GetSlotPointer<void>(slot, 0);
    default: return nullptr;
    }
}

void EffectParameterGroup::MarkResourcesUsed(RenderFrameUpdateList& list) const
{
    const auto frame = static_cast<uint32_t>(list.GetFrameNumber());
    for (int32_t i = 0; i < mCount; ++i)
    {
        const uint32_t* slot = GetSlot(i);
        switch (GetBinding(i))
        {
        case eEffectBinding_BufferRange:
            if (auto* buffer = GetSlotPointer<QXEffectParameterBuffer>(slot, 0))
                buffer->SetLastUsedFrame(frame);
            break;
        case eEffectBinding_Buffer:
            if (auto* buffer = GetSlotPointer<QXGFXBuffer>(slot, 0))
                buffer->SetLastUsedFrame(frame);
            break;
        case eEffectBinding_Texture:
            if (auto* texture = GetSlotPointer<QXTexture>(slot, 1))
                texture->RequestResident();
            break;
        default: break;
        }
    }
}
