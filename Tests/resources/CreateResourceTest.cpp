// Creating a resource in a concrete location: the stream comes from the location kind, and a handle
// record that already names the new resource is told where it now lives.

#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "core/text/String.h"
#include "resources/HandleBase.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"

namespace
{
// A location that can create: each created name is held from then on, over a fixed buffer.
class CreatingLocation : public TestLocation
{
public:
    explicit CreatingLocation(const char* directory) : TestLocation(directory) {}

    Ptr<DataStream> Create(const String& fileName, ResourceOpenMode mode) override
    {
        ++mCreates;
        mLastMode = mode;
        if (mRefuse)
            return Ptr<DataStream>();
        Add(fileName.c_str());
        return CreateBufferStream(GetAddress().CreateChild(Symbol(fileName)), mBytes, sizeof(mBytes));
    }

    uint8_t mBytes[16] = {};
    int mCreates = 0;
    ResourceOpenMode mLastMode = ResourceOpenMode::None;
    bool mRefuse = false;
};

class CreateResourceTest : public ResourceTableTest
{
};

TEST_F(CreateResourceTest, BaseLocationOpensAndCreatesNothing)
{
    TestLocation location("/plain/");
    location.Add("held.scene");
    EXPECT_FALSE(location.Open(Symbol("held.scene"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting));
    EXPECT_FALSE(location.Create(String("new.scene"), ResourceOpenMode::Write));
    EXPECT_FALSE(location.CreateResource(String("new.scene"), ResourceOpenMode::Write));
}

TEST_F(CreateResourceTest, NameNoRecordKnowsCreatesTheStreamAndTouchesNoRecord)
{
    CreatingLocation location("/create-plain/");
    const int32_t before = Table()->GetCount();
    Ptr<DataStream> stream = location.CreateResource(String("Fresh.Scene"), ResourceOpenMode::Write);
    ASSERT_TRUE(stream);
    EXPECT_EQ(location.mCreates, 1);
    EXPECT_EQ(location.mLastMode, ResourceOpenMode::Write);
    EXPECT_EQ(stream->GetAddress(), location.GetAddress().CreateChild(Symbol("fresh.scene")));
    EXPECT_EQ(Table()->GetCount(), before);
    EXPECT_FALSE(Table()->Contains(ResourceAddress("fresh.scene")));
}

TEST_F(CreateResourceTest, RecordNamingTheNewResourceFindsItsLocation)
{
    CreatingLocation location("/create-record/");
    // Named before the resource exists: no location holds it yet.
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("later.scene"), SceneType());
    ASSERT_FALSE(handle.IsEmpty());
    EXPECT_FALSE(handle.GetLocation());

    ASSERT_TRUE(location.CreateResource(String("Later.scene"), ResourceOpenMode::Write));
    EXPECT_EQ(handle.GetLocation().Get(), &location);
    EXPECT_EQ(handle.GetLocationAddress(), location.GetAddress());
}

TEST_F(CreateResourceTest, RefusedCreateReturnsNullAndResolvesNothing)
{
    CreatingLocation location("/create-refused/");
    location.mRefuse = true;
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("never.scene"), SceneType());
    EXPECT_FALSE(location.CreateResource(String("never.scene"), ResourceOpenMode::Write));
    EXPECT_EQ(location.mCreates, 1);
    EXPECT_FALSE(handle.GetLocation());
}
} // namespace
