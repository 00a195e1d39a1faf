// Draw parameter lists: pushing groups, the cumulative masks, copies of a head sharing older nodes,
// merging lists oldest first, and a group whose uniform buffers get one allocation.

#include "../frames/TransientFrameFixture.h"
#include "core/memory/LinearHeap.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterGroup.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

EffectParameterMask ListMaskOf(std::initializer_list<uint32_t> types)
{
    EffectParameterMask mask;
    for (uint32_t type : types)
        mask.Set(type);
    return mask;
}

bool SameMask(const EffectParameterMask& a, const EffectParameterMask& b)
{
    for (int32_t word = 0; word < 4; ++word)
        if (a.mWords[word] != b.mWords[word])
            return false;
    return true;
}

// The groups of a list, newest first.
std::vector<const EffectParameterGroup*> GroupsOf(const DrawParameters& list)
{
    std::vector<const EffectParameterGroup*> groups;
    for (const DrawParameters* node = &list; node != nullptr; node = node->mpNext)
        if (node->mpGroup != nullptr)
            groups.push_back(node->mpGroup);
    return groups;
}

class DrawParametersTest : public ::testing::Test
{
protected:
    void SetUp() override { BuildEffectParameterTables(); }

    LinearHeap mHeap{0x10000, -1, eMiscAlloc};
};

TEST_F(DrawParametersTest, PushingKeepsOlderGroupsInNodes)
{
    EffectParameterGroup a;
    EffectParameterGroup b;
    DrawParameters list;
    ASSERT_TRUE(list.Push(mHeap, &a));
    EXPECT_EQ(list.mpGroup, &a);
    EXPECT_EQ(list.mpNext, nullptr); // onto an empty list: no node
    ASSERT_TRUE(list.Push(mHeap, &b));
    ASSERT_NE(list.mpNext, nullptr);
    EXPECT_EQ(list.mpNext->mpGroup, &a);
    EXPECT_TRUE(SameMask(list.mMask, EffectParameterMask())); // Push leaves the mask alone

    // Each add ORs its types in; a node keeps the mask the head had when it was made.
    DrawParameters built;
    EffectParameterGroup* camera = built.AddGroup(mHeap, ListMaskOf({0, 43}));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->mCount, 2);
    EffectParameterGroup* skin = built.AddGroupForType(mHeap, 30);
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(SameMask(built.mMask, ListMaskOf({0, 30, 43})));
    EXPECT_TRUE(SameMask(built.mpNext->mMask, ListMaskOf({0, 43})));
    ASSERT_TRUE(built.AddGroup2(mHeap, camera));
    ASSERT_TRUE(built.AddGroupWithMask(mHeap, skin, ListMaskOf({60})));
    EXPECT_TRUE(SameMask(built.mMask, ListMaskOf({0, 30, 43, 60})));
    EffectParameterGroup* copy = built.AddGroupCopyWithMask(mHeap, *camera, ListMaskOf({61}));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->mpBlock, camera->mpBlock);
    EXPECT_TRUE(SameMask(built.mMask, ListMaskOf({0, 30, 43, 60, 61})));
    EXPECT_EQ(GroupsOf(built), (std::vector<const EffectParameterGroup*>{copy, skin, camera, skin, camera}));

    // A head copied by value shares the older nodes; later adds stay apart.
    DrawParameters other = built;
    ASSERT_NE(other.AddGroupCopy(mHeap, *skin), nullptr);
    EXPECT_EQ(GroupsOf(built).size(), 5u);
    EXPECT_EQ(GroupsOf(other).size(), 6u);
    EXPECT_EQ(other.mpNext->mpNext, built.mpNext);
}

TEST_F(DrawParametersTest, MergedGroupsComeOnTopInTheirOwnOrder)
{
    EffectParameterGroup own1;
    EffectParameterGroup own2;
    EffectParameterGroup other1;
    EffectParameterGroup other2;
    EffectParameterGroup other3;
    DrawParameters list;
    list.AddGroupWithMask(mHeap, &own1, ListMaskOf({1}));
    list.AddGroupWithMask(mHeap, &own2, ListMaskOf({2}));
    DrawParameters other;
    other.AddGroupWithMask(mHeap, &other1, ListMaskOf({3}));
    other.AddGroupWithMask(mHeap, &other2, ListMaskOf({4}));
    other.AddGroupWithMask(mHeap, &other3, ListMaskOf({5}));
    list.Merge(mHeap, other);
    EXPECT_EQ(GroupsOf(list), (std::vector<const EffectParameterGroup*>{&other3, &other2, &other1, &own2, &own1}));
    EXPECT_TRUE(SameMask(list.mMask, ListMaskOf({1, 2, 3, 4, 5})));
    EXPECT_EQ(GroupsOf(other).size(), 3u);

    // An empty list adds nothing.
    list.Merge(mHeap, DrawParameters());
    EXPECT_EQ(GroupsOf(list).size(), 5u);
}

class AllocEffectParameterGroupTest : public TransientFrameFixture
{
protected:
    void SetUp() override
    {
        TransientFrameFixture::SetUp();
        BuildEffectParameterTables();
    }
};

TEST_F(AllocEffectParameterGroupTest, OneDrawsUniformBuffersShareOneAllocation)
{
    for (const bool emulated : {false, true})
    {
        if (emulated)
            mpContext->mCapabilityBits |= 1u << kEmulatedUniformBuffersCapability;
        PoolTestFrame frame(3);
        DrawParameters list;
        void* out[kEffectUniformBufferTypeCount] = {};
        void* untouched = reinterpret_cast<void*>(uintptr_t{0x99});
        out[1] = untouched;
        EffectParameterGroup* group = AllocEffectParameterGroup(list, frame.mUpdateList, out, ListMaskOf({0, 3, 43}));
        ASSERT_NE(group, nullptr) << emulated;
        EXPECT_EQ(list.mpGroup, group);
        EXPECT_TRUE(SameMask(list.mMask, ListMaskOf({0, 3, 43})));
        ASSERT_NE(out[0], nullptr) << emulated;
        EXPECT_EQ(static_cast<char*>(out[3]) - static_cast<char*>(out[0]), 192 * 4) << emulated;
        EXPECT_EQ(out[1], untouched);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(out[0]) % 16, 0u);
        const uint8_t kind = emulated ? eEffectBinding_Memory : eEffectBinding_BufferRange;
        EXPECT_EQ(group->GetBinding(0), kind) << emulated;
        EXPECT_EQ(group->GetBinding(1), kind) << emulated;
        EXPECT_EQ(group->GetBinding(2), eEffectBinding_None) << emulated;
        if (emulated)
        {
            EXPECT_EQ(GetSlotField(group->GetSlot(0), 1), 192u);
            EXPECT_EQ(GetSlotField(group->GetSlot(1), 1), 64u);
            EXPECT_EQ(frame.mUpdateList.GetUploadChunk().mUsed, 0u);
        }
        else
        {
            EXPECT_EQ(GetSlotPointer<QXEffectParameterBuffer>(group->GetSlot(0), 0),
                      GetSlotPointer<QXEffectParameterBuffer>(group->GetSlot(1), 0));
            EXPECT_EQ(GetSlotField(group->GetSlot(1), 1) - GetSlotField(group->GetSlot(0), 1), 192u);
            EXPECT_EQ(frame.mUpdateList.GetUploadChunk().mUsed, 256u);
        }
    }
}

} // namespace
