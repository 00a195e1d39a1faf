#include <gtest/gtest.h>

#include <vector>

#include "ResourceTestSupport.h"
#include "core/text/String.h"
#include "resources/HandleTypeSupport.h"
#include "streams/MetaStream.h"

namespace
{
// A meta stream that keeps the values handed to it, so the handle's stream form can be read
// exactly as written, in any version and as a JSON stream.
class RecordingStream : public MetaStream
{
public:
    RecordingStream(int32_t mode, int32_t version, int type = 0) : mType(type)
    {
        mMode = mode;
        mStreamVersion = version;
    }
    ~RecordingStream() override { mMode = eMetaStreamMode_Closed; }

    int GetStreamType() override { return mType; }
    void SerializeSymbol(Symbol* pValue) override
    {
        mSymbolCalls++;
        uint64_t value = pValue->GetCRC();
        SerializeUInt64(&value);
        pValue->SetCRC(value);
    }
    void SerializeUInt64(uint64_t* pValue) override
    {
        if (IsWrite())
            mValues.push_back(*pValue);
        else
            *pValue = mNext < mValues.size() ? mValues[mNext++] : 0;
    }
    bool SerializeString(String* pValue) override
    {
        if (IsWrite())
            mStrings.push_back(*pValue);
        else
            *pValue = mNextString < mStrings.size() ? mStrings[mNextString++] : String();
        return true;
    }
    // Values left to read stand for the bytes left in the section.
    bool CountFits(int64_t count, uint32_t) override
    {
        return !IsRead() || count <= 0 || mNext + static_cast<size_t>(count) <= mValues.size();
    }

    int mType;
    int32_t mSymbolCalls = 0;
    std::vector<uint64_t> mValues;
    size_t mNext = 0;
    std::vector<String> mStrings;
    size_t mNextString = 0;
};

class HandleSerializeTest : public ResourceTableTest
{
protected:
    int32_t Untyped(HandleBase& handle, MetaStream& stream)
    {
        return PerformMetaOperation(&handle, GetMetaClassDescription<HandleBase>(), nullptr, eMetaOpId_Serialize,
                                    nullptr, &stream);
    }
    int32_t Typed(Handle<TestScene>& handle, MetaStream& stream)
    {
        return PerformMetaOperation(&handle, GetMetaClassDescription<Handle<TestScene>>(), nullptr, eMetaOpId_Serialize,
                                    nullptr, &stream);
    }
};

TEST_F(HandleSerializeTest, UntypedHandlesWriteNameAndTypeAndReadThemBack)
{
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("stored.chore"), ChoreType());
    RecordingStream out(eMetaStreamMode_Write, 6);
    EXPECT_EQ(Untyped(handle, out), eMetaOp_Succeed);
    ASSERT_EQ(out.mValues.size(), 2u);
    EXPECT_EQ(out.mValues[0], Symbol("stored.chore").GetCRC());
    EXPECT_EQ(out.mValues[1], ChoreType()->mHash);

    const HandleBase original = handle;
    EraseAllRecords();
    handle.Clear();
    RecordingStream in(eMetaStreamMode_Read, 6);
    in.mValues = out.mValues;
    HandleBase read;
    EXPECT_EQ(Untyped(read, in), eMetaOp_Succeed);
    EXPECT_EQ(read.GetObjectName(), Symbol("stored.chore"));
    EXPECT_EQ(read.GetTypeDescription(), ChoreType());
}

TEST_F(HandleSerializeTest, RecordsWithoutTypeWriteNoNameAndReadingNoNameChangesNothing)
{
    HandleBase untyped = Table()->FindOrCreateHandle(ResourceAddress("typeless.x"), nullptr);
    RecordingStream out(eMetaStreamMode_Write, 6);
    Untyped(untyped, out);
    ASSERT_EQ(out.mValues.size(), 1u);
    EXPECT_EQ(out.mValues[0], 0u);

    HandleBase target = Table()->FindOrCreateHandle(ResourceAddress("kept.scene"), SceneType());
    RecordingStream in(eMetaStreamMode_Read, 6);
    in.mValues = out.mValues;
    Untyped(target, in);
    EXPECT_EQ(target.GetObjectName(), Symbol("kept.scene"));
}

TEST_F(HandleSerializeTest, OldStreamsHoldTheNameText)
{
    RecordingStream in(eMetaStreamMode_Read, 4);
    in.mStrings = {String("Old.chore"), String("/etc/passwd.chore")};
    HandleBase read;
    Untyped(read, in);
    EXPECT_EQ(read.GetTypeDescription(), ChoreType());
    EXPECT_EQ(read.GetObjectName(), Symbol("old.chore"));
    // A file path from a file is no resource name.
    Untyped(read, in);
    EXPECT_TRUE(read.IsEmpty());
}

TEST_F(HandleSerializeTest, TypedHandlesWriteOnlyTheName)
{
    Handle<TestScene> handle = Handle<TestScene>::HandleFromName(Symbol("typed.scene"));
    RecordingStream out(eMetaStreamMode_Write, 6);
    EXPECT_EQ(Typed(handle, out), eMetaOp_Succeed);
    ASSERT_EQ(out.mValues.size(), 1u);
    EXPECT_EQ(out.mValues[0], Symbol("typed.scene").GetCRC());

    Handle<TestScene> null;
    RecordingStream nullOut(eMetaStreamMode_Write, 6);
    Typed(null, nullOut);
    EXPECT_EQ(nullOut.mValues, std::vector<uint64_t>{0});
    Handle<TestScene> kept = handle;
    RecordingStream nullIn(eMetaStreamMode_Read, 6);
    nullIn.mValues = nullOut.mValues;
    Typed(kept, nullIn);
    EXPECT_EQ(kept.GetObjectName(), Symbol("typed.scene")); // not cleared
}

TEST_F(HandleSerializeTest, TypedReadingFollowsVersionAndStreamType)
{
    const struct
    {
        int32_t version;
        int type;
        bool readsSymbol;
    } cases[] = {{4, 0, false}, {5, 0, true}, {2, 1, true}, {4, 1, true}};
    for (const auto& c : cases)
    {
        RecordingStream in(eMetaStreamMode_Read, c.version, c.type);
        in.mValues = {Symbol("from-symbol.scene").GetCRC()};
        in.mStrings = {String("From-Text.scene")};
        Handle<TestScene> handle;
        EXPECT_EQ(Typed(handle, in), eMetaOp_Succeed);
        EXPECT_EQ(handle.GetObjectName(), Symbol(c.readsSymbol ? "from-symbol.scene" : "from-text.scene"))
            << c.version << " " << c.type;
        EXPECT_EQ(handle.GetTypeDescription(), SceneType());
    }
}
} // namespace
