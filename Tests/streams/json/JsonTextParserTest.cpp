// The one-pass JSON parser on its own: the events it hands out, string escapes (decoded on demand),
// numbers, comments, the nesting limit and text cut short anywhere.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/text/String.h"
#include "streams/MetaStream_JSONTextParser.h"

namespace
{
// Writes every event as a short text: k:name s:text (decoded) i:int d:double b:0/1 { } [ ].
struct Recorder
{
    std::string mEvents;

    static std::string Decoded(const char* pRaw, size_t length, bool escaped)
    {
        std::string text(pRaw, length);
        if (escaped)
            text.resize(JSONTextParser::Unescape(pRaw, length, text.data()));
        return text;
    }
    bool OnBool(bool value) { return Add("b:" + std::to_string(value ? 1 : 0)); }
    bool OnInt32(int32_t value) { return Add("i:" + std::to_string(value)); }
    bool OnDouble(double value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "d:%.17g", value);
        return Add(text);
    }
    bool OnString(const char* pRaw, size_t length, bool escaped) { return Add("s:" + Decoded(pRaw, length, escaped)); }
    bool OnKey(const char* pRaw, size_t length, bool escaped) { return Add("k:" + Decoded(pRaw, length, escaped)); }
    bool OnStartObject() { return Add("{"); }
    bool OnEndObject() { return Add("}"); }
    bool OnStartArray() { return Add("["); }
    bool OnEndArray() { return Add("]"); }
    bool Add(const std::string& event)
    {
        mEvents += (mEvents.empty() ? "" : " ") + event;
        return true;
    }
};

// The events of a text, or "error" when the parse fails (with an error text given).
std::string Parse(const std::string& text)
{
    Recorder recorder;
    String error;
    if (!JSONTextParser::Parse(text.data(), text.size(), recorder, &error))
    {
        EXPECT_GT(error.length(), 0u) << text;
        return "error";
    }
    return recorder.mEvents;
}

struct Case
{
    const char* text;
    const char* events;
};

TEST(JsonTextParserTest, EventsOfAWholeDocument)
{
    EXPECT_EQ(Parse(" {\"k\" : [1, \"s\", true, false, null, {}, []], \"e\":{\"x\":-2.5}} \n"),
              "{ k:k [ i:1 s:s b:1 b:0 { } [ ] ] k:e { k:x d:-2.5 } }");
}

TEST(JsonTextParserTest, EscapesAreDecodedOnDemand)
{
    const Case cases[] = {
        {R"(["plain"])", "[ s:plain ]"},
        {R"(["\"\\\/\b\f\n\r\t"])", "[ s:\"\\/\b\f\n\r\t ]"},
        {R"(["\u0041\u00e9\u20AC"])", "[ s:A\xC3\xA9\xE2\x82\xAC ]"},
        // A surrogate pair is one code point of four bytes.
        {R"(["\uD83D\uDE00"])", "[ s:\xF0\x9F\x98\x80 ]"},
        // A surrogate without its partner cannot be told: '?' stands for it, nothing else is lost.
        {R"(["\uD800x"])", "[ s:?x ]"},
        {R"(["\uD800\u0041"])", "[ s:?A ]"},
        {R"(["\uDC00"])", "[ s:? ]"},
        {R"(["a\uD800"])", "[ s:a? ]"},
        {R"({"k\u0031":1})", "{ k:k1 i:1 }"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.events) << c.text;
    // \u0000 is a zero byte inside the text.
    EXPECT_EQ(Parse(R"(["a\u0000b"])"), std::string("[ s:a") + '\0' + "b ]");
}

TEST(JsonTextParserTest, MalformedStringsAreRefused)
{
    const char* const texts[] = {
        R"(["\x"])",     // unknown escape
        R"(["\u12G4"])", // not hex
        R"(["\u12"])",   // cut short
        "[\"a\tb\"]",    // raw control character
        "[\"a\nb\"]",
        "[\"abc", // unterminated
        "[\"abc\\",
    };
    for (const char* text : texts)
        EXPECT_EQ(Parse(text), "error") << text;
}

TEST(JsonTextParserTest, Numbers)
{
    const Case cases[] = {
        {"[0]", "[ i:0 ]"},
        {"[-0]", "[ i:0 ]"},
        {"[2147483647]", "[ i:2147483647 ]"},
        {"[-2147483648]", "[ i:-2147483648 ]"},
        {"[123456789]", "[ i:123456789 ]"},
        {"[1234567890]", "[ i:1234567890 ]"},
        {"[1.5]", "[ d:1.5 ]"},
        {"[-0.000001]", "[ d:-9.9999999999999995e-07 ]"},
        {"[1e2]", "[ d:100 ]"},
        {"[1E-2]", "[ d:0.01 ]"},
        {"[0.1]", "[ d:0.10000000000000001 ]"},
        {"[123456789012345678901234567890.5]", "[ d:1.2345678901234568e+29 ]"},
        {"[1.00000000000000000000000001]", "[ d:1 ]"},
        {"[1e-400]", "[ d:0 ]"},
        // Short integer digits followed by a fraction or an exponent.
        {"[123456789.25]", "[ d:123456789.25 ]"},
        {"[-12.5e1]", "[ d:-125 ]"},
        {"[3e0,4]", "[ d:3 i:4 ]"},
        // A number is the whole top-level value too.
        {"7", "i:7"},
        {"-7.25", "d:-7.25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.events) << c.text;
    const char* const malformed[] = {
        "[2147483648]", "[-2147483649]", "[99999999999999999999]",
        "[1e400]",      "[01]",          "[1.]",
        "[.5]",         "[-]",           "[1e]",
        "[1e+]",        "[+1]",          "[0x10]",
        "[12.]",        "[12e]",         "[-12.5e]",
        "[12.x]",
    };
    for (const char* text : malformed)
        EXPECT_EQ(Parse(text), "error") << text;
}

// Integers of every length up to the 32-bit limit, with fewer and more than eight characters left
// after their first digit, and followed by each thing that may end their digits.
TEST(JsonTextParserTest, IntegersOfEveryLengthReadWhereverTheyEnd)
{
    const std::string digits = "9182736450";
    for (size_t length = 1; length <= digits.size(); ++length)
    {
        for (const char* sign : {"", "-"})
        {
            const std::string number = sign + digits.substr(0, length);
            const long long value = std::stoll(number);
            const std::string events = "i:" + std::to_string(value);
            if (value > INT32_MAX || value < INT32_MIN)
            {
                EXPECT_EQ(Parse(number), "error") << number;
                continue;
            }
            EXPECT_EQ(Parse(number), events) << number;
            EXPECT_EQ(Parse("[" + number + "]"), "[ " + events + " ]") << number;
            EXPECT_EQ(Parse("[" + number + ",1]   "), "[ " + events + " i:1 ]") << number;
            EXPECT_EQ(Parse("[" + number + " ]"), "[ " + events + " ]") << number;
            EXPECT_EQ(Parse("{\"k\":" + number + "}"), "{ k:k " + events + " }") << number;
            // A fraction after the same digits: the double nearest to value.5.
            char expected[40];
            std::snprintf(expected, sizeof(expected), "d:%.17g", std::strtod((number + ".5").c_str(), nullptr));
            EXPECT_EQ(Parse("[" + number + ".5]"), std::string("[ ") + expected + " ]") << number;
        }
    }
}

TEST(JsonTextParserTest, CommentsAndLiterals)
{
    const Case cases[] = {
        {"/* a */[1]// b", "[ i:1 ]"},
        {"[1,/* a */2]", "[ i:1 i:2 ]"},
        {"[1//\n,2]", "[ i:1 i:2 ]"},
        {"[true,false,null]", "[ b:1 b:0 ]"},
        {"[1] /* unterminated", "error"},
        {"[1] / 2", "error"},
        {"[tru]", "error"},
        {"[nul", "error"},
        {"[True]", "error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.events) << c.text;
}

TEST(JsonTextParserTest, MalformedStructureIsRefused)
{
    const char* const texts[] = {
        "",
        " ",
        "[1,]",
        "[,1]",
        "{\"a\" 1}",
        "{\"a\":}",
        "{1:2}",
        "{\"a\":1,}",
        "[}",
        "{]",
        "[1]]",
        "\"a\" \"b\"",
        "[1 2]",
        "{\"a\":1 \"b\":2}",
        ":",
        ",",
        "]",
        "[1:2]",
        "{\"a\",1}",
        "{\"a\"::1}",
        "[1,,2]",
        "{\"a\":1}}",
        "[1]\"x\"",
        "{\"a\":[1}]}",
        "[{\"a\":1]}",
    };
    for (const char* text : texts)
        EXPECT_EQ(Parse(text), "error") << "'" << text << "'";
}

TEST(JsonTextParserTest, NestingLimit)
{
    for (int32_t depth : {JSONTextParser::kMaxDepth, JSONTextParser::kMaxDepth + 1})
    {
        std::string text(static_cast<size_t>(depth), '[');
        text += std::string(static_cast<size_t>(depth), ']');
        EXPECT_EQ(Parse(text) != "error", depth <= JSONTextParser::kMaxDepth) << depth;
        // Objects count the same as arrays.
        std::string objects;
        for (int32_t i = 0; i < depth; ++i)
            objects += "{\"a\":";
        objects += "1" + std::string(static_cast<size_t>(depth), '}');
        EXPECT_EQ(Parse(objects) != "error", depth <= JSONTextParser::kMaxDepth) << depth;
    }
}

// Cut short anywhere, a document is refused; the parse never reads past the end it was given
// (each prefix is parsed from its own block, so the sanitizers see any such read).
TEST(JsonTextParserTest, EveryTruncationIsRefused)
{
    const std::string text = R"({"a":[1,-2.5e3,"x\u00e9\"y",true,false,null,{"b":{}}],/*c*/"d":"\uD83D\uDE00"})";
    ASSERT_NE(Parse(text), "error");
    for (size_t length = 0; length < text.size(); ++length)
    {
        Recorder recorder;
        String error;
        char* block = new char[length ? length : 1];
        std::memcpy(block, text.data(), length);
        EXPECT_FALSE(JSONTextParser::Parse(block, length, recorder, &error)) << length;
        delete[] block;
    }
}
} // namespace
