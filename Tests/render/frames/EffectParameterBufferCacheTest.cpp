// The batch buffer cache: equal blocks share a slot, the 257th distinct block opens a second page,
// a released slot is the next one handed out, blocks whose hashes collide still get slots of their
// own, the packed block reaches the frame's update list, and the range is bound in the group.

#include "FrameTestSupport.h"
#include "render/EffectParameterBufferCache.h"
#include "render/config/RenderDevice.h"
#include "render/effects/DefaultTextureBinding.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterTypes.h"

#include <array>
#include <cstring>

namespace
{
using BatchValues = std::array<float, kBatchValueWords>;

BatchValues ValuesNumbered(uint32_t n)
{
    BatchValues values{};
    for (uint32_t i = 0; i < kBatchValueWords; ++i)
        values[i] = static_cast<float>(n * 100 + i);
    return values;
}

// A block of zeros whose last 8 bytes are given.
BatchValues ValuesEndingIn(const std::array<uint8_t, 8>& tail)
{
    BatchValues values{};
    std::memcpy(reinterpret_cast<uint8_t*>(values.data()) + sizeof(values) - tail.size(), tail.data(), tail.size());
    return values;
}

class EffectParameterBufferCacheTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        BuildEffectParameterTables();
        mpCache = std::make_unique<EffectParameterBufferCache>();
    }
    void TearDown() override
    {
        mFrame.list.reset();
        mpCache.reset();
        GFXStartedContextFixture::TearDown();
    }

    EffectParameterSlotRef Get(const BatchValues& values, EffectParameterGroup* group = nullptr)
    {
        EffectParameterSlotRef ref;
        mpCache->Get(ref, group, *mFrame.list, values.data());
        return ref;
    }
    uint32_t UseCount(EffectParameterSlotRef ref) { return mpCache->GetBatchCache().GetSlot(ref)->mUseCount; }

    std::unique_ptr<EffectParameterBufferCache> mpCache;
    TestFrame mFrame;
};

TEST_F(EffectParameterBufferCacheTest, HashIsTheFNV1StepFromZero)
{
    const uint8_t one[] = {1};
    const uint8_t two[] = {1, 2};
    EXPECT_EQ(HashParameterBlockValues(one, 0), 0u);
    EXPECT_EQ(HashParameterBlockValues(one, 1), 1u);
    EXPECT_EQ(HashParameterBlockValues(two, 2), 0x01000191u) << "(1 x 0x01000193) xor 2";

    // Every length, around the eight-byte rounds, is the same chain of steps, high bytes included.
    uint8_t bytes[104];
    for (uint32_t i = 0; i < 104; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 200);
    for (uint32_t length : {7u, 8u, 9u, 15u, 16u, 17u, 104u})
    {
        uint32_t expected = 0;
        for (uint32_t i = 0; i < length; ++i)
            expected = expected * 16777619u ^ bytes[i];
        EXPECT_EQ(HashParameterBlockValues(bytes, length), expected) << length << " bytes";
    }
}

TEST_F(EffectParameterBufferCacheTest, EqualBlocksShareASlotUntilTheLastUseGoes)
{
    EffectParameterSlotRef a = Get(ValuesNumbered(1));
    EffectParameterSlotRef b = Get(ValuesNumbered(1));
    ASSERT_FALSE(a.IsNone());
    EXPECT_EQ(a, b);
    EXPECT_EQ(UseCount(a), 2u);
    EXPECT_EQ(mFrame.list->GetBufferUpdates().GetCount(), 1) << "a shared block is written once";

    mpCache->Release(b);
    EXPECT_TRUE(b.IsNone());
    EXPECT_EQ(UseCount(a), 1u);
    EXPECT_EQ(mpCache->GetBatchCache().GetHashCount(), 1u);
    const EffectParameterSlotRef kept = a;
    mpCache->Release(a);
    EXPECT_EQ(mpCache->GetBatchCache().GetHashCount(), 0u);
    EXPECT_EQ(mpCache->GetBatchCache().GetSlot(kept)->mNextFree, 1) << "back on the free chain";
}

TEST_F(EffectParameterBufferCacheTest, The257thDistinctBlockOpensPageOneAndAReleasedSlotComesBackFirst)
{
    std::vector<EffectParameterSlotRef> refs;
    for (uint32_t i = 0; i < 257; ++i)
        refs.push_back(Get(ValuesNumbered(i)));
    EXPECT_EQ(refs[255].mPage, 0u);
    EXPECT_EQ(refs[255].mSlot, 255u);
    EXPECT_EQ(refs[256].mPage, 1u);
    EXPECT_EQ(refs[256].mSlot, 0u);
    EXPECT_EQ(mpCache->GetBatchCache().GetPages().GetCount(), 2);

    mpCache->Release(refs[10]);
    mpCache->Release(refs[20]);
    EXPECT_EQ(Get(ValuesNumbered(1000)), (EffectParameterSlotRef{0, 20})) << "last in, first out";
    EXPECT_EQ(Get(ValuesNumbered(1001)), (EffectParameterSlotRef{0, 10}));
    EXPECT_EQ(Get(ValuesNumbered(1002)), (EffectParameterSlotRef{1, 1}));
}

TEST_F(EffectParameterBufferCacheTest, TwoBlocksWithEqualHashesAndDifferentBytesTakeTwoSlots)
{
    const BatchValues first = ValuesEndingIn({0x45, 0x1f, 0x72, 0x6a, 0x0c, 0x13, 0xb1, 0x83});
    const BatchValues second = ValuesEndingIn({0xc3, 0xd4, 0x6e, 0x0c, 0x08, 0xa3, 0xda, 0xf1});
    ASSERT_EQ(HashParameterBlockValues(first.data(), 104), HashParameterBlockValues(second.data(), 104));
    ASSERT_NE(std::memcmp(first.data(), second.data(), 104), 0);

    EffectParameterSlotRef a = Get(first);
    EffectParameterSlotRef b = Get(second);
    EXPECT_NE(a, b);
    EXPECT_EQ(mFrame.list->GetBufferUpdates().GetCount(), 2);
    EXPECT_EQ(Get(first), a) << "each finds its own slot again";
    EXPECT_EQ(Get(second), b);

    // Releasing the chain's head leaves the other findable, and the reverse.
    EffectParameterSlotRef again = b;
    mpCache->Release(b);
    mpCache->Release(again);
    EXPECT_EQ(Get(first), a);
    EffectParameterSlotRef c = Get(second);
    EXPECT_FALSE(c.IsNone());
    EXPECT_NE(c, a);
}

TEST_F(EffectParameterBufferCacheTest, BlocksStayFindableWhileOthersComeAndGoOverSeveralPages)
{
    // 600 blocks over three pages grow the hash index twice; releasing every third one moves
    // the entries behind it along their probes, and every block left must still be found.
    std::vector<EffectParameterSlotRef> refs;
    for (uint32_t i = 0; i < 600; ++i)
        refs.push_back(Get(ValuesNumbered(i)));
    for (uint32_t i = 0; i < 600; i += 3)
        mpCache->Release(refs[i]);
    EXPECT_EQ(mpCache->GetBatchCache().GetHashCount(), 400u);
    const int32_t written = mFrame.list->GetBufferUpdates().GetCount();
    for (uint32_t i = 0; i < 600; ++i)
    {
        if (i % 3 == 0)
            continue;
        const EffectParameterSlotRef again = Get(ValuesNumbered(i));
        EXPECT_EQ(again, refs[i]) << "block " << i;
        EXPECT_EQ(UseCount(again), 2u) << "block " << i;
    }
    EXPECT_EQ(mFrame.list->GetBufferUpdates().GetCount(), written) << "a found block is not written again";
    for (uint32_t i = 0; i < 600; i += 3)
        EXPECT_TRUE(mpCache->GetBatchCache()
                        .Find(HashParameterBlockValues(ValuesNumbered(i).data(), 104), ValuesNumbered(i).data())
                        .IsNone())
            << "block " << i;
}

TEST_F(EffectParameterBufferCacheTest, AskingAgainWithTheReferenceHeldEndsAsAReleaseThenAGet)
{
    // A shared block keeps its slot and count and is bound again; the sole holder's release frees
    // the slot first, so the block is made again (here in the same slot, the head of the chain)
    // and written again.
    struct Case
    {
        const char* name;
        bool shared;
        uint32_t uses;
        int32_t writes;
    };
    const Case cases[] = {{"shared", true, 2u, 0}, {"sole holder", false, 1u, 1}};
    uint32_t numbered = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Get(ValuesNumbered(numbered++)); // a slot before it, so the block's is not the first
        const BatchValues values = ValuesNumbered(numbered++);
        EffectParameterSlotRef other = c.shared ? Get(values) : EffectParameterSlotRef{};
        EffectParameterSlotRef ref = Get(values);
        const EffectParameterSlotRef before = ref;
        ASSERT_FALSE(before.IsNone());
        EXPECT_EQ(other.IsNone(), !c.shared);
        const size_t indexed = mpCache->GetBatchCache().GetHashCount();

        uint32_t block[2 + 4] = {};
        EffectParameterHeader header{kEffectBufferBatchType, 0, 2};
        std::memcpy(block, &header, 4);
        EffectParameterGroup group;
        group.mpBlock = block;
        group.mCount = 1;
        group.mBlockSize = 6;
        const int32_t written = mFrame.list->GetBufferUpdates().GetCount();
        mpCache->Get(ref, &group, *mFrame.list, values.data());

        EXPECT_EQ(ref, before);
        EXPECT_EQ(UseCount(ref), c.uses);
        EXPECT_EQ(mpCache->GetBatchCache().GetHashCount(), indexed);
        EXPECT_EQ(mFrame.list->GetBufferUpdates().GetCount() - written, c.writes);
        uint64_t offset = 0;
        std::memcpy(&offset, block + 4, sizeof(offset));
        EXPECT_EQ(offset, uint64_t(before.mSlot) * 64u) << "bound to the slot's range";
    }
}

TEST_F(EffectParameterBufferCacheTest, AStaleReferenceToAFreeSlotChangesNothing)
{
    // Slot 255, the end of page 0's free chain, links to -1 like a slot in use.
    std::vector<EffectParameterSlotRef> refs;
    for (uint32_t i = 0; i < 256; ++i)
        refs.push_back(Get(ValuesNumbered(i)));
    EffectParameterSlotRef last = refs[255];
    EffectParameterSlotRef stale = last;
    mpCache->Release(last);
    mpCache->Release(stale);
    EXPECT_TRUE(stale.IsNone());
    EXPECT_FALSE(mpCache->GetBatchCache().AddUse(refs[255], nullptr)) << "no use is added to a free slot";
    EXPECT_EQ(Get(ValuesNumbered(1000)), (EffectParameterSlotRef{0, 255})) << "freed once, handed out once";
    EXPECT_EQ(Get(ValuesNumbered(1001)), (EffectParameterSlotRef{1, 0}));
}

TEST_F(EffectParameterBufferCacheTest, TheBlockIsPackedIntoItsSlotsRangeAndBoundInTheGroup)
{
    uint32_t block[2 + 4] = {};
    EffectParameterHeader header{kEffectBufferBatchType, 0, 2};
    std::memcpy(block, &header, 4);
    EffectParameterGroup group;
    group.mpBlock = block;
    group.mCount = 1;
    group.mBlockSize = 6;

    Get(ValuesNumbered(7));
    BatchValues values{};
    for (uint32_t i = 0; i < kBatchValueWords; ++i)
        values[i] = static_cast<float>(i + 1);
    const EffectParameterSlotRef ref = Get(values, &group);
    ASSERT_EQ(ref, (EffectParameterSlotRef{0, 1}));

    const RenderFrameUpdateList::BufferUpdate* update = mFrame.list->GetBufferUpdates().GetTail();
    ASSERT_NE(update, nullptr);
    const EffectParameterBufferCache::Page* page = mpCache->GetBatchCache().FindPage(0);
    EXPECT_EQ(update->mpBuffer, page->mpBuffer);
    EXPECT_EQ(page->mpBuffer->mSize, 256u * 64u) << "256 slots of 64 words";
    EXPECT_EQ(update->mOffset, 64u * 4u) << "slot 1 starts 256 bytes in";
    EXPECT_EQ(update->mSize, 28u * 4u) << "the type's block";
    const float* packed = static_cast<const float*>(update->mpData);
    // Each vector with its halves swapped.
    EXPECT_EQ(std::vector<float>(packed, packed + 8), (std::vector<float>{3, 4, 1, 2, 7, 8, 5, 6}));
    EXPECT_EQ(packed[23], 22.0f);
    EXPECT_EQ(packed[24], 25.0f) << "lightmap intensity";
    EXPECT_EQ(packed[25], RenderDevice::IsAboveLevel6() ? 2.2f : 1.0f) << "lightmap gamma of the level";
    EXPECT_EQ(packed[26], 26.0f) << "alpha reference";

    EffectParameterHeader bound;
    std::memcpy(&bound, block, 4);
    EXPECT_EQ(bound.mBinding, eEffectBinding_BufferRange);
    QXGFXResource* buffer = nullptr;
    uint64_t offset = 0;
    std::memcpy(&buffer, block + 2, sizeof(buffer));
    std::memcpy(&offset, block + 4, sizeof(offset));
    EXPECT_EQ(buffer, page->mpBuffer);
    EXPECT_EQ(offset, 64u);
}

TEST_F(EffectParameterBufferCacheTest, ToolMaterialBlocksHaveTheirOwnPagesAndAreCopiedAsTheyAre)
{
    const float tool[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    EffectParameterSlotRef ref;
    mpCache->GetToolMaterial(ref, nullptr, *mFrame.list, tool);
    EXPECT_EQ(ref, (EffectParameterSlotRef{0, 0}));
    EXPECT_EQ(mpCache->GetBatchCache().GetPages().GetCount(), 0);
    const RenderFrameUpdateList::BufferUpdate* update = mFrame.list->GetBufferUpdates().GetTail();
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->mSize, 16u);
    EXPECT_EQ(std::memcmp(update->mpData, tool, 16), 0);
    mpCache->ReleaseToolMaterial(ref);
    EXPECT_TRUE(ref.IsNone());
    EXPECT_EQ(mpCache->GetToolMaterialCache().GetHashCount(), 0u);
}

TEST_F(EffectParameterBufferCacheTest, ReleasingAnUnknownPageOnlyClearsTheReference)
{
    EffectParameterSlotRef ref{7, 3};
    mpCache->Release(ref);
    EXPECT_TRUE(ref.IsNone());
}

TEST(EffectParameterDefaultTextures, SetEntriesSetTheirTypesBits)
{
    DefaultTextureBinding table[kDefaultTextureTableSize] = {};
    table[0].mBinding = 4;
    table[78].mBinding = 5;
    table[10].mBinding = 0;
    EffectParameterMask mask;
    mask.Set(3);
    AddDefaultTextureTypes(table, mask);
    EXPECT_TRUE(mask.Test(3)) << "bits already set stay";
    EXPECT_TRUE(mask.Test(43));
    EXPECT_TRUE(mask.Test(121));
    EXPECT_FALSE(mask.Test(53));
}

TEST(EffectParameterBufferCacheLife, MadeOnceAndDestroyedWithItsPages)
{
    ASSERT_TRUE(CreateEffectParameterBufferCache());
    EffectParameterBufferCache* cache = GetEffectParameterBufferCache();
    ASSERT_NE(cache, nullptr);
    ASSERT_TRUE(CreateEffectParameterBufferCache());
    EXPECT_EQ(GetEffectParameterBufferCache(), cache);
    DestroyEffectParameterBufferCache();
    EXPECT_EQ(GetEffectParameterBufferCache(), nullptr);
    DestroyEffectParameterBufferCache();
}
} // namespace
