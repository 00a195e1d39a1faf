#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/EnumWrappers.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "support/MetaTestSupport.h"

namespace
{
class EnumWrapperTest : public MetaTypesTest
{
};

struct WrapperCase
{
    const char* mpName;
    MetaClassDescription* (*mpGetter)();
    int32_t mValueCount;
    const char* mpFirstName; // declared first: last in the value list
    const char* mpLastName;  // declared last: head of the value list
};

const WrapperCase kWrappers[] = {
    {"EnumMeshDebugRenderType", &GetMetaClassDescription<EnumMeshDebugRenderType>, 2, "eMeshRender_Solid",
     "eMeshRender_Wirefame"},
    {"EnumPlatformType", &GetMetaClassDescription<EnumPlatformType>, 16, "ePlatform_None", "ePlatform_Count"},
    {"RecordingUtils::EnumRecordingStatus", &GetMetaClassDescription<RecordingUtils::EnumRecordingStatus>, 4,
     "Not Recorded", "Delivered"},
};

TEST_F(EnumWrapperTest, DescriptionsHaveTheWrapperShape)
{
    for (const WrapperCase& c : kWrappers)
    {
        SCOPED_TRACE(c.mpName);
        MetaClassDescription* d = c.mpGetter();
        EXPECT_EQ(d->GetName(), String(c.mpName));
        EXPECT_EQ(d->mHash, Symbol(c.mpName).GetCRC());
        EXPECT_EQ(FindMetaClassDescription(Symbol(c.mpName)), d);
        EXPECT_EQ(d->mFlags & 0xFFFFFFu, 0x8008u);
        EXPECT_EQ(d->mClassSize, 4);
        MetaMemberDescription* value = d->mpFirstMember;
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value->mpName, "mVal");
        EXPECT_EQ(value->mFlags, 0x40u);
        EXPECT_EQ(value->mpMemberDesc, GetMetaClassDescription<int>());
        MetaMemberDescription* base = value->mpNextMember;
        ASSERT_NE(base, nullptr);
        EXPECT_STREQ(base->mpName, "Baseclass_EnumBase");
        EXPECT_EQ(base->mFlags, 0x10u);
        EXPECT_EQ(base->mOffset, value->mOffset);
        EXPECT_EQ(base->mpNextMember, nullptr);
        int32_t count = 0;
        const char* last = nullptr;
        for (MetaEnumDescription* e = value->mpEnumDescriptions; e; e = e->mpNext, ++count)
            last = e->mpEnumName;
        EXPECT_EQ(count, c.mValueCount);
        EXPECT_STREQ(value->mpEnumDescriptions->mpEnumName, c.mpLastName);
        EXPECT_STREQ(last, c.mpFirstName);
        EXPECT_EQ(OperationIds(d), (std::vector<int32_t>{6, 10, 23, 9}));
    }
}

TEST_F(EnumWrapperTest, FromStringMatchesNamesExactly)
{
    MetaClassDescription* d = GetMetaClassDescription<EnumMeshDebugRenderType>();
    struct Case
    {
        const char* mpText;
        int32_t mResult;
        int32_t mValue;
    } cases[] = {
        {"eMeshRender_Wirefame", 1, 2}, {"eMeshRender_Solid", 1, 1}, {"emeshrender_solid", 0, 7},
        {"eMeshRender_Solid ", 0, 7},   {"eMeshRender_Soli", 0, 7},  {"", 0, 7},
    };
    for (const Case& c : cases)
    {
        EnumMeshDebugRenderType value{};
        value.mVal = 7;
        String text(c.mpText);
        EXPECT_EQ(PerformMetaOperation(&value, d, nullptr, eMetaOpId_FromString, nullptr, &text), c.mResult)
            << c.mpText;
        EXPECT_EQ(value.mVal, c.mValue) << c.mpText;
    }
}

TEST_F(EnumWrapperTest, UnnamedIntegerConvertsButHasNoText)
{
    MetaClassDescription* d = GetMetaClassDescription<EnumPlatformType>();
    EnumPlatformType value{};
    value.mVal = 2;
    int32_t source = 99;
    MetaOperationConvertFrom from{&source, GetMetaClassDescription<int>()};
    EXPECT_EQ(PerformMetaOperation(&value, d, nullptr, eMetaOpId_ConvertFrom, nullptr, &from), 1);
    EXPECT_EQ(value.mVal, 99);
    String text("before");
    EXPECT_EQ(PerformMetaOperation(&value, d, nullptr, eMetaOpId_ToString, nullptr, &text), 0);
    EXPECT_EQ(text, String("before"));
    value.mVal = 14;
    EXPECT_EQ(PerformMetaOperation(&value, d, nullptr, eMetaOpId_ToString, nullptr, &text), 1);
    EXPECT_EQ(text, String("ePlatform_Win10"));
}

TEST_F(EnumWrapperTest, EquivalenceComparesTheValues)
{
    MetaClassDescription* d = GetMetaClassDescription<RecordingUtils::EnumRecordingStatus>();
    RecordingUtils::EnumRecordingStatus a{}, b{};
    a.mVal = 3;
    b.mVal = 3;
    MetaOperationEquivalence record{false, &b};
    PerformMetaOperation(&a, d, nullptr, eMetaOpId_Equivalence, nullptr, &record);
    EXPECT_TRUE(record.mbEqual);
    b.mVal = 2;
    PerformMetaOperation(&a, d, nullptr, eMetaOpId_Equivalence, nullptr, &record);
    EXPECT_FALSE(record.mbEqual);
}

TEST_F(EnumWrapperTest, ObjectFunctionsCopyFourBytes)
{
    MetaClassDescription* d = GetMetaClassDescription<EnumPlatformType>();
    EnumPlatformType source{};
    source.mVal = 11;
    EnumPlatformType copy{};
    d->CopyConstruct(&copy, &source);
    EXPECT_EQ(copy.mVal, 11);
    void* made = d->New();
    ASSERT_NE(made, nullptr);
    d->Delete(made);
}
} // namespace
