// The mesh render object's instance records: their defaults, copy and move rules (vertex animation
// mixers owned once, a copied level of detail pointing its parameter headers into its own block, a
// copied texture instance starting unregistered), the light-environment record's copy and
// destruction, and the release of a triangle set's cached batch block.

#include "mesh/MeshInstanceRecords.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

#include "animation/AnimationMixerBase.h"
#include "mesh/MeshContainers.h"
#include "render/EffectParameterBufferCache.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/frames/FrameTestSupport.h"

namespace
{
// A mixer that counts its deletions (no member of its own: every mixer has the pool's block size).
int gMixersDeleted = 0;
class CountedMixer final : public AnimationMixerBase
{
public:
    ~CountedMixer() override { ++gMixersDeleted; }
    MetaClassDescription* GetValueClassDescription() const override { return ::GetMetaClassDescription<float>(); }
    void ComputeValue(void*, PlaybackController*, float, const float*) override {}
};
static_assert(sizeof(CountedMixer) == sizeof(AnimationMixerBase));

// A GPU resource whose references the test can count (never bound to a device).
class CountedResource final : public QXGFXResource
{
};

TEST(MeshInstanceRecordsTest, FreshRecordsHoldTheirDefaults)
{
    const MeshInstance mesh;
    EXPECT_TRUE(mesh.mbVisible);
    EXPECT_FALSE(mesh.mbSetUp);
    EXPECT_FALSE(mesh.mbDeformable);
    EXPECT_FALSE(mesh.mbLinesPrepared);
    EXPECT_EQ(mesh.mLightmapScale, 6.0f);
    for (int32_t i = 0; i < MeshInstance::kLineParamCount; ++i)
        EXPECT_EQ(mesh.mLineParams[i], -1) << "line index " << i;
    EXPECT_EQ(MeshInstance::kLineParamCount, 14);

    const MeshTriangleSetInstance set;
    EXPECT_EQ(set.mBatchBufferRef.mPage, -1);
    EXPECT_EQ(set.mBatchBufferRef.mSlot, -1);
    EXPECT_EQ(set.mLightGroupIndex, -1);
    EXPECT_EQ(set.mFlags, 511u);
    EXPECT_EQ(MeshTriangleSetInstance::kPassCount, 14);
    for (const QXEffectProgram* program : set.mPassPrograms)
        EXPECT_EQ(program, nullptr);
    EXPECT_TRUE(set.mRenderState == kDefaultRenderStateBlock);

    const MeshLegacyTextureAnimatedValues legacy;
    for (int32_t i = 0; i < MeshLegacyTextureAnimatedValues::kChannelCount; ++i)
        EXPECT_EQ(legacy.mChannels[i], i == 2 || i == 3 ? 1.0f : 0.0f) << "channel " << i;
    EXPECT_EQ(legacy.mVisible, 1);
    EXPECT_EQ(MeshLegacyTextureAnimatedValues::kMixerCount, 15);
    for (AnimationMixerBase* mixer : legacy.mMixers)
        EXPECT_EQ(mixer, nullptr);

    const QXLightEnvGroupInstance group;
    EXPECT_EQ(group.mGroup, -2);
    EXPECT_EQ(QXLightEnvGroupInstance::kSlotCount, 4);
    for (const QXLightEnvGroupInstance::Slot& slot : group.mSlots)
    {
        EXPECT_EQ(slot.mpLight, nullptr);
        EXPECT_EQ(slot.mShadowChannel, -1);
    }

    const MeshLODInstance lod;
    for (const MeshLineVertexAttribute& attribute : lod.mLineVertexLayout)
    {
        EXPECT_EQ(attribute.mFormat, 0);
        EXPECT_EQ(attribute.mSemantic, -1);
        EXPECT_EQ(attribute.mSemanticIndex, 0);
    }

    const MeshTextureInstance texture;
    EXPECT_EQ(texture.mTextureType, -1);
    EXPECT_EQ(texture.mpTexture, nullptr);
    EXPECT_EQ(texture.mpOwner, nullptr);
}

TEST(MeshInstanceRecordsTest, SetVisibleStoresTheFlag)
{
    MeshInstance mesh;
    for (bool visible : {false, true, false})
    {
        mesh.SetVisible(visible);
        EXPECT_EQ(mesh.mbVisible, visible);
    }
}

// ---- vertex animation: one owner ---------------------------------------------------------------

static_assert(!std::is_copy_constructible_v<MeshVertexAnimationInstance>);
static_assert(!std::is_copy_assignable_v<MeshVertexAnimationInstance>);
static_assert(!std::is_copy_constructible_v<DCArray<MeshVertexAnimationInstance>>);
static_assert(std::is_copy_constructible_v<MeshInstance>);

TEST(MeshInstanceRecordsTest, GrowingVertexAnimationKeepsEveryMixerOwnedOnce)
{
    int& deleted = gMixersDeleted;
    deleted = 0;
    std::vector<AnimationMixerBase*> mixers;
    {
        MeshInstance mesh;
        for (int32_t i = 0; i < 17; ++i) // through capacities 4, 8, 16 and 32
        {
            MeshVertexAnimationInstance* instance = mesh.mVertexAnimationInstances.AddDefault();
            ASSERT_NE(instance, nullptr);
            instance->mpMixer0 = new CountedMixer();
            instance->mpMixer1 = new CountedMixer();
            mixers.push_back(instance->mpMixer0);
            mixers.push_back(instance->mpMixer1);
        }
        EXPECT_EQ(deleted, 0) << "a growth deleted mixers that moved on";
        ASSERT_EQ(mesh.mVertexAnimationInstances.GetSize(), 17);
        for (int32_t i = 0; i < 17; ++i)
        {
            EXPECT_EQ(mesh.mVertexAnimationInstances[i].mpMixer0, mixers[2 * i]);
            EXPECT_EQ(mesh.mVertexAnimationInstances[i].mpMixer1, mixers[2 * i + 1]);
        }

        // Removing one deletes its two mixers; the others close up and stay owned.
        mesh.mVertexAnimationInstances.RemoveElement(3);
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(mesh.mVertexAnimationInstances[3].mpMixer0, mixers[8]);

        // A moved mesh instance takes them along, and the emptied source deletes nothing.
        MeshInstance moved(std::move(mesh));
        EXPECT_EQ(moved.mVertexAnimationInstances.GetSize(), 16);
        EXPECT_EQ(mesh.mVertexAnimationInstances.GetSize(), 0);
        EXPECT_EQ(deleted, 2);
    }
    EXPECT_EQ(deleted, 34) << "each mixer deleted exactly once";
}

TEST(MeshInstanceRecordsTest, ACopiedMeshInstanceStartsWithoutVertexAnimation)
{
    int& deleted = gMixersDeleted;
    deleted = 0;
    {
        MeshInstance source;
        MeshVertexAnimationInstance* instance = source.mVertexAnimationInstances.AddDefault();
        instance->mpMixer0 = new CountedMixer();
        source.mbSetUp = true;
        source.mbVisible = false;
        source.mLightmapScale = 2.5f;
        source.mLineParams[13] = 40;
        source.mMaterialFlags = 0x800;
        source.mTextureInstanceIndices.Push(3);
        source.mCPUSkinning.mBoneMap.Push(7);
        source.mCPUSkinning.mPositionFormat = 3;
        source.mCPUSkinning.mSkinState = 1;
        source.mLODs.AddDefault()->mVertexStateIndex = 2;

        MeshInstance copy(source);
        EXPECT_EQ(copy.mVertexAnimationInstances.GetSize(), 0);
        EXPECT_EQ(source.mVertexAnimationInstances.GetSize(), 1);
        EXPECT_NE(source.mVertexAnimationInstances[0].mpMixer0, nullptr);
        EXPECT_TRUE(copy.mbSetUp);
        EXPECT_FALSE(copy.mbVisible);
        EXPECT_EQ(copy.mLightmapScale, 2.5f);
        EXPECT_EQ(copy.mLineParams[13], 40);
        EXPECT_EQ(copy.mLineParams[0], -1);
        EXPECT_EQ(copy.mMaterialFlags, 0x800u);
        ASSERT_EQ(copy.mTextureInstanceIndices.GetSize(), 1);
        EXPECT_EQ(copy.mTextureInstanceIndices[0], 3);
        ASSERT_EQ(copy.mCPUSkinning.mBoneMap.GetSize(), 1);
        EXPECT_EQ(copy.mCPUSkinning.mBoneMap[0], 7);
        EXPECT_EQ(copy.mCPUSkinning.mPositionFormat, 3);
        EXPECT_EQ(copy.mCPUSkinning.mSkinState, 1);
        ASSERT_EQ(copy.mLODs.GetSize(), 1);
        EXPECT_EQ(copy.mLODs[0].mVertexStateIndex, 2);

        // Assigning over an instance that has vertex animation deletes its own mixers.
        MeshInstance target;
        target.mVertexAnimationInstances.AddDefault()->mpMixer1 = new CountedMixer();
        target = copy;
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(target.mVertexAnimationInstances.GetSize(), 0);
    }
    EXPECT_EQ(deleted, 2);
}

TEST(MeshInstanceRecordsTest, CopiesTakeReferencesOnGPUResources)
{
    Ptr<QXGFXResource> own(new CountedResource());
    QXGFXResource& buffer = *own;
    {
        MeshInstance mesh;
        mesh.mpSkinningOutputBuffer = Ptr<QXGFXResource>(&buffer);
        mesh.mCPUSkinning.mpOutputBuffer = Ptr<QXGFXResource>(&buffer);
        MeshBonePaletteInstance* palette = mesh.mBonePaletteInstances.AddDefault();
        palette->mpBoneBuffer = Ptr<QXGFXResource>(&buffer);
        palette->mBoneIndices.Push(4);
        EXPECT_EQ(buffer.GetRefCount(), 4);
        MeshInstance copy(mesh);
        EXPECT_EQ(buffer.GetRefCount(), 7);
        ASSERT_EQ(copy.mBonePaletteInstances.GetSize(), 1);
        EXPECT_EQ(copy.mBonePaletteInstances[0].mBoneIndices[0], 4);
        EXPECT_EQ(copy.mBonePaletteInstances[0].mpBoneBuffer.Get(), &buffer);
    }
    EXPECT_EQ(buffer.GetRefCount(), 1);
}

// ---- a level of detail's parameter block -------------------------------------------------------

class MeshLODParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildEffectParameterTables();
        mMask.Set(kEffectBufferBatchType);
        mMask.Set(5);
    }

    // A level whose two sets of list 0 and one set of list 1 lay their headers out one after the
    // other in the level's block; each slot's first field holds a mark.
    void FillLevel(MeshLODInstance& lod)
    {
        for (int32_t i = 0; i < kEffectParameterTypeCount; ++i)
            mLayout.offsets[i] = -1;
        const uint32_t bytes = EffectParameterGroup::ComputeLayout(mLayout, mMask);
        ASSERT_GT(bytes, 0u);
        mGroupWords = bytes / 4;
        ASSERT_TRUE(lod.mParameterData.Assign(3 * bytes, nullptr, 16));
        auto* block = static_cast<uint32_t*>(lod.mParameterData.mpData);
        MeshTriangleSetInstance* sets[] = {lod.mTriangleSets[0].AddDefault(), lod.mTriangleSets[0].AddDefault(),
                                           lod.mTriangleSets[1].AddDefault()};
        for (uint32_t i = 0; i < 3; ++i)
        {
            sets[i]->mParameters.BuildHeaders(block + i * mGroupWords, mLayout);
            SetSlotField(sets[i]->mParameters.GetSlot(0), 0, 1000 + i);
        }
    }

    // Every set's group lies in the level's own block, at its place, and reads its mark.
    static void ExpectOwnBlock(const MeshLODInstance& lod, uint32_t groupWords)
    {
        const auto* block = static_cast<const uint32_t*>(lod.mParameterData.mpData);
        ASSERT_NE(block, nullptr);
        const EffectParameterGroup* groups[] = {&lod.mTriangleSets[0][0].mParameters,
                                                &lod.mTriangleSets[0][1].mParameters,
                                                &lod.mTriangleSets[1][0].mParameters};
        for (uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(groups[i]->mpBlock, block + i * groupWords) << "set " << i;
            EXPECT_EQ(GetSlotField(groups[i]->GetSlot(0), 0), 1000u + i) << "set " << i;
        }
    }

    EffectParameterMask mMask;
    EffectParameterLayout mLayout{};
    uint32_t mGroupWords = 0;
};

TEST_F(MeshLODParametersTest, ACopyPointsItsHeadersIntoItsOwnBlock)
{
    auto source = std::make_unique<MeshLODInstance>();
    FillLevel(*source);
    source->mVertexStateIndex = 3;
    source->mLineVertexAttributeCount = 2;
    source->mLineVertexLayout[1] = {4, 6, 7};
    source->mBoneNames.Push(Symbol("root"));

    MeshLODInstance copy(*source);
    MeshLODInstance assigned;
    assigned = *source;
    EXPECT_NE(copy.mParameterData.mpData, source->mParameterData.mpData);
    EXPECT_NE(assigned.mParameterData.mpData, source->mParameterData.mpData);
    source.reset(); // the copies outlive their source
    for (const MeshLODInstance* lod : {&copy, &assigned})
    {
        ExpectOwnBlock(*lod, mGroupWords);
        EXPECT_EQ(lod->mVertexStateIndex, 3);
        EXPECT_EQ(lod->mLineVertexAttributeCount, 2);
        EXPECT_EQ(lod->mLineVertexLayout[1].mSemanticIndex, 7);
        EXPECT_EQ(lod->mLineVertexLayout[0].mSemantic, -1);
        ASSERT_EQ(lod->mBoneNames.GetSize(), 1);
        EXPECT_EQ(lod->mBoneNames[0], Symbol("root"));
    }
}

TEST_F(MeshLODParametersTest, GrowingTheLevelsKeepsEveryLevelOnItsOwnBlock)
{
    DCArray<MeshLODInstance> lods;
    FillLevel(*lods.AddDefault());
    const void* block = lods[0].mParameterData.mpData;
    ASSERT_TRUE(lods.Resize(9)); // moves the first level into a larger array
    EXPECT_EQ(lods[0].mParameterData.mpData, block) << "a move keeps the block";
    ExpectOwnBlock(lods[0], mGroupWords);
    for (int32_t i = 1; i < 9; ++i)
        EXPECT_EQ(lods[i].mParameterData.mpData, nullptr);

    DCArray<MeshLODInstance> copied(lods);
    ExpectOwnBlock(copied[0], mGroupWords);
    EXPECT_NE(copied[0].mParameterData.mpData, block);
}

TEST_F(MeshLODParametersTest, GroupsOutsideTheBlockAreLeftAsTheyAre)
{
    MeshLODInstance lod;
    FillLevel(lod);
    uint32_t elsewhere[64] = {};
    lod.mTriangleSets[1][0].mParameters.BuildHeaders(elsewhere, mLayout);
    MeshLODInstance copy(lod);
    EXPECT_EQ(copy.mTriangleSets[1][0].mParameters.mpBlock, elsewhere);
    EXPECT_EQ(copy.mTriangleSets[0][1].mParameters.mpBlock,
              static_cast<uint32_t*>(copy.mParameterData.mpData) + mGroupWords);
}

// ---- texture instances ---------------------------------------------------------------------------

TEST(MeshInstanceRecordsTest, ACopiedTextureInstanceStartsUnregistered)
{
    alignas(16) static unsigned char sCached[16];
    QXTexture* cached = reinterpret_cast<QXTexture*>(sCached); // never read: only compared
    MeshTextureInstance source;
    source.mpOwner = reinterpret_cast<RenderObject_Mesh*>(sCached);
    source.mTextureType = 5;
    source.mMaxObjAreaPerUVArea = 0.75f;
    source.mBoundingSphere.mRadius = 2.0f;
    source.mhTexture = Handle<QXTexture>(ResourceAddress("wall.d3dtx"));
    source.mpTexture = cached;

    MeshTextureInstance copy(source);
    EXPECT_EQ(copy.mpTexture, nullptr) << "the copy is not on the texture's unload callbacks";
    EXPECT_EQ(copy.mpOwner, source.mpOwner);
    EXPECT_EQ(copy.mTextureType, 5);
    EXPECT_EQ(copy.mMaxObjAreaPerUVArea, 0.75f);
    EXPECT_EQ(copy.mBoundingSphere.mRadius, 2.0f);
    EXPECT_TRUE(copy.mhTexture == source.mhTexture);

    // Assigned the same texture, a registered instance keeps its own registration; another
    // texture drops the cached pointer.
    MeshTextureInstance registered(source);
    registered.mpTexture = cached;
    registered = source;
    EXPECT_EQ(registered.mpTexture, cached);
    MeshTextureInstance other;
    other.mhTexture = Handle<QXTexture>(ResourceAddress("floor.d3dtx"));
    registered = other;
    EXPECT_EQ(registered.mpTexture, nullptr);
    EXPECT_TRUE(registered.mhTexture == other.mhTexture);

    // Growing the list moves nobody's registration along.
    DCArray<MeshTextureInstance> list;
    list.Push(source);
    list[0].mpTexture = cached;
    ASSERT_TRUE(list.AddCapacity(20));
    EXPECT_EQ(list[0].mpTexture, nullptr);
    EXPECT_EQ(list[0].mTextureType, 5);
}

// ---- light-environment groups and legacy texture animation --------------------------------------

TEST(MeshInstanceRecordsTest, LightEnvGroupCopiesAreMemberWiseAndReleaseTheirBuffer)
{
    Ptr<QXEffectParameterBuffer> own(new QXEffectParameterBuffer());
    QXEffectParameterBuffer& buffer = *own;
    QXLightEnvGroupInstance linked[2];
    {
        QXLightEnvGroupInstance source;
        source.mpPrev = &linked[0];
        source.mpNext = &linked[1];
        source.mpBuffer = Ptr<QXEffectParameterBuffer>(&buffer);
        source.mFlags = 6;
        source.mGroup = 3;
        source.mSlots[2].mShadowChannel = 1;
        source.mCount = 2;
        source.mState = 9;
        QXLightEnvGroupInstance copy(source);
        EXPECT_EQ(buffer.GetRefCount(), 3);
        EXPECT_EQ(copy.mpPrev, &linked[0]);
        EXPECT_EQ(copy.mpNext, &linked[1]);
        EXPECT_EQ(copy.mFlags, 6u);
        EXPECT_EQ(copy.mGroup, 3);
        EXPECT_EQ(copy.mSlots[2].mShadowChannel, 1);
        EXPECT_EQ(copy.mSlots[1].mShadowChannel, -1);
        EXPECT_EQ(copy.mCount, 2u);
        EXPECT_EQ(copy.mState, 9u);
        QXLightEnvGroupInstance assigned;
        assigned = copy;
        EXPECT_EQ(buffer.GetRefCount(), 4);
    }
    EXPECT_EQ(buffer.GetRefCount(), 1);
}

TEST(MeshInstanceRecordsTest, LegacyTextureValuesShareTheirMixers)
{
    int& deleted = gMixersDeleted;
    deleted = 0;
    CountedMixer mixer;
    {
        MeshLegacyTextureAnimatedValues values;
        values.mValueName = Symbol("Wall");
        values.mMixers[MeshLegacyTextureAnimatedValues::kVisibilitySlot] = &mixer;
        values.mChannels[4] = 0.5f;
        values.mVisible = 0;
        MeshLegacyTextureAnimatedValues copy(values);
        EXPECT_EQ(copy.mMixers[MeshLegacyTextureAnimatedValues::kVisibilitySlot], &mixer);
        EXPECT_EQ(copy.mValueName, Symbol("Wall"));
        EXPECT_EQ(copy.mChannels[4], 0.5f);
        EXPECT_EQ(copy.mVisible, 0);
    }
    EXPECT_EQ(deleted, 0) << "the render object deletes these mixers, not the records";
}

// ---- a triangle set's cached batch block ---------------------------------------------------------

class TriangleSetBatchBufferTest : public GFXStartedContextFixture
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

    void Acquire(MeshTriangleSetInstance& set, float mark)
    {
        std::array<float, kBatchValueWords> values{};
        values[0] = mark;
        EffectParameterSlotRef ref;
        mpCache->Get(ref, nullptr, *mFrame.list, values.data());
        ASSERT_FALSE(ref.IsNone());
        set.mBatchBufferRef.mPage = static_cast<int16_t>(ref.mPage);
        set.mBatchBufferRef.mSlot = static_cast<int16_t>(ref.mSlot);
    }
    uint32_t UseCount(const MeshTriangleSetInstance& set)
    {
        EffectParameterSlotRef ref{static_cast<uint16_t>(set.mBatchBufferRef.mPage),
                                   static_cast<uint16_t>(set.mBatchBufferRef.mSlot)};
        return mpCache->GetBatchCache().GetSlot(ref)->mUseCount;
    }

    std::unique_ptr<EffectParameterBufferCache> mpCache;
    TestFrame mFrame;
};

TEST_F(TriangleSetBatchBufferTest, ReleaseDropsOneUseAndForgetsTheSlot)
{
    MeshTriangleSetInstance a;
    MeshTriangleSetInstance b;
    Acquire(a, 1.0f);
    Acquire(b, 1.0f); // equal values: the same slot, two uses
    ASSERT_EQ(UseCount(a), 2u);
    const MeshTriangleSetInstance copy(a); // a copy holds no use of its own
    EXPECT_EQ(copy.mBatchBufferRef.mSlot, a.mBatchBufferRef.mSlot);
    EXPECT_EQ(UseCount(a), 2u);

    a.ReleaseBatchBufferRef(mpCache.get());
    EXPECT_EQ(a.mBatchBufferRef.mPage, -1);
    EXPECT_EQ(a.mBatchBufferRef.mSlot, -1);
    EXPECT_EQ(UseCount(b), 1u);
    EXPECT_EQ(mpCache->GetBatchCache().GetHashCount(), 1u);

    a.ReleaseBatchBufferRef(mpCache.get()); // none: nothing more to drop
    EXPECT_EQ(UseCount(b), 1u);

    b.ReleaseBatchBufferRef(mpCache.get());
    EXPECT_EQ(mpCache->GetBatchCache().GetHashCount(), 0u) << "the last use frees the slot";
    EXPECT_EQ(b.mBatchBufferRef.mSlot, -1);
}

TEST_F(TriangleSetBatchBufferTest, WithoutACacheTheReferenceIsOnlyForgotten)
{
    MeshTriangleSetInstance set;
    Acquire(set, 2.0f);
    MeshTriangleSetInstance kept(set);
    set.ReleaseBatchBufferRef(nullptr);
    EXPECT_EQ(set.mBatchBufferRef.mPage, -1);
    EXPECT_EQ(set.mBatchBufferRef.mSlot, -1);
    EXPECT_EQ(UseCount(kept), 1u);
}
} // namespace
