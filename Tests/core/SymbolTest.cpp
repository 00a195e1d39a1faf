// Symbol: case-insensitive 64-bit names, concatenation, unique names and the AsString text ring.

#include "core/hashing/CRC.h"
#include "core/text/AsString.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/thread/ThreadContext.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unordered_set>

TEST(Symbol, CaseInsensitiveNames)
{
    EXPECT_EQ(Symbol("Agent"), Symbol("AGENT"));
    EXPECT_EQ(Symbol("Agent"), Symbol("agent"));
    EXPECT_EQ(Symbol("agent").GetCRC(), CRC64(0, "agent"));
    EXPECT_EQ(Symbol(String("AgEnT")), Symbol("agent"));
    EXPECT_NE(Symbol("agent"), Symbol("agents"));
}

TEST(Symbol, EmptyValues)
{
    EXPECT_EQ(Symbol().GetCRC(), 0u);
    EXPECT_EQ(Symbol("").GetCRC(), 0u);
    EXPECT_EQ(Symbol(static_cast<const char*>(nullptr)).GetCRC(), 0u);
    EXPECT_EQ(Symbol(String()).GetCRC(), 0u);
    EXPECT_EQ(Symbol::EmptySymbol.GetCRC(), 0u);
    EXPECT_TRUE(Symbol::EmptySymbol.IsEmpty());
}

TEST(Symbol, HighBytesAreNotFolded)
{
    EXPECT_NE(Symbol("caf\xC9"), Symbol("caf\xE9"));
    EXPECT_EQ(Symbol("CAF\xC9"), Symbol("caf\xC9"));
}

TEST(Symbol, StringNameEndsAtFirstZero)
{
    EXPECT_EQ(Symbol(String("ab\0cd", 5)), Symbol("ab"));
}

TEST(Symbol, RawValueAndOrder)
{
    const Symbol raw(uint64_t(0xFFFFFFFFFFFFFFFFull));
    EXPECT_EQ(raw.GetCRC(), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_TRUE(Symbol(uint64_t(1)) < raw); // unsigned order
    EXPECT_FALSE(raw < Symbol(uint64_t(1)));
    Symbol copy = raw;
    EXPECT_EQ(copy, raw);
    EXPECT_EQ(sizeof(Symbol), 8u);
}

TEST(Symbol, ConcatContinuesTheChecksum)
{
    Symbol s("ab");
    EXPECT_EQ(&s.Concat("C"), &s);
    EXPECT_EQ(s, Symbol("abc"));

    const Symbol left("Mesh_");
    const Symbol joined = left + "Head";
    EXPECT_EQ(joined, Symbol("mesh_head"));
    EXPECT_EQ(left, Symbol("mesh_")); // operand unchanged
    EXPECT_EQ(Symbol() + "x", Symbol("x"));
    EXPECT_EQ(Symbol("x") + nullptr, Symbol("x"));
}

TEST(Symbol, CreateUniqueGivesDistinctSymbols)
{
    std::unordered_set<uint64_t> seen;
    for (int i = 0; i < 10000; ++i)
    {
        const Symbol s = Symbol::CreateUnique();
        EXPECT_NE(s.GetCRC(), 0u);
        EXPECT_TRUE(seen.insert(s.GetCRC()).second);
    }
}

TEST(Symbol, AsStringRotatesThroughTheThreadRing)
{
    ASSERT_NE(GetThreadContext(), nullptr);
    // Start from a known place: three calls always end with the cursor at 63, the fourth wraps.
    const char* texts[4];
    AsString(Symbol(uint64_t(0)));
    AsString(Symbol(uint64_t(0)));
    AsString(Symbol(uint64_t(0)));
    texts[0] = AsString(Symbol(uint64_t(12345)));
    texts[1] = Symbol(uint64_t(18446744073709551615ull)).AsString();
    texts[2] = AsString(Symbol("abc"));
    const std::string first(texts[0]);
    texts[3] = AsString(Symbol(uint64_t(7)));

    const char* ring = GetThreadContext()->textRing;
    EXPECT_EQ(texts[0], ring + 0);
    EXPECT_EQ(texts[1], ring + 21);
    EXPECT_EQ(texts[2], ring + 42);
    EXPECT_EQ(texts[3], ring + 0);
    EXPECT_EQ(first, "12345");
    EXPECT_STREQ(texts[1], "18446744073709551615");
    EXPECT_EQ(std::string(texts[2]), std::to_string(Symbol("abc").GetCRC()));
    EXPECT_STREQ(texts[3], "7");
}

TEST(Symbol, AsStringWithoutThreadContext)
{
    std::string text;
    std::thread worker([&] { text = AsString(Symbol("abc")); });
    worker.join();
    if (GetThreadContext() == nullptr)
        GTEST_SKIP() << "the test thread has no context either";
    EXPECT_EQ(text, "[TLS UNAVAILABLE]");
}
