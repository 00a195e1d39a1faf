// Records found by name follow mounts: a record left unfound finds a location mounted later, and one
// whose location is unmounted lets go of it and finds the file where it is mounted next.
#include <gtest/gtest.h>

#include "LocationTestSupport.h"
#include "ResourceTestSupport.h"
#include "address/ResourceRootLocation.h"
#include "resources/HandleBase.h"

namespace
{

class MountRelocationTest : public ResourceTableTest
{
protected:
    void TearDown() override
    {
        EraseAllRecords();
        for (HeldNamesLocation* location : {&mFirst, &mSecond})
            Unmount(*location);
        ResourceTableTest::TearDown();
    }
    static void Mount(HeldNamesLocation& location)
    {
        ASSERT_TRUE(GetRootLocation()->AddChild(Symbol("mounted"), 50, Ptr<ResourceLogicalLocation>(&location)));
    }
    static void Unmount(HeldNamesLocation& location)
    {
        GetRootLocation()->RemoveChild(Symbol("mounted"), Ptr<ResourceLogicalLocation>(&location));
    }
    static ResourceConcreteLocation* LocationOf(const HandleBase& handle)
    {
        return handle.GetHandleObjectInfo()->GetLocation().Get();
    }

    HeldNamesLocation mFirst{"/first-mount/"};
    HeldNamesLocation mSecond{"/second-mount/"};
};

TEST_F(MountRelocationTest, AnUnfoundRecordFindsALocationMountedLater)
{
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("late.scene"), SceneType());
    ASSERT_NE(handle.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(handle.GetObject(), nullptr);
    EXPECT_TRUE(handle.HasLoadFailed());

    mFirst.Hold("late.scene");
    Mount(mFirst);
    EXPECT_EQ(LocationOf(handle), &mFirst);
    EXPECT_FALSE(handle.HasLoadFailed());
    EXPECT_NE(handle.GetObject(), nullptr);
}

TEST_F(MountRelocationTest, ARecordOfAnUnmountedLocationFindsTheFileMountedElsewhere)
{
    mFirst.Hold("moved.scene").Hold("kept.scene");
    Mount(mFirst);
    HandleBase moved = Table()->FindOrCreateHandle(ResourceAddress("moved.scene"), SceneType());
    HandleBase kept = Table()->FindOrCreateHandle(ResourceAddress("kept.scene"), SceneType());
    ASSERT_EQ(LocationOf(moved), &mFirst);
    void* keptObject = kept.GetObject();
    ASSERT_NE(keptObject, nullptr);

    // The folder goes: its names with it.
    Unmount(mFirst);
    mFirst.mNames.clear();
    EXPECT_EQ(LocationOf(moved), nullptr);
    EXPECT_EQ(moved.GetObject(), nullptr);
    EXPECT_TRUE(moved.HasLoadFailed());
    // A loaded record keeps its object and its location until it unloads.
    EXPECT_EQ(LocationOf(kept), &mFirst);
    EXPECT_EQ(kept.GetObject(), keptObject);

    mSecond.Hold("moved.scene");
    Mount(mSecond);
    EXPECT_EQ(LocationOf(moved), &mSecond);
    EXPECT_NE(moved.GetObject(), nullptr);
    EXPECT_FALSE(moved.HasLoadFailed());
}

} // namespace
