#pragma once

// The record in which the code preparing a draw or a dispatch states what it binds for a set of
// effect parameter types: a block of dwords holding one header per type (ascending type order), then
// one binding slot per type, sized and aligned by the type's value type (4 dwords for uniform
// buffers and textures, 2 for buffers, all aligned to 2 dwords).

#include "render/effects/EffectParameterTypes.h"

#include <cstdint>

class QXGFXResource;

// What a header's slot binds.
enum EffectParameterBinding : uint8_t
{
    eEffectBinding_None = 0,
    eEffectBinding_BufferRange = 1, // a uniform buffer and an offset in dwords into it
};

// One header dword: type, binding kind and the slot's offset in dwords from the start of the block.
struct EffectParameterHeader
{
    uint8_t mType;
    uint8_t mBinding;
    uint16_t mSlotOffset;
};
static_assert(sizeof(EffectParameterHeader) == 4, "a header is one dword");

// Where each type's slot lies within the slot area (-1: not in the group), and the block's sizes.
struct EffectParameterLayout
{
    int32_t offsets[kEffectParameterTypeCount];
    uint32_t headerSize;   // dwords: the header count rounded up to the largest alignment
    uint32_t totalSize;    // dwords: headers and slots
    uint32_t maxAlignment; // dwords
    uint32_t count;        // headers
};

class EffectParameterGroup
{
public:
    EffectParameterGroup() = default;

    // Lays out the slots of the mask's types in id order, each on its value type's alignment, and
    // returns the block size in bytes. The caller sets the offsets to -1 beforehand.
    static uint32_t ComputeLayout(EffectParameterLayout& layout, const EffectParameterMask& mask);
    // The same for a group of one type: headers take the type's alignment, the slot follows. An id
    // outside 0-121 gives an empty layout and 0.
    static uint32_t ComputeLayoutForType(EffectParameterLayout& layout, int32_t type);

    // Binds a range of a uniform buffer, from `offset` dwords, to the type's slot; nothing when the
    // group does not hold the type.
    void SetBuffer(int32_t type, QXGFXResource* buffer, uint32_t offset);

    uint32_t* mpBlock = nullptr; // mCount headers, then the binding slots
    uint16_t mBlockSize = 0;     // dwords
    uint16_t mCount = 0;         // headers
};
