// Runtime property sets: found or made by name, marked, and emptied or released on a reset.

#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "address/ResourceAddress.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "scene/RuntimePropertySets.h"

namespace
{
TEST(RuntimePropertySetsTest, OneNameGivesOneMarkedNeverPurgedSet)
{
    Handle<PropertySet> first = GetOrCreateCachePropertySet(Symbol("runtime_test_a"));
    Handle<PropertySet> second = GetOrCreateCachePropertySet(Symbol("RUNTIME_TEST_A"));
    ASSERT_NE(first.GetObject(), nullptr);
    EXPECT_EQ(first.GetObject(), second.GetObject());
    EXPECT_TRUE(first.GetObject()->mPropertyFlags.Test(PropertySet::ePropFlag_RunTime));
    EXPECT_NE(first.GetObject()->mModifiedFlags & PropertySet::eMod_Dirty, 0u);
    HandleObjectInfo* record = first.GetHandleObjectInfo();
    EXPECT_NE(record->mFlags & HandleObjectInfo::eFlag_NonPurgable, 0u);
    EXPECT_NE(record->mFlags & HandleObjectInfo::eFlag_Loaded, 0u);
    EXPECT_EQ(first.GetResourceAddress().GetScheme(), ResourceAddress::eScheme_VHCache);

    ReleaseCachePropertySet(first);
    EXPECT_EQ(record->mFlags & HandleObjectInfo::eFlag_NonPurgable, 0u);
    EXPECT_EQ(record->mLastTouchedFrame, 0);
    second.Clear();
    EXPECT_TRUE(DiscardCachePropertySet(first));
    EXPECT_FALSE(
        ObjCacheMgr::Get()->IsCached(ResourceAddress(Symbol("runtime_test_a"), ResourceAddress::eScheme_VHCache)));
}

TEST(RuntimePropertySetsTest, ARecordWithoutAnObjectGetsANewSet)
{
    const ResourceAddress address(Symbol("runtime_test_empty"), ResourceAddress::eScheme_VHCache);
    HandleBase bare = ObjCacheMgr::Get()->FindOrCreate(address, GetMetaClassDescription<PropertySet>());
    ASSERT_NE(bare.GetHandleObjectInfo(), nullptr);
    ASSERT_EQ(bare.GetHandleObjectInfo()->GetHandleObjectPointer(), nullptr);
    Handle<PropertySet> set = GetOrCreateCachePropertySet(Symbol("runtime_test_empty"));
    EXPECT_EQ(set.GetHandleObjectInfo(), bare.GetHandleObjectInfo());
    ASSERT_NE(set.GetObject(), nullptr);
    EXPECT_NE(set.GetHandleObjectInfo()->mFlags & HandleObjectInfo::eFlag_Loaded, 0u);
    bare.Clear();
    DiscardCachePropertySet(set);
}

TEST(RuntimePropertySetsTest, ClearingReleasesUnheldSetsAndEmptiesHeldOnes)
{
    const Symbol heldName("runtime_test_held");
    const Symbol looseName("runtime_test_loose");
    Handle<PropertySet> held = GetOrCreateCachePropertySet(heldName);
    held.GetObject()->SetKeyValue(Symbol("Gold"), 5);
    held.GetObject()->mPropertyFlags.Set(PropertySet::ePropFlag_DontSaveInSaveGames);
    GetOrCreateCachePropertySet(looseName).GetObject()->SetKeyValue(Symbol("Gold"), 1);
    // A set without the runtime bit is left alone.
    Handle<PropertySet> plain = GetOrCreateCachedSet(Symbol("runtime_test_plain"), 0);
    plain.GetObject()->SetKeyValue(Symbol("Gold"), 2);

    ClearRuntimePropertySets(false);
    EXPECT_EQ(held.GetObject()->GetNumKeys(false), 0);
    EXPECT_FALSE(held.GetObject()->mPropertyFlags.Test(PropertySet::ePropFlag_DontSaveInSaveGames));
    EXPECT_NE(held.GetHandleObjectInfo()->mFlags & HandleObjectInfo::eFlag_NonPurgable, 0u);
    EXPECT_EQ(GetOrCreateCachePropertySet(heldName).GetObject(), held.GetObject());
    EXPECT_FALSE(ObjCacheMgr::Get()->IsCached(ResourceAddress(looseName, ResourceAddress::eScheme_VHCache)));
    EXPECT_EQ(plain.GetObject()->GetNumKeys(false), 1);

    ClearRuntimePropertySets(true);
    EXPECT_EQ(held.GetHandleObjectInfo()->mFlags & HandleObjectInfo::eFlag_NonPurgable, 0u);
    DiscardCachePropertySet(held);
    DiscardCachePropertySet(plain);
}
TEST(RuntimePropertySetsTest, AnEmptyNameGetsNoSetAndLeavesTheSharedEmptyRecordAlone)
{
    // No record can be listed under an empty name: the set made for it must not be kept by, or
    // mark, the record every empty handle shares.
    HandleObjectInfo* shared = HandleObjectInfo::GetSharedEmptyRecord();
    ASSERT_NE(shared, nullptr);
    const uint32_t sharedFlags = shared->mFlags;
    Handle<PropertySet> set = GetOrCreateCachePropertySet(Symbol());
    EXPECT_EQ(set.GetObject(), nullptr);
    EXPECT_EQ(shared->mFlags, sharedFlags);
    EXPECT_EQ(shared->mFlags & HandleObjectInfo::eFlag_Loaded, 0u);
    EXPECT_EQ(shared->GetHandleObjectPointer(), nullptr);
}
} // namespace
