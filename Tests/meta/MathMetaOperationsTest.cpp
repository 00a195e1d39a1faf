#include "meta/MathMetaOperations.h"

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector4.h"
#include "core/text/String.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
int32_t QuaternionFromText(Quaternion& q, const char* text)
{
    String s(text);
    return MetaOperation_FromStringQuaternion(&q, nullptr, nullptr, &s);
}
} // namespace

TEST(MathMetaOperationsTest, QuaternionToText)
{
    Quaternion q(1.0f, -2.5f, 0.125f, 3.0f);
    String text;
    EXPECT_EQ(MetaOperation_ToStringQuaternion(&q, nullptr, nullptr, &text), 1);
    EXPECT_STREQ(text.c_str(), "1.000000,-2.500000,0.125000,3.000000");
    EXPECT_EQ(MetaOperation_ToStringQuaternion(&q, nullptr, nullptr, nullptr), 0);
}

TEST(MathMetaOperationsTest, QuaternionFromText)
{
    struct Case
    {
        const char* text;
        int32_t result;
        Quaternion expected;
    };
    const Quaternion untouched(9, 9, 9, 9);
    const Case cases[] = {
        {"1,2,3,4", 1, Quaternion(1, 2, 3, 4)},
        {" 0.5, -1.25 ,1e2,  7", 1, Quaternion(0.5f, -1.25f, 100, 7)},
        {"1,2,3,", 1, Quaternion(1, 2, 3, 0)},      // an empty last field reads as 0
        {"1x,2y,3z,4w", 1, Quaternion(1, 2, 3, 4)}, // numbers stop where they cannot continue
        {",,,", 1, Quaternion(0, 0, 0, 0)},
        {"1,2,3,4,5", 1, Quaternion(1, 2, 3, 4)},
        // When the fields run out the last one present is read again; no text at all reads as 0.
        {"1,2,3", 1, Quaternion(1, 2, 3, 3)},
        {"1,2", 1, Quaternion(1, 2, 2, 2)},
        {"1", 1, Quaternion(1, 1, 1, 1)},
        {"", 1, Quaternion(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Quaternion q = untouched;
        EXPECT_EQ(QuaternionFromText(q, c.text), c.result) << c.text;
        EXPECT_EQ(q, c.expected) << c.text;
    }
    Quaternion q = untouched;
    EXPECT_EQ(MetaOperation_FromStringQuaternion(&q, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(q, untouched);
}

TEST(MathMetaOperationsTest, Vector4AndColorShareTheForm)
{
    Vector4 v(1, 2, 3, 4);
    String text;
    ASSERT_EQ(MetaOperation_ToStringVector4(&v, nullptr, nullptr, &text), 1);
    Vector4 back;
    EXPECT_EQ(MetaOperation_FromStringVector4(&back, nullptr, nullptr, &text), 1);
    EXPECT_EQ(back, v);

    // Short texts follow the comma rule: a missing field repeats the last one present, and a
    // comma at the end leaves zeros for the fields after it.
    struct ShortCase
    {
        const char* text;
        Vector4 expected;
    };
    const ShortCase shortCases[] = {
        {"5,6,7", Vector4(5, 6, 7, 7)}, {"1", Vector4(1, 1, 1, 1)}, {"1,2", Vector4(1, 2, 2, 2)},
        {"1,", Vector4(1, 0, 0, 0)},    {"", Vector4(0, 0, 0, 0)},
    };
    for (const ShortCase& c : shortCases)
    {
        String shortText(c.text);
        EXPECT_EQ(MetaOperation_FromStringVector4(&back, nullptr, nullptr, &shortText), 1) << c.text;
        EXPECT_EQ(back, c.expected) << c.text;
    }

    Color c(0.25f, 0.5f, 0.75f, 1.0f);
    ASSERT_EQ(MetaOperation_ToStringColor(&c, nullptr, nullptr, &text), 1);
    EXPECT_STREQ(text.c_str(), "0.250000,0.500000,0.750000,1.000000");
    Color readBack;
    EXPECT_EQ(MetaOperation_FromStringColor(&readBack, nullptr, nullptr, &text), 1);
    EXPECT_EQ(readBack, c);
    String noCommas("0.5");
    EXPECT_EQ(MetaOperation_FromStringColor(&readBack, nullptr, nullptr, &noCommas), 1);
    EXPECT_EQ(readBack, Color(0.5f, 0.5f, 0.5f, 0.5f));
}
