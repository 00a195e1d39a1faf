#pragma once

// The record in which the code preparing a draw or a dispatch states what it binds for a set of
// effect parameter types: a block of dwords holding one header per type (ascending type order), then
// one binding slot per type, sized and aligned by the type's value type (4 dwords for uniform
// buffers and textures, 2 for buffers, all aligned to 2 dwords).

#include "render/effects/DefaultTextureBinding.h"
#include "render/effects/EffectParameterTypes.h"

#include <cstdint>
#include <cstring>

class BinaryBuffer;
class LinearHeap;
class QXEffectParameterBuffer;
class QXGFXBuffer;
class QXTexture;
class RenderFrameTargets;
class RenderFrameUpdateList;
struct RenderTargetRefList;
struct QXTextureViewParams;

// What a header's slot binds. Kinds 1 and 2 go only on uniform-buffer types, 3 only on buffer types
// and 4 to 6 only on texture types: the slots differ in size.
enum EffectParameterBinding : uint8_t
{
    eEffectBinding_None = 0,
    eEffectBinding_BufferRange = 1,         // a uniform buffer, then an offset in dwords into it
    eEffectBinding_Memory = 2,              // CPU memory holding the values, then their size in dwords
    eEffectBinding_Buffer = 3,              // a GPU buffer (the slot has 2 dwords)
    eEffectBinding_Texture = 4,             // view parameters, then the texture
    eEffectBinding_RenderTarget = 5,        // view parameters, then a frame render target id
    eEffectBinding_RenderTargetAcquire = 6, // the same; the target is acquired for the draw only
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

// The device capability bit of emulated uniform buffers: draws upload their own uniform blocks
// instead of binding ranges of shared buffers.
constexpr int32_t kEmulatedUniformBuffersCapability = 2;

// A slot is read and written as 64-bit fields: field 0 is dwords 0-1, field 1 dwords 2-3 (buffer
// slots have field 0 only). Slots lie on 2-dword boundaries of an 8-byte aligned block.
inline uint64_t GetSlotField(const uint32_t* slot, int32_t field)
{
    uint64_t value;
    std::memcpy(&value, slot + 2 * field, sizeof(value));
    return value;
}
inline void SetSlotField(uint32_t* slot, int32_t field, uint64_t value)
{
    std::memcpy(slot + 2 * field, &value, sizeof(value));
}
template <class T>
T* GetSlotPointer(const uint32_t* slot, int32_t field)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(GetSlotField(slot, field)));
}
template <class T>
void SetSlotPointer(uint32_t* slot, int32_t field, T* pointer)
{
    SetSlotField(slot, field, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)));
}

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

    // Takes the block from the heap (aligned to the largest slot alignment) and writes the headers,
    // every binding kind 0; slots are not cleared. False, leaving the group empty, without memory.
    bool Init(LinearHeap& heap, const EffectParameterMask& mask);
    bool InitForType(LinearHeap& heap, int32_t type);
    // The same with the block held, zero-filled, by the buffer (its old contents are freed); the
    // group stays valid while the buffer keeps that block.
    bool InitInBuffer(BinaryBuffer& buffer, const EffectParameterMask& mask);
    // Writes the headers of a computed layout into a block of the layout's size and points the
    // group at it.
    void BuildHeaders(uint32_t* block, const EffectParameterLayout& layout);
    // A copy of the source's whole block (headers and slots) on the heap, 16-byte aligned; the copy
    // is independent of its source afterwards. False, leaving the group empty, without memory.
    bool CopyFrom(LinearHeap& heap, const EffectParameterGroup& source);

    // ---- access by header index (0 to mCount - 1, not range-tested) or by type ------------------
    const EffectParameterHeader* GetHeaders() const { return reinterpret_cast<const EffectParameterHeader*>(mpBlock); }
    int32_t GetType(int32_t index) const { return GetHeaders()[index].mType; }
    int32_t GetBinding(int32_t index) const { return GetHeaders()[index].mBinding; }
    uint32_t* GetSlot(int32_t index) const { return mpBlock + GetHeaders()[index].mSlotOffset; }
    // The first header of the type, or -1; its slot, or null.
    int32_t FindIndex(int32_t type) const;
    uint32_t* FindSlot(int32_t type) const;

    // ---- binding: each does nothing when the group does not hold the type ----------------------
    // A range of a uniform buffer, from `offset` dwords.
    void SetBuffer(int32_t type, QXEffectParameterBuffer* buffer, uint32_t offset);
    void SetResourceBuffer(int32_t type, QXGFXBuffer* buffer);
    void SetTexture(int32_t type, QXTexture* texture, const QXTextureViewParams& view);
    // Kind 6 when `acquire` is set, else kind 5.
    void SetRenderTargetTexture(int32_t type, int32_t targetId, bool acquire, const QXTextureViewParams& view);
    // For every texture header, the table's entry of its type decides (entry i for type 43 + i):
    // kind 4 binds its texture, kinds 5 and 6 its render target id, anything else binds nothing.
    void SetDefaultTextures(const DefaultTextureBinding (&table)[kDefaultTextureTableSize]);

    // ---- uniform-buffer storage ----------------------------------------------------------------
    // Storage for one uniform-buffer type's values of this draw (size 0: the type's size; sizes are
    // multiples of 4 dwords): a frame-heap block (kind 2) where the device emulates uniform buffers,
    // else a region of the frame's uniform upload space (kind 1). The write pointer, or null (the
    // header unchanged) when the type is not held or no storage can be had.
    void* AllocateUniformBuffer(RenderFrameUpdateList& list, int32_t type, uint32_t size);
    // Kind 1 for every uniform-buffer header with an offset in the table: the buffer at base offset
    // plus the type's offset; each out pointer is the base pointer advanced by that offset (null
    // with a null base).
    void SetUniformBuffers(QXEffectParameterBuffer* buffer, void* base,
                           void* (&outPointers)[kEffectUniformBufferTypeCount],
                           const int32_t (&offsets)[kEffectUniformBufferTypeCount], uint32_t baseOffset);
    // Kind 2 with the block at base plus the type's offset; a block reaches the next block's offset,
    // the last one the total size.
    void SetUniformBuffersEmulated(void* base, void* (&outPointers)[kEffectUniformBufferTypeCount],
                                   const int32_t (&offsets)[kEffectUniformBufferTypeCount], uint32_t totalSize);
    // Kind 1: queues an update of the bound range in the list's frame and returns its block; kind 2:
    // the memory block; otherwise null.
    void* GetUniformWritePointer(RenderFrameUpdateList& list, int32_t type, uint32_t size) const;

    // The render target id of every header of kind 5 or 6 goes to the list (a node from the heap, in
    // header order) and counts a use of that target with the frame's targets. False when the heap
    // has no room.
    bool CollectRenderTargets(LinearHeap& heap, RenderFrameTargets& targets, RenderTargetRefList& list) const;

    // Raises the last-used frame of every bound buffer to the list's frame and asks every bound
    // texture to be resident in it. Memory blocks and render targets belong to the frame.
    void MarkResourcesUsed(RenderFrameUpdateList& list) const;

    uint32_t* mpBlock = nullptr; // mCount headers, then the binding slots
    uint16_t mBlockSize = 0;     // dwords
    uint16_t mCount = 0;         // headers
};
