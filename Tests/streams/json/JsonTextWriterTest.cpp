// The text writer's formatting against the formatters documents were always written with: doubles
// against snprintf("%g"), strings against yajl's generator (escaped solidus, no UTF-8 check),
// integers against snprintf("%d").

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <yajl/yajl_gen.h>

#include "streams/MetaStream_JSONTextWriter.h"

namespace
{
std::string Printf(const char* format, double value)
{
    char text[64];
    const int n = std::snprintf(text, sizeof(text), format, value);
    return std::string(text, static_cast<size_t>(n));
}

std::string Written(double value)
{
    JSONTextWriter out(4);
    out.Double(value);
    EXPECT_TRUE(out.IsOk());
    return std::string(out.GetData(), out.GetSize());
}

TEST(JsonTextWriterTest, DoublesMatchPrintfG)
{
    const double cases[] = {
        0.0,
        -0.0,
        1.0,
        -1.0,
        0.1,
        0.5,
        1.5,
        123456.0,
        1234567.0,
        999999.0,
        999999.5,
        9999995.0,
        0.0001,
        0.00001,
        0.000123456789,
        1e15,
        1e16,
        1e100,
        -1e100,
        1e-100,
        1e300,
        1e-300,
        1.7976931348623157e308,
        DBL_MIN,
        DBL_MIN / 2,
        4.9406564584124654e-324,
        FLT_MAX,
        FLT_MIN,
        FLT_MIN / 8,
        1.401298464e-45,
        1e-5,
        1e-4 * 0.99999,
        100000.0,
        1000000.0,
        33.333333333,
        -6666.6666667,
        static_cast<double>(0.1f),
        static_cast<double>(1.0f / 3),
    };
    for (double v : cases)
        EXPECT_EQ(Written(v), Printf("%g", v)) << Printf("%.17g", v);
}

TEST(JsonTextWriterTest, RandomFloatsAndDoublesMatchPrintfG)
{
    // Random bit patterns cover every exponent, subnormals and both signs.
    std::mt19937_64 random(12345);
    int compared = 0;
    for (int i = 0; i < 100000; ++i)
    {
        const uint64_t bits = random();
        double d = 0;
        std::memcpy(&d, &bits, sizeof(d));
        const uint32_t bits32 = static_cast<uint32_t>(bits >> 17);
        float f = 0;
        std::memcpy(&f, &bits32, sizeof(f));
        for (double v : {d, static_cast<double>(f)})
        {
            if (!std::isfinite(v))
                continue;
            char text[JSONTextWriter::kMaxDoubleText];
            const size_t n = JSONTextWriter::FormatDouble(v, text);
            ASSERT_EQ(std::string(text, n), Printf("%g", v)) << Printf("%.17g", v);
            ++compared;
        }
    }
    EXPECT_GT(compared, 150000);
}

// The magnitudes documents mostly hold (1e-6 to 1e16) are formatted without the library: random
// doubles and floats spread evenly over the exponents, short decimals, and values on or beside a
// rounding tie of the sixth digit must all come out as printf prints them.
TEST(JsonTextWriterTest, CommonMagnitudesMatchPrintfG)
{
    std::mt19937_64 random(777);
    std::uniform_real_distribution<double> exponent(-6.0, 16.0);
    std::uniform_int_distribution<int64_t> integer(1, 99999999);
    auto check = [](double v) {
        char text[JSONTextWriter::kMaxDoubleText];
        const size_t n = JSONTextWriter::FormatDouble(v, text);
        return std::string(text, n) == Printf("%g", v);
    };
    for (int i = 0; i < 100000; ++i)
    {
        const double d = std::pow(10.0, exponent(random)) * ((i & 1) ? -1.0 : 1.0);
        const int64_t n = integer(random);
        const double shortDecimal = static_cast<double>(n) / std::pow(10.0, static_cast<double>(i % 12));
        // n * 10 + 5 has a 5 right after its sixth digit whenever it has seven digits: a tie.
        const double tie = static_cast<double>((n % 1000000) * 10 + 5) * std::pow(10.0, static_cast<double>(i % 9 - 4));
        for (double v : {d, static_cast<double>(static_cast<float>(d)), shortDecimal, tie, std::nextafter(tie, 0.0),
                         std::nextafter(tie, 1e300)})
            ASSERT_TRUE(check(v)) << Printf("%.17g", v);
    }
}

TEST(JsonTextWriterTest, NonFiniteDoublesAreStrings)
{
    EXPECT_EQ(Written(std::numeric_limits<double>::quiet_NaN()), "\"NaN\"");
    EXPECT_EQ(Written(-std::numeric_limits<double>::quiet_NaN()), "\"NaN\"");
    EXPECT_EQ(Written(std::numeric_limits<double>::infinity()), "\"Infinity\"");
    EXPECT_EQ(Written(-std::numeric_limits<double>::infinity()), "\"-Infinity\"");
}

TEST(JsonTextWriterTest, Int32MatchesPrintfD)
{
    for (int32_t v : {0, 1, -1, 9, 10, -10, 99999, 2147483647, -2147483647 - 1})
    {
        JSONTextWriter out(1);
        out.Int32(v);
        char expected[16];
        const int n = std::snprintf(expected, sizeof(expected), "%d", v);
        EXPECT_EQ(std::string(out.GetData(), out.GetSize()), std::string(expected, static_cast<size_t>(n)));
    }
}

void AppendYajl(void* pContext, const char* pText, size_t length)
{
    static_cast<std::string*>(pContext)->append(pText, length);
}

std::string YajlString(const std::string& text)
{
    std::string out;
    yajl_gen gen = yajl_gen_alloc(nullptr);
    yajl_gen_config(gen, yajl_gen_beautify, 0);
    yajl_gen_config(gen, yajl_gen_validate_utf8, 0);
    yajl_gen_config(gen, yajl_gen_escape_solidus, 1);
    yajl_gen_config(gen, yajl_gen_print_callback, &AppendYajl, static_cast<void*>(&out));
    yajl_gen_string(gen, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    yajl_gen_free(gen);
    return out;
}

TEST(JsonTextWriterTest, StringsAreEscapedAsYajlEscapesThem)
{
    std::string every;
    for (int c = 0; c < 256; ++c)
        every += static_cast<char>(c);
    const std::string cases[] = {"", "plain", "a/b", "record_17", "\"\\\b\f\n\r\t", every, std::string(3, '\0')};
    for (const std::string& text : cases)
    {
        JSONTextWriter out(1);
        out.String(text.data(), text.size());
        EXPECT_TRUE(out.IsOk());
        EXPECT_EQ(std::string(out.GetData(), out.GetSize()), YajlString(text));
    }
}
} // namespace
