// Guides: their serial numbers, their description and the conversion from a float.

#include <gtest/gtest.h>

#include "animation/Guide.h"
#include "containers/DCArray.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"

namespace
{

TEST(GuideTest, EveryConstructedGuideTakesTheNextSerial)
{
    const int32_t next = Guide::PeekNextSerial();
    const Guide a;
    const Guide b(2.5f);
    const Guide c(b);
    EXPECT_EQ(a.mSerial, next);
    EXPECT_EQ(b.mSerial, next + 1);
    EXPECT_EQ(c.mSerial, next + 2);
    EXPECT_EQ(b.m_Time, 2.5f);
    EXPECT_EQ(c.m_Time, 2.5f);
    EXPECT_EQ(a.m_Bitfield, 0);
    EXPECT_EQ(a.m_AutoActRole, 0);
}

TEST(GuideTest, AFloatConvertsIntoTheTimeAlone)
{
    MetaClassDescription* type = GetMetaClassDescription<Guide>();
    struct ConvertCase
    {
        const char* mpName;
        MetaClassDescription* mpSource;
        bool mNullSource;
        float mTime;
        bool mByDefault; // the result is the default conversion's
    };
    float source = 2.5f;
    int32_t integer = 3;
    const ConvertCase cases[] = {
        {"float", GetMetaClassDescription<float>(), false, 2.5f, false},
        {"null float", GetMetaClassDescription<float>(), true, 0.0f, false},
        {"int", GetMetaClassDescription<int32_t>(), false, 0.0f, true},
    };
    for (const ConvertCase& c : cases)
    {
        Guide guide;
        guide.m_Bitfield = 7;
        guide.m_AutoActRole = 1;
        void* from = c.mpSource == GetMetaClassDescription<float>() ? static_cast<void*>(&source) : &integer;
        MetaOperationConvertFrom request{c.mNullSource ? nullptr : from, c.mpSource};
        Guide reference;
        const int32_t expected =
            c.mByDefault ? MetaOperation_ConvertFrom_Default(&reference, type, nullptr, &request) : eMetaOp_Succeed;
        EXPECT_EQ(PerformMetaOperation(&guide, type, nullptr, eMetaOpId_ConvertFrom, nullptr, &request), expected)
            << c.mpName;
        EXPECT_EQ(guide.m_Time, c.mTime) << c.mpName;
        EXPECT_EQ(guide.m_Bitfield, 7) << c.mpName;
        EXPECT_EQ(guide.m_AutoActRole, 1) << c.mpName;
    }
}

TEST(GuideTest, DescriptionAndItsArray)
{
    MetaClassDescription* type = GetMetaClassDescription<Guide>();
    EXPECT_EQ(type->GetName(), String("Guide"));
    EXPECT_EQ(type->FindMember("m_AutoActRole")->mFlags, 0x40u);
    MetaClassDescription* array = FindMetaClassDescription(Symbol("DCArray<Guide>"));
    ASSERT_NE(array, nullptr);
    EXPECT_NE(array->GetOperation(eMetaOpId_Serialize), nullptr);
}

} // namespace
