// Data that ends before an object's members do is not an object: the read fails, and the innermost
// object whose members ran out is named once. Counts inside a block are held against the block's
// end, not only the section's.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MetaStreamTestTypes.h"
#include "containers/DCArray.h"
#include "support/ConsoleCapture.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// Text and an object first, plain numbers last: a cut among the numbers leaves nothing after it to
// fail on its own.
struct CutTestRecord
{
    String name;
    TestAB inner;
    int32_t count = 0;
    float weight = 0.0f;
    bool flag = false;
};

struct CutTestArray
{
    DCArray<float> values;
    int32_t after = 0;
};
} // namespace

template <>
struct MetaTypeDescriber<CutTestRecord>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[5];
        BeginDescription<CutTestRecord>(d, "CutTestRecord");
        AddMemberRows(d, sMembers,
                      {{"name", offsetof(CutTestRecord, name), &GetMetaClassDescription<String>},
                       {"inner", offsetof(CutTestRecord, inner), &GetMetaClassDescription<TestAB>},
                       {"count", offsetof(CutTestRecord, count), &GetMetaClassDescription<int>},
                       {"weight", offsetof(CutTestRecord, weight), &GetMetaClassDescription<float>},
                       {"flag", offsetof(CutTestRecord, flag), &GetMetaClassDescription<bool>}});
    }
};

template <>
struct MetaTypeDescriber<CutTestArray>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[2];
        BeginDescription<CutTestArray>(d, "CutTestArray");
        AddMemberRows(d, sMembers,
                      {{"values", offsetof(CutTestArray, values), &GetMetaClassDescription<DCArray<float>>},
                       {"after", offsetof(CutTestArray, after), &GetMetaClassDescription<int>}});
    }
};

namespace
{
class MetaStreamCutDataTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSerialisation(); }
};

TEST_F(MetaStreamCutDataTest, ASectionEndingBeforeTheMembersFailsNamingTheType)
{
    CutTestRecord record;
    record.name = "a record";
    record.inner.a = 2.5f;
    record.inner.b = "inner text";
    record.count = 41;
    record.weight = 0.75f;
    record.flag = true;
    const Bytes stream = WriteObject(record);
    const uint32_t full = ReadU32(stream, 4);
    for (uint32_t keep = 0; keep < full; ++keep)
    {
        SCOPED_TRACE(keep);
        ConsoleCapture console;
        CutTestRecord back;
        EXPECT_NE(ReadObject(WithDefaultSectionCut(stream, keep), back), eMetaOp_Succeed);
        int reports = 0;
        for (const std::string& line : console.TextsOf("MetaStream"))
        {
            if (line.find("ends before the members of") == std::string::npos)
                continue;
            ++reports;
            EXPECT_TRUE(line.find("CutTestRecord") != std::string::npos || line.find("TestAB") != std::string::npos)
                << line;
        }
        EXPECT_EQ(reports, 1);
    }
    // The whole section reads, and says nothing.
    ConsoleCapture console;
    CutTestRecord back;
    ASSERT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    EXPECT_TRUE(console.TextsOf("MetaStream").empty());
    EXPECT_EQ(back.count, 41);
    EXPECT_EQ(back.weight, 0.75f);
    EXPECT_TRUE(back.flag);
    EXPECT_STREQ(back.inner.b.c_str(), "inner text");
}

TEST_F(MetaStreamCutDataTest, ACountPastItsBlockFailsThoughTheSectionHoldsMore)
{
    CutTestArray object;
    for (float value : {1.0f, 2.0f, 3.0f})
        *object.values.AddDefault() = value;
    object.after = 7;
    const Bytes stream = WriteObject(object);
    const size_t header = 20 + 12 * static_cast<size_t>(ReadU32(stream, 16));
    // The array's block size, then its count.
    ASSERT_EQ(ReadU32(stream, header + 4), 3u);
    CutTestArray back;
    ASSERT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    ASSERT_EQ(back.values.mSize, 3);
    for (uint32_t count : {4u, 5u})
    {
        Bytes hostile = stream;
        std::memcpy(hostile.data() + header + 4, &count, 4);
        CutTestArray read;
        EXPECT_NE(ReadObject(hostile, read), eMetaOp_Succeed) << count;
    }
}
} // namespace
