#include "render/effects/EffectParameterGroup.h"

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

void EffectParameterGroup::SetBuffer(int32_t type, QXGFXResource* buffer, uint32_t offset)
{
    if (mpBlock == nullptr)
        return;
    auto* headers = reinterpret_cast<EffectParameterHeader*>(mpBlock);
    for (uint16_t i = 0; i < mCount; ++i)
    {
        if (headers[i].mType != type)
            continue;
        headers[i].mBinding = eEffectBinding_BufferRange;
        uint32_t* slot = mpBlock + headers[i].mSlotOffset;
        const uint64_t offset64 = offset;
        std::memcpy(slot, &buffer, sizeof(buffer));
        std::memcpy(slot + 2, &offset64, sizeof(offset64));
        return;
    }
}
