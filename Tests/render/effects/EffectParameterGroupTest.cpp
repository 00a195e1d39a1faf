// Parameter groups: headers and slots of a block, what each binding writes into its slot, default
// texture tables, uniform storage for a draw (emulated or shared upload space), copies and the
// frame bookkeeping of what a group binds.

#include "../frames/FrameTestSupport.h"
#include "../frames/TransientFrameFixture.h"
#include "core/memory/LinearHeap.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/QXGFXBuffer.h"
#include "render/QXTextureRecords.h"
#include "render/RenderFrameTargets.h"
#include "render/d3d11/TextureDescription.h"
#include "render/effects/EffectParameterGroup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

EffectParameterMask GroupMaskOf(std::initializer_list<uint32_t> types)
{
    EffectParameterMask mask;
    for (uint32_t type : types)
        mask.Set(type);
    return mask;
}

QXTextureViewParams GroupView(uint8_t firstMip, uint8_t mips)
{
    QXTextureViewParams view;
    view.mFirstMip = firstMip;
    view.mMipCount = mips;
    return view;
}

std::vector<uint32_t> BlockOf(const EffectParameterGroup& group)
{
    return std::vector<uint32_t>(group.mpBlock, group.mpBlock + group.mBlockSize);
}

class EffectParameterGroupTest : public ::testing::Test
{
protected:
    void SetUp() override { BuildEffectParameterTables(); }

    LinearHeap mHeap{0x10000, -1, eMiscAlloc};
};

TEST_F(EffectParameterGroupTest, InitWritesOneHeaderPerTypeInTypeOrder)
{
    EffectParameterGroup group;
    EXPECT_EQ(group.mpBlock, nullptr);
    EXPECT_EQ(group.mCount, 0);
    ASSERT_TRUE(group.Init(mHeap, GroupMaskOf({43, 3, 30, 0})));
    EXPECT_EQ(group.mCount, 4);
    EXPECT_EQ(group.mBlockSize, 18);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(group.mpBlock) % 8, 0u);
    const uint32_t expected[4][3] = {{0, 0, 4}, {3, 0, 8}, {30, 0, 12}, {43, 0, 14}};
    for (int32_t i = 0; i < 4; ++i)
    {
        const EffectParameterHeader header = group.GetHeaders()[i];
        EXPECT_EQ(header.mType, expected[i][0]) << i;
        EXPECT_EQ(header.mBinding, expected[i][1]) << i;
        EXPECT_EQ(header.mSlotOffset, expected[i][2]) << i;
        EXPECT_EQ(group.GetSlot(i), group.mpBlock + expected[i][2]);
        EXPECT_EQ(group.FindIndex(static_cast<int32_t>(expected[i][0])), i);
    }
    EXPECT_EQ(group.FindIndex(1), -1);
    EXPECT_EQ(group.FindSlot(1), nullptr);
    EXPECT_EQ(group.FindSlot(30), group.mpBlock + 12);

    // A buffer type alone: header, one dword of alignment, a 2-dword slot.
    EffectParameterGroup single;
    ASSERT_TRUE(single.InitForType(mHeap, 30));
    EXPECT_EQ(single.mBlockSize, 4);
    EXPECT_EQ(single.mCount, 1);
    EXPECT_EQ(single.GetType(0), 30);
    EXPECT_EQ(single.GetSlot(0), single.mpBlock + 2);
}

TEST_F(EffectParameterGroupTest, AnEmptyGroupIgnoresEverySet)
{
    EffectParameterGroup group;
    ASSERT_TRUE(group.Init(mHeap, EffectParameterMask()));
    EXPECT_EQ(group.mCount, 0);
    EXPECT_EQ(group.mBlockSize, 0);
    group.SetBuffer(0, nullptr, 4);
    group.SetTexture(43, nullptr, GroupView(0, 1));
    group.SetRenderTargetTexture(55, 9, true, GroupView(0, 1));
    DefaultTextureBinding table[kDefaultTextureTableSize] = {};
    group.SetDefaultTextures(table);
    EXPECT_EQ(group.mCount, 0);
    EXPECT_EQ(group.FindSlot(43), nullptr);
}

struct SlotCase
{
    const char* name;
    int32_t type;
    uint8_t kind;
    uint64_t field0;
    uint64_t field1;
};

TEST_F(EffectParameterGroupTest, RenderTargetBindingsJoinTheTargetListAndCountAUse)
{
    RenderFrameTargets targets(mHeap);
    const int32_t first = targets.AddSimpleTarget(8, 8, 1, 0);
    const int32_t second = targets.AddSimpleTarget(8, 8, 1, 0);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EffectParameterGroup group;
    ASSERT_TRUE(group.Init(mHeap, GroupMaskOf({43, 44, 55, 56, 57})));
    QXTextureViewParams view;
    view.mMipCount = 1;
    group.SetTexture(43, nullptr, view); // kind 4: not a target
    group.SetRenderTargetTexture(55, second, false, view);
    group.SetRenderTargetTexture(56, first, true, view);
    group.SetRenderTargetTexture(57, second, true, view);

    RenderTargetRefList list;
    ASSERT_TRUE(group.CollectRenderTargets(mHeap, targets, list));
    std::vector<int32_t> ids;
    for (const RenderTargetRefList::Node* node = list.mpOldest; node != nullptr; node = node->mpNewer)
        ids.push_back(node->mID);
    EXPECT_EQ(ids, (std::vector<int32_t>{second, first, second}));
    EXPECT_EQ(list.mCount, 3u);
    EXPECT_EQ(targets.FindTarget(first)->mUseCount, 1);
    EXPECT_EQ(targets.FindTarget(second)->mUseCount, 2);
}

TEST_F(EffectParameterGroupTest, EachBindingWritesItsKindAndSlot)
{
    auto* uniform = reinterpret_cast<QXEffectParameterBuffer*>(uintptr_t{0x1000});
    auto* buffer = reinterpret_cast<QXGFXBuffer*>(uintptr_t{0x2000});
    auto* texture = reinterpret_cast<QXTexture*>(uintptr_t{0x3000});
    const QXTextureViewParams view = GroupView(2, 3);
    EffectParameterGroup group;
    ASSERT_TRUE(group.Init(mHeap, GroupMaskOf({3, 35, 43, 55, 56})));
    group.SetBuffer(3, uniform, 192);
    group.SetResourceBuffer(35, buffer);
    group.SetTexture(43, texture, view);
    group.SetRenderTargetTexture(55, 9, false, view);
    group.SetRenderTargetTexture(56, 13, true, view);
    const SlotCase cases[] = {
        {"buffer range", 3, eEffectBinding_BufferRange, 0x1000, 192},
        {"buffer", 35, eEffectBinding_Buffer, 0x2000, 0},
        {"texture", 43, eEffectBinding_Texture, view.GetKey(), 0x3000},
        {"render target", 55, eEffectBinding_RenderTarget, view.GetKey(), 9},
        {"acquired target", 56, eEffectBinding_RenderTargetAcquire, view.GetKey(), 13},
    };
    for (const SlotCase& c : cases)
    {
        const int32_t index = group.FindIndex(c.type);
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(group.GetBinding(index), c.kind) << c.name;
        EXPECT_EQ(GetSlotField(group.GetSlot(index), 0), c.field0) << c.name;
        if (c.kind != eEffectBinding_Buffer) // a buffer slot has one field
        {
            EXPECT_EQ(GetSlotField(group.GetSlot(index), 1), c.field1) << c.name;
        }
    }

    // A type the group does not hold changes nothing.
    const std::vector<uint32_t> before = BlockOf(group);
    group.SetBuffer(0, uniform, 4);
    group.SetResourceBuffer(36, buffer);
    group.SetTexture(44, texture, view);
    group.SetRenderTargetTexture(57, 1, true, view);
    EXPECT_EQ(BlockOf(group), before);
}

TEST_F(EffectParameterGroupTest, DefaultTexturesDecideEveryTextureHeader)
{
    auto* bound = reinterpret_cast<QXTexture*>(uintptr_t{0x3000});
    EffectParameterGroup group;
    ASSERT_TRUE(group.Init(mHeap, GroupMaskOf({3, 35, 43, 44, 45, 46, 121})));
    group.SetBuffer(3, reinterpret_cast<QXEffectParameterBuffer*>(uintptr_t{0x1000}), 0);
    group.SetTexture(43, bound, GroupView(0, 1));
    group.SetTexture(46, bound, GroupView(0, 1));

    // All zero: every texture header binds nothing, the earlier SetTexture included; others stay.
    DefaultTextureBinding table[kDefaultTextureTableSize] = {};
    group.SetDefaultTextures(table);
    for (int32_t type : {43, 44, 45, 46, 121})
        EXPECT_EQ(group.GetBinding(group.FindIndex(type)), eEffectBinding_None) << type;
    EXPECT_EQ(group.GetBinding(group.FindIndex(3)), eEffectBinding_BufferRange);

    table[43 - 43] = {eEffectBinding_Texture, 0x77, 0x4000};
    table[44 - 43] = {eEffectBinding_RenderTarget, 0x55, 9};
    table[45 - 43] = {eEffectBinding_RenderTargetAcquire, 0x66, 13};
    table[46 - 43] = {3, 0x11, 0x5000}; // not a texture kind: nothing
    table[121 - 43] = {eEffectBinding_Texture, 0x88, 0x6000};
    group.SetDefaultTextures(table);
    const SlotCase cases[] = {
        {"texture", 43, eEffectBinding_Texture, 0x77, 0x4000},
        {"target", 44, eEffectBinding_RenderTarget, 0x55, 9},
        {"acquired", 45, eEffectBinding_RenderTargetAcquire, 0x66, 13},
        {"other kind", 46, eEffectBinding_None, 0, 0},
        {"last type", 121, eEffectBinding_Texture, 0x88, 0x6000},
    };
    for (const SlotCase& c : cases)
    {
        const int32_t index = group.FindIndex(c.type);
        EXPECT_EQ(group.GetBinding(index), c.kind) << c.name;
        if (c.kind != eEffectBinding_None)
        {
            EXPECT_EQ(GetSlotField(group.GetSlot(index), 0), c.field0) << c.name;
            EXPECT_EQ(GetSlotField(group.GetSlot(index), 1), c.field1) << c.name;
        }
    }
}

TEST_F(EffectParameterGroupTest, UniformBuffersShareOneBlock)
{
    int32_t offsets[kEffectUniformBufferTypeCount];
    for (int32_t& offset : offsets)
        offset = -1;
    offsets[0] = 0;
    offsets[3] = 192;
    void* out[kEffectUniformBufferTypeCount] = {};
    void* untouched = reinterpret_cast<void*>(uintptr_t{0x99});
    out[1] = untouched;

    // Emulated: blocks reach the next block, the last one the total.
    alignas(16) uint32_t memory[256] = {};
    EffectParameterGroup emulated;
    ASSERT_TRUE(emulated.Init(mHeap, GroupMaskOf({0, 3, 43})));
    emulated.SetUniformBuffersEmulated(memory, out, offsets, 256);
    EXPECT_EQ(emulated.GetBinding(0), eEffectBinding_Memory);
    EXPECT_EQ(GetSlotPointer<uint32_t>(emulated.GetSlot(0), 0), memory);
    EXPECT_EQ(GetSlotField(emulated.GetSlot(0), 1), 192u);
    EXPECT_EQ(emulated.GetBinding(1), eEffectBinding_Memory);
    EXPECT_EQ(GetSlotPointer<uint32_t>(emulated.GetSlot(1), 0), memory + 192);
    EXPECT_EQ(GetSlotField(emulated.GetSlot(1), 1), 64u);
    EXPECT_EQ(emulated.GetBinding(2), eEffectBinding_None);
    EXPECT_EQ(out[0], memory);
    EXPECT_EQ(out[3], memory + 192);
    EXPECT_EQ(out[1], untouched);

    // Shared buffer: ranges from the base offset; a null base gives null pointers.
    auto* buffer = reinterpret_cast<QXEffectParameterBuffer*>(uintptr_t{0x1000});
    EffectParameterGroup shared;
    ASSERT_TRUE(shared.Init(mHeap, GroupMaskOf({0, 3})));
    shared.SetUniformBuffers(buffer, memory, out, offsets, 1024);
    EXPECT_EQ(shared.GetBinding(1), eEffectBinding_BufferRange);
    EXPECT_EQ(GetSlotField(shared.GetSlot(0), 1), 1024u);
    EXPECT_EQ(GetSlotField(shared.GetSlot(1), 1), 1216u);
    EXPECT_EQ(out[3], memory + 192);
    shared.SetUniformBuffers(nullptr, nullptr, out, offsets, 0);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(out[3], nullptr);
    EXPECT_EQ(shared.GetBinding(0), eEffectBinding_BufferRange);
    EXPECT_EQ(GetSlotPointer<QXEffectParameterBuffer>(shared.GetSlot(0), 0), nullptr);
}

TEST_F(EffectParameterGroupTest, CopiesAndBufferBlocksKeepTheirOwnBindings)
{
    auto* texture = reinterpret_cast<QXTexture*>(uintptr_t{0x3000});
    EffectParameterGroup source;
    ASSERT_TRUE(source.Init(mHeap, GroupMaskOf({3, 43})));
    source.SetTexture(43, texture, GroupView(1, 2));
    EffectParameterGroup copy;
    ASSERT_TRUE(copy.CopyFrom(mHeap, source));
    EXPECT_NE(copy.mpBlock, source.mpBlock);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.mpBlock) % 16, 0u);
    EXPECT_EQ(copy.mCount, source.mCount);
    EXPECT_EQ(BlockOf(copy), BlockOf(source));
    EXPECT_EQ(copy.GetBinding(1), eEffectBinding_Texture);
    source.SetTexture(43, nullptr, GroupView(0, 1));
    EXPECT_EQ(GetSlotPointer<QXTexture>(copy.GetSlot(1), 1), texture);

    BinaryBuffer held;
    ASSERT_TRUE(held.Assign(8, "stale!!", 8));
    EffectParameterGroup kept;
    ASSERT_TRUE(kept.InitInBuffer(held, GroupMaskOf({30, 31})));
    EXPECT_EQ(kept.mpBlock, held.mpData);
    EXPECT_EQ(held.mDataSize, 4u * 6);
    EXPECT_EQ(kept.GetType(1), 31);
    EXPECT_EQ(GetSlotField(kept.GetSlot(0), 0), 0u); // zero-filled slots
    EXPECT_EQ(GetSlotField(kept.GetSlot(1), 0), 0u);
}

class EffectParameterGroupFrameTest : public TransientFrameFixture
{
protected:
    void SetUp() override
    {
        TransientFrameFixture::SetUp();
        BuildEffectParameterTables();
    }
};

TEST_F(EffectParameterGroupFrameTest, UniformStorageComesFromTheUploadSpace)
{
    PoolTestFrame frame(5);
    EffectParameterGroup group;
    ASSERT_TRUE(group.Init(frame.mHeap, GroupMaskOf({0, 3, 35})));
    EXPECT_EQ(group.AllocateUniformBuffer(frame.mUpdateList, 1, 0), nullptr);  // not held
    EXPECT_EQ(group.AllocateUniformBuffer(frame.mUpdateList, 35, 0), nullptr); // not a uniform buffer
    void* camera = group.AllocateUniformBuffer(frame.mUpdateList, 0, 0);
    void* object = group.AllocateUniformBuffer(frame.mUpdateList, 3, 8);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(group.GetBinding(0), eEffectBinding_BufferRange);
    auto* chunk = GetSlotPointer<QXEffectParameterBuffer>(group.GetSlot(0), 0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(GetSlotPointer<QXEffectParameterBuffer>(group.GetSlot(1), 0), chunk);
    // The camera block is 192 words: the object's region starts at the next 64-word step.
    EXPECT_EQ(GetSlotField(group.GetSlot(0), 1), 0u);
    EXPECT_EQ(GetSlotField(group.GetSlot(1), 1), 192u);
    EXPECT_EQ(static_cast<char*>(object) - static_cast<char*>(camera), 192 * 4);

    // Kind 1 writes go through a queued update of the bound range.
    const int32_t updates = frame.mUpdateList.GetBufferUpdates().GetCount();
    void* write = group.GetUniformWritePointer(frame.mUpdateList, 3, 8);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(frame.mUpdateList.GetBufferUpdates().GetCount(), updates + 1);
    EXPECT_EQ(frame.mUpdateList.GetBufferUpdates().GetTail()->mOffset, 192u * 4);
    EXPECT_EQ(frame.mUpdateList.GetBufferUpdates().GetTail()->mSize, 8u * 4);
    EXPECT_EQ(group.GetUniformWritePointer(frame.mUpdateList, 35, 0), nullptr);
    EXPECT_EQ(group.GetUniformWritePointer(frame.mUpdateList, 1, 0), nullptr);

    // The frame's bookkeeping raises the bound buffers' last-used frame.
    Held<QXGFXBuffer> buffer(new QXGFXBuffer);
    group.SetResourceBuffer(35, buffer.get());
    group.MarkResourcesUsed(frame.mUpdateList);
    EXPECT_EQ(chunk->GetLastUsedFrame(), 5u);
    EXPECT_EQ(buffer->GetLastUsedFrame(), 5u);
}

TEST_F(EffectParameterGroupFrameTest, EmulatedUniformStorageComesFromTheFrameHeap)
{
    mpContext->mCapabilityBits |= 1u << kEmulatedUniformBuffersCapability;
    PoolTestFrame frame(5);
    EffectParameterGroup group;
    ASSERT_TRUE(group.Init(frame.mHeap, GroupMaskOf({3})));
    void* block = group.AllocateUniformBuffer(frame.mUpdateList, 3, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(group.GetBinding(0), eEffectBinding_Memory);
    EXPECT_EQ(GetSlotPointer<void>(group.GetSlot(0), 0), block);
    EXPECT_EQ(GetSlotField(group.GetSlot(0), 1), GetEffectParameterDesc(3)->mSize);
    EXPECT_EQ(group.GetUniformWritePointer(frame.mUpdateList, 3, 0), block);
    EXPECT_EQ(frame.mUpdateList.GetBufferUpdates().GetCount(), 0);
    EXPECT_EQ(frame.mUpdateList.GetUploadChunk().mUsed, 0u);
}

} // namespace
