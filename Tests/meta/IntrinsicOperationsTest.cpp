#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "core/hashing/CRC.h"
#include "core/text/String.h"
#include "meta/IntrinsicTypes.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "support/MetaTestSupport.h"

namespace
{
class IntrinsicOperationsTest : public MetaTypesTest
{
};

template <class T>
String ToText(T value)
{
    String out("untouched");
    const int32_t result = PerformMetaOperation(&value, GetMetaClassDescription<T>(), nullptr, eMetaOpId_ToString,
                                                &MetaOperation_ToString_Default, &out);
    EXPECT_EQ(result, eMetaOp_Succeed);
    return out;
}

template <class T>
int32_t FromText(T& value, const char* text)
{
    String source(text);
    return PerformMetaOperation(&value, GetMetaClassDescription<T>(), nullptr, eMetaOpId_FromString,
                                &MetaOperation_FromString_Default, &source);
}

TEST_F(IntrinsicOperationsTest, ToTextOfEveryIntrinsic)
{
    struct Case
    {
        String text;
        const char* expected;
    };
    String fixed1e20("100000000000000000000.000000");
    const Case cases[] = {
        {ToText(true), "True"},
        {ToText(false), "False"},
        {ToText<signed char>(65), "A"},
        {ToText<unsigned char>(65), "65"},
        {ToText<short>(SHRT_MIN), "-32768"},
        {ToText<unsigned short>(USHRT_MAX), "65535"},
        {ToText<int>(INT_MIN), "-2147483648"},
        {ToText<unsigned int>(UINT_MAX), "4294967295"},
        {ToText<long>(LONG_MIN), "-9223372036854775808"},
        {ToText<unsigned long>(ULONG_MAX), "18446744073709551615"},
        {ToText(1.5f), "1.500000"},
        {ToText(-0.0f), "-0.000000"},
        {ToText(1e20), fixed1e20.c_str()},
        {ToText(String("copy me")), "copy me"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.text.c_str(), c.expected);
}

TEST_F(IntrinsicOperationsTest, HugeDoublesAreWrittenWhole)
{
    // Fixed notation of the largest doubles is far longer than any small work buffer.
    const String text = ToText(DBL_MAX);
    EXPECT_EQ(text.length(), 309u + 7u);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), DBL_MAX);
    EXPECT_EQ(ToText(-1e300).length(), 1u + 301u + 7u);
    EXPECT_EQ(ToText(FLT_MAX).length(), 39u + 7u);
}

TEST_F(IntrinsicOperationsTest, TypesWithoutToTextLeaveTheTextAlone)
{
    String out("kept");
    long long value = 5; // run-time-named: serialisation only
    EXPECT_EQ(PerformMetaOperation(&value, GetMetaClassDescription<long long>(), nullptr, eMetaOpId_ToString,
                                   &MetaOperation_ToString_Default, &out),
              eMetaOp_Fail);
    EXPECT_STREQ(out.c_str(), "kept");
}

struct IntCase
{
    const char* text;
    int64_t expected;
};

TEST_F(IntrinsicOperationsTest, Int32FromText)
{
    const IntCase cases[] = {
        {"42", 42},
        {"  -17", -17},
        {"+8", 8},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"--5", 0},
        {"0x10", 0},
    };
    for (const IntCase& c : cases)
    {
        int32_t value = 123;
        EXPECT_EQ(FromText(value, c.text), eMetaOp_Succeed) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

TEST_F(IntrinsicOperationsTest, NarrowSignedFromText)
{
    int16_t s = 0;
    EXPECT_EQ(FromText(s, "70000"), eMetaOp_Succeed);
    EXPECT_EQ(s, 4464);
    EXPECT_EQ(FromText(s, "-1"), eMetaOp_Succeed);
    EXPECT_EQ(s, -1);
    int8_t b = 0;
    EXPECT_EQ(FromText(b, "65"), eMetaOp_Succeed);
    EXPECT_EQ(b, 65);
    EXPECT_EQ(FromText(b, "300"), eMetaOp_Succeed);
    EXPECT_EQ(b, 44);
}

TEST_F(IntrinsicOperationsTest, UnsignedFromText)
{
    const IntCase cases[] = {
        {"-1", 4294967295ll},
        {"4294967295", 4294967295ll},
        {"4294967296", 4294967295ll},
        {"99999999999999999999999", 4294967295ll},
        {" 7", 7},
        {"-2", 4294967294ll},
        {"x", 0},
    };
    for (const IntCase& c : cases)
    {
        uint32_t value = 9;
        EXPECT_EQ(FromText(value, c.text), eMetaOp_Succeed) << c.text;
        EXPECT_EQ(value, static_cast<uint32_t>(c.expected)) << c.text;
    }
    uint8_t small = 0;
    EXPECT_EQ(FromText(small, "257"), eMetaOp_Succeed);
    EXPECT_EQ(small, 1);
    uint16_t medium = 0;
    EXPECT_EQ(FromText(medium, "-1"), eMetaOp_Succeed);
    EXPECT_EQ(medium, 65535);
}

TEST_F(IntrinsicOperationsTest, SixtyFourBitFromText)
{
    struct Case
    {
        const char* text;
        int32_t result;
        int64_t expected; // the value after the call (starts at 77)
    };
    const Case signedCases[] = {
        {"-12", 1, -12},
        {"+12", 0, 77},
        {" 12", 0, 77},
        {"", 1, 0},
        {"-", 1, 0},
        {"9223372036854775807", 1, INT64_MAX},
        {"-9223372036854775808", 1, INT64_MIN},
        {"9223372036854775808", 1, INT64_MIN}, // wraps
        {"12a", 0, 77},
    };
    for (const Case& c : signedCases)
    {
        int64_t value = 77;
        EXPECT_EQ(FromText(value, c.text), c.result) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
    }
    uint64_t u = 77;
    EXPECT_EQ(FromText(u, "18446744073709551615"), eMetaOp_Succeed);
    EXPECT_EQ(u, UINT64_MAX);
    EXPECT_EQ(FromText(u, "18446744073709551616"), eMetaOp_Succeed); // wraps to 0
    EXPECT_EQ(u, 0u);
    u = 77;
    EXPECT_EQ(FromText(u, "-1"), eMetaOp_Fail);
    EXPECT_EQ(u, 77u);
    EXPECT_EQ(FromText(u, ""), eMetaOp_Succeed);
    EXPECT_EQ(u, 0u);
}

TEST_F(IntrinsicOperationsTest, BoolFromText)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"true", true}, {"1", true},      {"True", true}, {"TRUE", true},  {"t", true},  {"T", true},
        {"yes", false}, {"TRUE ", false}, {"", false},    {"tRUE", false}, {"0", false},
    };
    for (const Case& c : cases)
    {
        bool value = !c.expected;
        EXPECT_EQ(FromText(value, c.text), eMetaOp_Succeed);
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

TEST_F(IntrinsicOperationsTest, FloatingFromTextAndRoundTrips)
{
    float f = 0;
    EXPECT_EQ(FromText(f, "1.5"), eMetaOp_Succeed);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(FromText(f, "junk"), eMetaOp_Succeed);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(FromText(f, "1e39"), eMetaOp_Succeed);
    EXPECT_TRUE(std::isinf(f));
    double d = 0;
    EXPECT_EQ(FromText(d, " -2.25e3x"), eMetaOp_Succeed);
    EXPECT_EQ(d, -2250.0);
    for (double value : {0.0, -1.25, 123456.5, 1e20, -DBL_MAX})
    {
        double back = 1;
        const String text = ToText(value);
        EXPECT_EQ(FromText(back, text.c_str()), eMetaOp_Succeed);
        EXPECT_EQ(back, value);
    }
    for (int32_t value : {0, 1, -1, INT_MAX, INT_MIN})
    {
        int32_t back = 5;
        FromText(back, ToText(value).c_str());
        EXPECT_EQ(back, value);
    }
    for (int64_t value : {int64_t{0}, INT64_MAX, INT64_MIN + 1})
    {
        int64_t back = 5;
        EXPECT_EQ(FromText(back, ToText(value).c_str()), eMetaOp_Succeed);
        EXPECT_EQ(back, value);
    }
    String s;
    EXPECT_EQ(FromText(s, "any text"), eMetaOp_Succeed);
    EXPECT_STREQ(s.c_str(), "any text");
}

template <class T>
uint32_t CrcOf(T value)
{
    MetaOperationStateCrc crc;
    EXPECT_EQ(PerformMetaOperation(&value, GetMetaClassDescription<T>(), nullptr, eMetaOpId_StateCrc,
                                   &MetaOperation_StateCrc_Default, &crc),
              eMetaOp_Succeed);
    return crc.mCrc;
}

TEST_F(IntrinsicOperationsTest, StateCrcFoldsTheValueBytes)
{
    const int32_t i = 1;
    EXPECT_EQ(CrcOf(i), CRC32(0, &i, 4));
    EXPECT_EQ(CrcOf(i), 0x99F8B879u);
    const uint64_t u = 0x1122334455667788ull;
    EXPECT_EQ(CrcOf(u), CRC32(0, &u, 8));
    const double d = 2.5;
    EXPECT_EQ(CrcOf(d), CRC32(0, &d, 8));
    const uint8_t b = 7;
    EXPECT_EQ(CrcOf(b), CRC32(0, &b, 1));
    EXPECT_EQ(CrcOf(String("abc")), CRC32(0, "abc", 3));
    EXPECT_NE(CrcOf(0.0f), CrcOf(-0.0f));
    // int64 registers none: the default folds nothing.
    EXPECT_EQ(CrcOf<int64_t>(123), 0u);
    EXPECT_EQ(CrcOf<int64_t>(456), 0u);
}

template <class T>
bool Equal(T a, T b)
{
    MetaOperationEquivalence record{false, &b};
    PerformMetaOperation(&a, GetMetaClassDescription<T>(), nullptr, eMetaOpId_Equivalence,
                         &MetaOperation_Equivalence_Default, &record);
    return record.mbEqual;
}

TEST_F(IntrinsicOperationsTest, EquivalenceIsBitwise)
{
    EXPECT_TRUE(Equal(1.0f, 1.0f));
    EXPECT_FALSE(Equal(0.0f, -0.0f));
    EXPECT_TRUE(Equal(std::nanf(""), std::nanf("")));
    EXPECT_FALSE(Equal(0.0, -0.0));
    EXPECT_TRUE(Equal<int16_t>(-3, -3));
    EXPECT_FALSE(Equal<uint32_t>(1, 2));
    EXPECT_TRUE(Equal<int64_t>(5, 5)); // default: 8 bytes
    EXPECT_FALSE(Equal<uint64_t>(5, 6));
    EXPECT_TRUE(Equal(String("Abc"), String("Abc")));
    EXPECT_FALSE(Equal(String("Abc"), String("abc")));
    EXPECT_FALSE(Equal(String("Ab"), String("Abc")));
    EXPECT_TRUE(Equal(true, true));
}

template <class To, class From>
int32_t Convert(To& to, From from, MetaClassDescription* fromDescription = GetMetaClassDescription<From>())
{
    MetaOperationConvertFrom record{&from, fromDescription};
    return PerformMetaOperation(&to, GetMetaClassDescription<To>(), nullptr, eMetaOpId_ConvertFrom,
                                &MetaOperation_ConvertFrom_Default, &record);
}

TEST_F(IntrinsicOperationsTest, Conversions)
{
    int32_t i = 9;
    EXPECT_EQ(Convert(i, true), eMetaOp_Succeed);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(Convert(i, false), eMetaOp_Succeed);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(Convert(i, long32{-5}), eMetaOp_Succeed);
    EXPECT_EQ(i, -5);
    EXPECT_EQ(Convert(i, MetaRuntimeInt::Int{6}), eMetaOp_Succeed);
    EXPECT_EQ(i, 6);
    EXPECT_EQ(Convert(i, 2.0f), eMetaOp_Fail);
    EXPECT_EQ(i, 6);
    uint32_t u = 0;
    EXPECT_EQ(Convert(u, ulong32{7}), eMetaOp_Succeed);
    EXPECT_EQ(u, 7u);
    EXPECT_EQ(Convert(u, 3), eMetaOp_Fail); // int32 is not among its sources
    uint64_t big = 0;
    EXPECT_EQ(Convert(big, 5ull), eMetaOp_Succeed);
    EXPECT_EQ(big, 5u);
    float f = 3;
    EXPECT_EQ(Convert(f, 1), eMetaOp_Fail);
    EXPECT_EQ(f, 3.0f);
    EXPECT_EQ(Convert(f, true), eMetaOp_Succeed);
    EXPECT_EQ(f, 1.0f);
    int16_t s = 4;
    EXPECT_EQ(Convert(s, 5), eMetaOp_Fail);
    EXPECT_EQ(s, 4);
    bool b = false;
    EXPECT_EQ(Convert(b, 5), eMetaOp_Succeed); // no own function: the default
    EXPECT_TRUE(b);
}
} // namespace
