// Regression tests of records, handles and the table against unsound inputs and races.

#include <gtest/gtest.h>

#include "ObjCacheTestSupport.h"
#include "meta/MetaRegistration.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

namespace
{
using Info = HandleObjectInfo;

class RecordFaultsTest : public ObjCacheTest
{
};

HandleBase* gGrabbed = nullptr;
MetaOperationDescription sGrabOp;

// Runs while the table's removal unloads the record: another holder appears.
int32_t GrabOnClear(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (gGrabbed != nullptr)
        gGrabbed->SetObject(static_cast<HandleObjectInfo*>(pUserData));
    return eMetaOp_Succeed;
}

struct GrabbedThing
{
    int32_t mValue = 0;
};
} // namespace

template <>
struct MetaTypeName<GrabbedThing>
{
    static constexpr const char* kName = "GrabbedThing";
};

namespace
{
TEST_F(RecordFaultsTest, RemovalLeavesARecordThatGainedAReferenceMeanwhile)
{
    MetaClassDescription* type = GetMetaClassDescription<GrabbedThing>();
    if (type->GetOperation(eMetaOpId_HandleObjectCleared) == nullptr)
    {
        sGrabOp = {eMetaOpId_HandleObjectCleared, &GrabOnClear, nullptr};
        type->AddOperation(&sGrabOp);
    }
    HandleBase grabbed;
    Info* record = nullptr;
    {
        HandleBase handle = Table()->InsertObject(ResourceAddress("grab.thing"), new GrabbedThing(), type);
        record = handle.GetHandleObjectInfo();
    }
    ASSERT_EQ(record->GetRefCount(), 1);
    gGrabbed = &grabbed;
    EXPECT_FALSE(Table()->RemoveUnreferenced(record));
    gGrabbed = nullptr;
    EXPECT_EQ(grabbed.GetHandleObjectInfo(), record);
    EXPECT_TRUE(grabbed.IsInTable());
    EXPECT_EQ(Table()->Find(ResourceAddress("grab.thing")).GetHandleObjectInfo(), record);
}

TEST_F(RecordFaultsTest, LoadingAndAsyncCompletionNeverDeleteAnExternalObject)
{
    CacheItem outside;
    const int32_t live = CacheItem::sLive;
    HandleBase handle = Table()->AddTemporary(&outside, ItemType(), false, Symbol("outside.item"));
    Info* record = handle.GetHandleObjectInfo();
    ASSERT_NE(record->mFlags & Info::eFlag_ExternalObject, 0u);
    record->mFlags &= ~static_cast<uint32_t>(Info::eFlag_Loaded);
    record->Load();
    EXPECT_EQ(CacheItem::sLive, live);

    record->SetObject(&outside);
    record->mFlags &= ~static_cast<uint32_t>(Info::eFlag_Loaded);
    CacheItem* replacement = new CacheItem();
    record->CompleteAsyncLoad(replacement, 10);
    EXPECT_EQ(CacheItem::sLive, live + 1);
    EXPECT_EQ(record->GetObject(), replacement);
    record->SetObject(nullptr);
    delete replacement;
}

// A stream over the bytes a writer produced.
class HandleBytes
{
public:
    explicit HandleBytes(void (*write)(MetaStream&))
    {
        mStream = CreateMemoryStream(ResourceAddress("handle-bytes", ResourceAddress::eScheme_Memory), nullptr);
        MetaStream out;
        EXPECT_TRUE(out.Attach(mStream, eMetaStreamMode_Write, MetaStreamParams()));
        write(out);
        out.Close();
    }
    int32_t ReadInto(HandleBase& handle)
    {
        MetaStream in;
        if (!in.Attach(mStream, eMetaStreamMode_Read, MetaStreamParams()))
            return -1;
        const int32_t result = PerformMetaOperation(&handle, GetMetaClassDescription<HandleBase>(), nullptr,
                                                    eMetaOpId_Serialize, nullptr, &in);
        in.Close();
        return result;
    }
    Ptr<DataStream> mStream;
};

TEST_F(RecordFaultsTest, HandleReadsFailForUnknownTypesAndCutData)
{
    const struct
    {
        const char* why;
        void (*write)(MetaStream&);
    } cases[] = {
        {"unknown type hash",
         [](MetaStream& s) {
             Symbol name("unknown.thing");
             uint64_t hash = 0x1234567887654321ull;
             s.SerializeSymbol(&name);
             s.SerializeUInt64(&hash);
         }},
        {"name without its type",
         [](MetaStream& s) {
             Symbol name("cut.item");
             s.SerializeSymbol(&name);
         }},
        {"nothing at all", [](MetaStream&) {}},
    };
    for (const auto& c : cases)
    {
        HandleBytes bytes(c.write);
        HandleBase handle;
        EXPECT_EQ(bytes.ReadInto(handle), eMetaOp_Fail) << c.why;
        EXPECT_TRUE(handle.IsNull()) << c.why;
    }
    EXPECT_TRUE(Table()->Find(ResourceAddress("unknown.thing")).IsEmpty());
}
} // namespace
