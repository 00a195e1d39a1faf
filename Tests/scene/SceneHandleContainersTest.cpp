// The scene's handle types and the containers of scene handles: what start-up describes, the stored
// form of locked scene handles, and arrays of locked handles keeping the lock counts balanced.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "containers/DCArray.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "scene/SceneContainers.h"
#include "support/MetaStreamTestSupport.h"
#include "support/MetaTestSupport.h"

namespace
{
HandleLock<Scene> LockedScene(const char* name)
{
    return HandleLock<Scene>(Handle<Scene>(ResourceAddress(Symbol(name), ResourceAddress::eScheme_Locator)));
}

HandleObjectInfo* RecordOf(const char* name)
{
    return Handle<Scene>(ResourceAddress(Symbol(name), ResourceAddress::eScheme_Locator)).GetHandleObjectInfo();
}

std::vector<int32_t> SortedOperationIds(MetaClassDescription* d)
{
    std::vector<int32_t> ids = OperationIds(d);
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(SceneHandleContainersTest, StartUpDescribesTheHandlesAndContainersOfScenes)
{
    const std::vector<int32_t> kArrayOps = {9, 10, 15, 23, 54, 74, 75};
    const std::vector<int32_t> kListOps = {9, 15, 74, 75};
    struct Case
    {
        const char* name;
        uint32_t flags;
        std::vector<int32_t> operations;
        std::vector<std::string> members;
    };
    const Case cases[] = {
        {"Handle<Scene>", 0x20004, {6, 9, 10, 13, 15, 24, 48, 54, 74}, {"Baseclass_HandleBase"}},
        {"HandleLock<Scene>", 0x4, {6, 9, 10, 15, 74}, {}},
        {"DCArray<Handle<Scene>>", 0x100, kArrayOps, {"Baseclass_ContainerInterface", "mSize", "mCapacity"}},
        {"DCArray<HandleLock<Scene>>", 0x100, kArrayOps, {"Baseclass_ContainerInterface", "mSize", "mCapacity"}},
        {"List<Handle<Scene>>", 0x100, kListOps, {"Baseclass_ContainerInterface"}},
        {"List<HandleLock<Scene>>", 0x100, kListOps, {"Baseclass_ContainerInterface"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MetaClassDescription* d = FindMetaClassDescription(Symbol(c.name));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->mFlags & ~uint32_t(MetaClassDescription::eFlag_Initialised), c.flags);
        EXPECT_EQ(SortedOperationIds(d), c.operations);
        EXPECT_EQ(MemberNames(d), c.members);
    }
    EXPECT_EQ(GetMetaClassDescription<DCArray<HandleLock<Scene>>>(),
              FindMetaClassDescription(Symbol("DCArray<HandleLock<Scene>>")));
}

// A name without an extension names a scene resource.
TEST(SceneHandleContainersTest, TextWithoutExtensionNamesASceneResource)
{
    Handle<Scene> handle;
    String text("handles_intro");
    PerformMetaOperation(&handle, GetMetaClassDescription<Handle<Scene>>(), nullptr, eMetaOpId_FromString, nullptr,
                         &text);
    EXPECT_EQ(handle.GetObjectName(), Symbol("handles_intro.scene"));
}

TEST(SceneHandleContainersTest, StoredLockedScenesReadBackLockedOnceEach)
{
    const char* const names[] = {"handles_kept_a.scene", "handles_kept_b.scene"};
    DCArray<HandleLock<Scene>> written;
    for (const char* name : names)
        *written.AddDefault() = LockedScene(name);
    int32_t writeResult = 0;
    const Bytes bytes = WriteObject(written, &writeResult);
    ASSERT_EQ(writeResult, eMetaOp_Succeed);
    ASSERT_EQ(RecordOf(names[0])->GetLockCount(), 1);

    {
        DCArray<HandleLock<Scene>> read;
        ASSERT_EQ(ReadObject(bytes, read), eMetaOp_Succeed);
        ASSERT_EQ(read.GetSize(), 2);
        for (int32_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(read[i].GetHandleObjectInfo(), written[i].GetHandleObjectInfo()) << names[i];
            EXPECT_EQ(RecordOf(names[i])->GetLockCount(), 2) << names[i];
        }
    }
    for (const char* name : names)
        EXPECT_EQ(RecordOf(name)->GetLockCount(), 1) << name;
}

TEST(SceneHandleContainersTest, ReadingIntoAHeldLockMovesTheLockToTheRecordRead)
{
    HandleLock<Scene> stored = LockedScene("handles_read.scene");
    const Bytes bytes = WriteObject(stored);
    HandleLock<Scene> target = LockedScene("handles_held.scene");
    ASSERT_EQ(RecordOf("handles_held.scene")->GetLockCount(), 1);

    ASSERT_EQ(ReadObject(bytes, target), eMetaOp_Succeed);
    EXPECT_EQ(target.GetHandleObjectInfo(), RecordOf("handles_read.scene"));
    EXPECT_EQ(RecordOf("handles_held.scene")->GetLockCount(), 0);
    EXPECT_EQ(RecordOf("handles_read.scene")->GetLockCount(), 2);
    target.Clear();
    EXPECT_EQ(RecordOf("handles_read.scene")->GetLockCount(), 1);
}

// Copies, assignments (also onto itself) and truncation of locked arrays take and drop exactly one
// lock per element; an assignment keeps a larger block the target already has.
TEST(SceneHandleContainersTest, ArraysOfLockedScenesKeepTheLockCountsBalanced)
{
    HandleObjectInfo* a = RecordOf("handles_copy_a.scene");
    HandleObjectInfo* b = RecordOf("handles_copy_b.scene");
    DCArray<HandleLock<Scene>> source;
    *source.AddDefault() = LockedScene("handles_copy_a.scene");
    *source.AddDefault() = LockedScene("handles_copy_b.scene");
    ASSERT_EQ(a->GetLockCount(), 1);

    {
        DCArray<HandleLock<Scene>> copy(source);
        EXPECT_EQ(copy.GetSize(), 2);
        EXPECT_EQ(a->GetLockCount(), 2);
        EXPECT_EQ(b->GetLockCount(), 2);
    }
    EXPECT_EQ(a->GetLockCount(), 1);

    DCArray<HandleLock<Scene>> roomy;
    ASSERT_TRUE(roomy.AddCapacity(source.mCapacity + 8));
    const int32_t roomyCapacity = roomy.mCapacity;
    const HandleLock<Scene>* roomyStorage = roomy.mpStorage;
    roomy = source;
    EXPECT_EQ(roomy.GetSize(), 2);
    EXPECT_EQ(roomy.mCapacity, roomyCapacity);
    EXPECT_EQ(roomy.mpStorage, roomyStorage);
    EXPECT_EQ(a->GetLockCount(), 2);

    DCArray<HandleLock<Scene>>& same = roomy;
    roomy = same;
    EXPECT_EQ(roomy.GetSize(), 2);
    EXPECT_EQ(roomy[1].GetHandleObjectInfo(), b);
    EXPECT_EQ(a->GetLockCount(), 2);
    EXPECT_EQ(b->GetLockCount(), 2);

    roomy.Truncate(1);
    EXPECT_EQ(a->GetLockCount(), 2);
    EXPECT_EQ(b->GetLockCount(), 1);
    roomy.Truncate(0);
    EXPECT_EQ(a->GetLockCount(), 1);

    // Removing the first element moves the later ones down and lets go of its lock only.
    DCArray<HandleLock<Scene>> removing(source);
    removing.RemoveElement(0);
    ASSERT_EQ(removing.GetSize(), 1);
    EXPECT_EQ(removing[0].GetHandleObjectInfo(), b);
    EXPECT_EQ(a->GetLockCount(), 1);
    EXPECT_EQ(b->GetLockCount(), 2);
}

// A scene handle converted into a locked one moves the lock from the record held before.
TEST(SceneHandleContainersTest, ConvertingASceneHandleIntoALockMovesTheLock)
{
    HandleLock<Scene> lock = LockedScene("handles_convert_old.scene");
    Handle<Scene> source(ResourceAddress(Symbol("handles_convert_new.scene"), ResourceAddress::eScheme_Locator));
    MetaOperationConvertFrom from;
    from.mpFrom = &source;
    from.mpFromDescription = GetMetaClassDescription<Handle<Scene>>();
    EXPECT_EQ(PerformMetaOperation(&lock, GetMetaClassDescription<HandleLock<Scene>>(), nullptr, eMetaOpId_ConvertFrom,
                                   &MetaOperation_ConvertFrom_Default, &from),
              eMetaOp_Succeed);
    EXPECT_EQ(lock.GetHandleObjectInfo(), source.GetHandleObjectInfo());
    EXPECT_EQ(RecordOf("handles_convert_old.scene")->GetLockCount(), 0);
    EXPECT_EQ(RecordOf("handles_convert_new.scene")->GetLockCount(), 1);
}
} // namespace
