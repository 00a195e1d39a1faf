// Mode 0's stand-by cascade table: every group whose key light drew no cascades of its own binds 52
// zeroed 16-byte elements made for the frame as its cascade table; a key light's own table wins, and
// the other modes bind none.

#include "render/frame/FrameGraphFixture.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/diag/MessageRegistry.h"
#include "core/thread/ThreadContext.h"
#include "render/GFXTransientPools.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterNames.h"
#include "scene/light/LightManager.h"
#include "scene/light/LightManagerRenderStep.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowFrameRecords.h"

namespace default_cascades_test
{
class LightEnvDefaultCascadesTest : public FrameGraphFixture
{
protected:
    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        RegisterMainThread();
        MessageRegistry::Create();
        ASSERT_TRUE(CreateGFXTransientPools());
        mpData = SceneLightFrameData::Create(mHeap);
        ASSERT_NE(mpData, nullptr);
    }
    void TearDown() override
    {
        GFXTransientPools::ReturnFrameLists(mLists);
        DestroyGFXTransientPools();
        MessageRegistry::Destroy();
        FrameGraphFixture::TearDown();
    }
    void Fill(int32_t mode)
    {
        mpData->mMode = mode;
        LightEnvironmentArgs args;
        args.mBuild.mpHeap = &mHeap;
        args.mBuild.mpUpdates = &mUpdates;
        mManager.FillLightEnvironmentBlocks(*mpData, args);
    }
    // The buffer the group binds as its cascade table; null when it binds none.
    static QXGFXBuffer* CascadesOf(const EffectParameterGroup* group)
    {
        static const int32_t type = FindEffectParameterType("sBufferShadowCascades");
        const uint32_t* slot = group != nullptr ? group->FindSlot(type) : nullptr;
        return slot != nullptr ? GetSlotPointer<QXGFXBuffer>(slot, 0) : nullptr;
    }
    const RenderFrameUpdateList::BufferContents* ContentsOf(const QXGFXBuffer* buffer) const
    {
        for (auto* entry = mUpdates.GetBufferContents().GetHead(); entry != nullptr;
             entry = LinkedList<RenderFrameUpdateList::BufferContents, 0>::Next(entry))
            if (entry->mpBuffer == buffer)
                return entry;
        return nullptr;
    }

    GFXTransientFrameLists mLists;
    RenderFrameUpdateList mUpdates{&mHeap, &mLists, kFrame, 0};
    LightManager mManager{nullptr};
    SceneLightFrameData* mpData = nullptr;
};

TEST_F(LightEnvDefaultCascadesTest, ModeZeroGroupsWithoutAKeyLightsCascadesBindTheZeroedTable)
{
    ASSERT_GE(FindEffectParameterType("sBufferShadowCascades"), 0);
    QXGFXBuffer* own = AcquireDefaultCascadeBuffer(mUpdates); // any buffer other than the frame's table
    ASSERT_NE(own, nullptr);
    KeyLightShadowRecord key;
    key.mpCascadeBuffer = own;
    mpData->mpKeyLights = &key;
    mpData->mKeyLightCount = 1;
    mpData->mGroupRecords[2].mKeyLight = 0;
    Fill(0);

    QXGFXBuffer* table = CascadesOf(mpData->mGroupRecords[0].mpParameters);
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table, own);
    EXPECT_EQ(table->mCount, kDefaultCascadeElements);
    EXPECT_EQ(table->mStride, kDefaultCascadeElementBytes);
    const RenderFrameUpdateList::BufferContents* contents = ContentsOf(table);
    ASSERT_NE(contents, nullptr);
    ASSERT_NE(contents->mpData, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(contents->mpData);
    for (uint32_t i = 0; i < kDefaultCascadeElements * kDefaultCascadeElementBytes; ++i)
        ASSERT_EQ(bytes[i], 0u) << i;
    for (int32_t g = 0; g < SceneLightFrameData::kGroupCount; ++g)
    {
        SCOPED_TRACE(g);
        const LightEnvGroupRecord& group = mpData->mGroupRecords[g];
        EXPECT_EQ(CascadesOf(group.mpParameters), g == 2 ? own : table);
        EXPECT_EQ(CascadesOf(group.mpSecondParameters), g == 2 ? own : table);
    }

    // Mode 1 has no stand-by table: only the key light's own.
    Fill(1);
    EXPECT_EQ(CascadesOf(mpData->mGroupRecords[0].mpParameters), nullptr);
    EXPECT_EQ(CascadesOf(mpData->mGroupRecords[2].mpParameters), own);
}
} // namespace default_cascades_test
