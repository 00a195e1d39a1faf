#pragma once

// A texture's sampling state packed into one 32-bit word: address modes U and V, the filtering
// switch, the border colour and one flag that no device state reads. Like the render state block,
// the layout is fixed at compile time and the accessors are pure functions.

#include <cstdint>

#include "meta/MetaFwd.h"

enum SamplerStateField : uint32_t
{
    eSSField_AddressU = 0,    // 0 clamp, 1 wrap, 2 border
    eSSField_AddressV = 1,    // the same codes
    eSSField_Filtered = 2,    // 1 linear or anisotropic, 0 point
    eSSField_BorderColor = 3, // 0 transparent black, 1 opaque white
    eSSField_UnreadFlag = 4,
    eSSField_Count = 5,
};

struct SamplerStateFieldLayout
{
    uint32_t mShift;
    uint32_t mMask; // in place
};

inline constexpr SamplerStateFieldLayout kSamplerStateLayout[eSSField_Count] = {
    {0, 0x0000000Fu}, {4, 0x000000F0u}, {8, 0x00000100u}, {9, 0x00001E00u}, {13, 0x00002000u},
};

struct QXSamplerStateBlock
{
    uint32_t mData = 0x111; // the default word (kDefaultSamplerState)

    // The value is masked to the field's width, as for the render state block.
    static constexpr uint32_t SetField(uint32_t word, uint32_t field, uint32_t value)
    {
        const SamplerStateFieldLayout& f = kSamplerStateLayout[field];
        return (word & ~f.mMask) | ((value << f.mShift) & f.mMask);
    }
    static constexpr uint32_t GetField(uint32_t word, uint32_t field)
    {
        const SamplerStateFieldLayout& f = kSamplerStateLayout[field];
        return (word & f.mMask) >> f.mShift;
    }
    static constexpr uint32_t SetFieldBits(uint32_t word, uint32_t field)
    {
        return word | kSamplerStateLayout[field].mMask;
    }
    // The bits of `mask` from `values`, the rest from `base`.
    static constexpr uint32_t Merge(uint32_t base, uint32_t values, uint32_t mask)
    {
        return (values & mask) | (base & ~mask);
    }
};

// Wrap, wrap, filtered, transparent black border.
inline constexpr uint32_t kDefaultSamplerState = 0x111;
static_assert(
    QXSamplerStateBlock::SetField(QXSamplerStateBlock::SetField(QXSamplerStateBlock::SetField(0, eSSField_AddressU, 1),
                                                                eSSField_AddressV, 1),
                                  eSSField_Filtered, 1) == kDefaultSamplerState,
    "the default word is wrap, wrap, filtered");

constexpr const char* MetaTypeNameOf(MetaTypeTag<QXSamplerStateBlock>)
{
    return "QXSamplerStateBlock";
}
template <>
MetaClassDescription* GetMetaClassDescription<QXSamplerStateBlock>();
