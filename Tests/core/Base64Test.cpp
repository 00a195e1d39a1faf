#include "core/text/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#ifdef ENGINE_TEST_HAVE_OPENSSL
#include <openssl/evp.h>
#endif

namespace
{

struct Decoded
{
    bool ok = false;
    std::string bytes;
};

// Decodes through the engine and releases the block as callers must, with the array delete.
Decoded Decode(const std::string& text)
{
    const uint32_t untouched = 0xA5A5A5A5u;
    uint32_t length = untouched;
    uint8_t* block = Base64Decode(text.data(), uint32_t(text.size()), &length);
    Decoded result;
    if (block == nullptr)
    {
        EXPECT_EQ(untouched, length) << "the out length stays unwritten on failure: \"" << text << '"';
        return result;
    }
    result.ok = true;
    result.bytes.assign(reinterpret_cast<const char*>(block), length);
    delete[] block;
    return result;
}

std::string Encode(const std::string& bytes)
{
    char* text = Base64Encode(bytes.data(), uint32_t(bytes.size()));
    EXPECT_NE(nullptr, text);
    if (text == nullptr)
        return {};
    std::string result(text, (bytes.size() + 2) / 3 * 4);
    delete[] text;
    return result;
}

// RFC 4648 section 10, plus the texts of the word "Man".
struct Vector
{
    const char* bytes;
    const char* text;
};

const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"Man", "TWFu"},
    {"Ma", "TWE="},
    {"M", "TQ=="},
};

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

TEST(Base64, Rfc4648VectorsDecode)
{
    for (const Vector& v : kVectors)
    {
        const Decoded d = Decode(v.text);
        EXPECT_TRUE(d.ok) << v.text;
        EXPECT_EQ(v.bytes, d.bytes) << v.text;
    }
}

TEST(Base64, Rfc4648VectorsEncode)
{
    for (const Vector& v : kVectors)
        EXPECT_EQ(v.text, Encode(v.bytes)) << v.bytes;
}

TEST(Base64, EmptyTextGivesAnEmptyBlock)
{
    uint32_t length = 99;
    uint8_t* block = Base64Decode("", 0, &length);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, length);
    delete[] block;
}

TEST(Base64, MalformedTextsAreRefused)
{
    const char* texts[] = {
        "TWFuT",    // length not a multiple of 4
        "TWF",      //
        "TW u",     // a space inside a group
        "TWFu\n",   // a line break (also breaks the length)
        "TWF\n",    // a line break in place of a character
        "TW\tu",    // a tab
        "TW-u",     // URL-safe alphabet characters are not ours
        "TW_u",     //
        "T=Fu",     // padding in the middle of a group
        "TWF=TWFu", // padding before the last group
        "TW=u",     // '=' followed by a character
        "T===",     // three padding characters
        "====",     //
        "TWFu====", // a whole group of padding
    };
    for (const char* text : texts)
        EXPECT_FALSE(Decode(text).ok) << '"' << text << '"';
}

TEST(Base64, EveryByteOutsideTheAlphabetIsRefusedInEveryPosition)
{
    for (int c = 0; c < 256; ++c)
    {
        if (c == '=' || std::memchr(kAlphabet, c, 64) != nullptr)
            continue;
        for (int position = 0; position < 4; ++position)
        {
            std::string text = "QUJD";
            text[position] = char(c);
            EXPECT_FALSE(Decode(text).ok) << "byte " << c << " at " << position;
        }
        std::string padded = "QUI=";
        padded[2] = char(c);
        EXPECT_FALSE(Decode(padded).ok) << "byte " << c << " before the padding";
    }
}

TEST(Base64, EveryAlphabetCharacterDecodesToItsPosition)
{
    for (int i = 0; i < 64; ++i)
    {
        // "AAA" then the character: its six bits are the low bits of the third byte.
        const Decoded d = Decode(std::string("AAA") + kAlphabet[i]);
        ASSERT_TRUE(d.ok) << kAlphabet[i];
        ASSERT_EQ(3u, d.bytes.size());
        EXPECT_EQ(i, static_cast<unsigned char>(d.bytes[2])) << kAlphabet[i];
    }
}

TEST(Base64, ExplicitTableSetUpThenDecode)
{
    Base64InitTable();
    Base64InitTable();
    const Decoded d = Decode("Zm9vYmFy");
    EXPECT_TRUE(d.ok);
    EXPECT_EQ("foobar", d.bytes);
}

TEST(Base64, RandomBytesRoundTripAndMatchOpenSSL)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round)
    {
        std::string bytes(round < 100 ? size_t(round) : rng() % 5000, '\0');
        for (char& c : bytes)
            c = char(rng() & 0xFF);
        const std::string text = Encode(bytes);
        const Decoded d = Decode(text);
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(bytes, d.bytes) << "length " << bytes.size();
#ifdef ENGINE_TEST_HAVE_OPENSSL
        std::string reference(text.size() + 1, '\0');
        const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(reference.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
        reference.resize(size_t(n));
        EXPECT_EQ(reference, text) << "length " << bytes.size();
#endif
    }
}
