#include <gtest/gtest.h>

#include "address/ResourceAddress.h"
#include "address/ResourceAddressString.h"
#include "core/text/String.h"

namespace
{
constexpr int32_t kNone = ResourceAddress::eScheme_None;
constexpr int32_t kLocator = ResourceAddress::eScheme_Locator;
constexpr int32_t kFile = ResourceAddress::eScheme_File;
constexpr int32_t kHttp = ResourceAddress::eScheme_Http;
constexpr int32_t kLogical = ResourceAddress::eScheme_Logical;
constexpr int32_t kVHCache = ResourceAddress::eScheme_VHCache;
constexpr int32_t kVHArch = ResourceAddress::eScheme_VHArch;
constexpr int32_t kBundle = ResourceAddress::eScheme_Bundle;
constexpr int32_t kWinExe = ResourceAddress::eScheme_WinExe;
constexpr int32_t kPS3Save = ResourceAddress::eScheme_PS3Save;
constexpr int32_t kMemory = ResourceAddress::eScheme_Memory;

// A parent is given as its scheme and the text whose Symbol is its name (null: no name), and,
// for archive containers, the scheme and name of the grandparent.
struct ParseCase
{
    const char* text;
    int32_t defaultScheme;
    int32_t scheme;
    const char* name; // exact name text of the ResourceAddressString
    int32_t parentScheme;
    const char* parentName;
    int32_t grandScheme;
    const char* grandName;
    const char* remainder;
};

const ParseCase kCases[] = {
    {"", kLocator, kNone, "", kNone, nullptr, kNone, nullptr, ""},
    {"x.prop", kLocator, kLocator, "x.prop", kNone, nullptr, kNone, nullptr, ""},
    {"x.prop", kFile, kFile, "x.prop", kNone, nullptr, kNone, nullptr, ""},
    {"a\\b.prop", kLocator, kLocator, "a\\b.prop", kNone, nullptr, kNone, nullptr, ""},
    {"\\a\\b.prop", kLocator, kFile, "b.prop", kFile, "///a/", kNone, nullptr, ""},
    {"/a/b/c.prop", kLocator, kFile, "c.prop", kFile, "///a/b/", kNone, nullptr, ""},
    {"/a//b/", kLocator, kFile, "///a/b/", kNone, nullptr, kNone, nullptr, ""},
    {"/a///b//", kLocator, kFile, "///a/b/", kNone, nullptr, kNone, nullptr, ""},
    {"/", kLocator, kFile, "///", kNone, nullptr, kNone, nullptr, ""},
    {"C:/a/c.prop", kLocator, kFile, "c.prop", kFile, "///C:/a/", kNone, nullptr, ""},
    {"C:/a/", kLocator, kFile, "///C:/a/", kNone, nullptr, kNone, nullptr, ""},
    {"//host/share:/a/c.prop", kLocator, kFile, "c.prop", kFile, "//host/share:/a/", kNone, nullptr, ""},
    {"file:/a/x", kLocator, kFile, "x", kFile, "///a/", kNone, nullptr, ""},
    {"file:C:/a/x", kLocator, kFile, "x", kFile, "///C:/a/", kNone, nullptr, ""},
    {"file:relative/x", kLocator, kNone, "", kNone, nullptr, kNone, nullptr, ""},
    {"C:/a//b/x", kLocator, kNone, "", kNone, nullptr, kNone, nullptr, ""},
    {"/a//b/x", kLocator, kFile, "x", kFile, "///a/b/", kNone, nullptr, ""},
    {"locator:c.prop", kLocator, kLocator, "c.prop", kNone, nullptr, kNone, nullptr, ""},
    {"locator:/x.prop", kLocator, kLocator, "x.prop", kNone, nullptr, kNone, nullptr, ""},
    {"locator:/", kLocator, kNone, "", kNone, nullptr, kNone, nullptr, ""},
    {"locator:", kLocator, kNone, "", kNone, nullptr, kNone, nullptr, ""},
    {"locator:a<b", kLocator, kNone, "", kNone, nullptr, kNone, nullptr, ""},
    {"vhcache:c.prop", kLocator, kVHCache, "c.prop", kNone, nullptr, kNone, nullptr, ""},
    {"ps3save:c", kLocator, kPS3Save, "c", kNone, nullptr, kNone, nullptr, ""},
    {"memory:c", kLocator, kMemory, "c", kNone, nullptr, kNone, nullptr, ""},
    {"foo!bar", kLocator, kLocator, "foo", kNone, nullptr, kNone, nullptr, "bar"},
    {"foo!a:b", kLocator, kLocator, "foo", kNone, nullptr, kNone, nullptr, "a:b"},
    {"foo:bar", kLocator, kLocator, "foo:bar", kNone, nullptr, kNone, nullptr, ""},
    {"foo:bar", kNone, kNone, "", kNone, nullptr, kNone, nullptr, ""},
    {":x", kLocator, kNone, "", kNone, nullptr, kNone, nullptr, ""},
    {"x:", kLocator, kNone, "", kNone, nullptr, kNone, nullptr, ""},
    {"http://h/x", kLocator, kHttp, "//h/x", kNone, nullptr, kNone, nullptr, ""},
    {"http:/x", kLocator, kNone, "", kNone, nullptr, kNone, nullptr, ""},
    {"http://", kLocator, kNone, "", kNone, nullptr, kNone, nullptr, ""},
    {"logical:<User>/saves/s.save", kLocator, kLogical, "s.save", kLogical, "<User>/saves/", kNone, nullptr, ""},
    {"logical:<User>/x", kLocator, kLogical, "x", kLogical, "<User>/", kNone, nullptr, ""},
    {"logical:<User>/", kLocator, kLogical, "<User>/", kNone, nullptr, kNone, nullptr, ""},
    {"logical:User/x", kLocator, kNone, "", kNone, nullptr, kNone, nullptr, ""},
    {"logical:<>/", kLocator, kNone, "", kNone, nullptr, kNone, nullptr, ""},
    {"logical:<>/x", kLocator, kLogical, "x", kLogical, "<>/", kNone, nullptr, ""},
    {"vharch:a.vharch", kLocator, kVHArch, "", kLocator, "a.vharch", kNone, nullptr, ""},
    {"vharch:a.vharch!m.prop", kLocator, kVHArch, "m.prop", kVHArch, nullptr, kLocator, "a.vharch", ""},
    {"vharch:C:/a/b.vharch!m", kLocator, kVHArch, "m", kVHArch, nullptr, kFile, "b.vharch", ""},
    {"vharch:a.vharch!!m", kLocator, kNone, "", kNone, nullptr, kNone, nullptr, ""},
    {"vharch:a.vharch!m!rest", kLocator, kVHArch, "m", kVHArch, nullptr, kLocator, "a.vharch", "rest"},
    {"bundle:b.bundle!m", kLocator, kBundle, "m", kBundle, nullptr, kLocator, "b.bundle", ""},
    {"winexe:game.exe", kLocator, kWinExe, "game.exe", kNone, nullptr, kNone, nullptr, ""},
    {"winexe:game.exe!m", kLocator, kWinExe, "m", kWinExe, "game.exe", kNone, nullptr, ""},
};

class ResourceAddressParsing : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ResourceAddressParsing, ProducesTheShapeOfTheText)
{
    const ParseCase& c = GetParam();
    ResourceAddressString address;
    const String remainder = address.Parse(String(c.text), c.defaultScheme);
    EXPECT_EQ(address.mScheme, c.scheme);
    EXPECT_STREQ(address.mName.c_str(), c.name);
    EXPECT_STREQ(remainder.c_str(), c.remainder);
    if (c.parentScheme == kNone)
    {
        EXPECT_EQ(address.mpParent, nullptr);
        return;
    }
    ASSERT_NE(address.mpParent, nullptr);
    EXPECT_EQ(address.mpParent->mScheme, c.parentScheme);
    EXPECT_EQ(address.mpParent->mName, c.parentName ? Symbol(c.parentName) : Symbol());
    // Every parent is an interned element.
    EXPECT_EQ(ResourceAddress::Intern(*address.mpParent), address.mpParent);
    if (c.grandScheme == kNone)
    {
        EXPECT_EQ(address.mpParent->mpParent, nullptr);
        return;
    }
    ASSERT_NE(address.mpParent->mpParent, nullptr);
    EXPECT_EQ(address.mpParent->mpParent->mScheme, c.grandScheme);
    EXPECT_EQ(address.mpParent->mpParent->mName, Symbol(c.grandName));
}

INSTANTIATE_TEST_SUITE_P(Table, ResourceAddressParsing, ::testing::ValuesIn(kCases));

TEST(ResourceAddressParsingTest, NamesCompareWithoutCaseOnlyAsSymbols)
{
    EXPECT_TRUE(ResourceAddress("X.Prop") == ResourceAddress("x.prop"));
    EXPECT_FALSE(ResourceAddressString("X.Prop") == ResourceAddressString("x.prop"));
}

TEST(ResourceAddressParsingTest, FilePrefixAndBarePathGiveTheSameAddress)
{
    EXPECT_TRUE(ResourceAddress("file:/a/x") == ResourceAddress("/a/x"));
    EXPECT_TRUE(ResourceAddress("vharch:C:/a/b.vharch!m") == ResourceAddress("vharch:file:C:/a/b.vharch!m"));
}

TEST(ResourceAddressParsingTest, ForcedSchemeKeepsOnlyThatScheme)
{
    const ResourceAddress cache(String("c.prop"), ResourceAddress::eScheme_VHCache, false);
    EXPECT_EQ(cache.mScheme, kVHCache);
    EXPECT_EQ(cache.mName, Symbol("c.prop"));
    // "http:" in front of a bare name does not parse as http: empty.
    EXPECT_TRUE(ResourceAddress(String("c.prop"), ResourceAddress::eScheme_Http, false).IsEmpty());
    EXPECT_TRUE(ResourceAddress(String("c.prop"), 11, false).IsEmpty());
    EXPECT_TRUE(ResourceAddress(String("c.prop"), -1, false).IsEmpty());
    EXPECT_EQ(ResourceAddress(String("c.prop"), kNone, false).mScheme, kLocator);
}

TEST(ResourceAddressParsingTest, NameChecks)
{
    const struct
    {
        const char* name;
        bool valid;
    } names[] = {{"", true},    {"a.prop", true}, {"a b:c", true}, {"a/b", false}, {"a<", false},
                 {"a>", false}, {"a*", false},    {"a?", false},   {"a!b", false}};
    for (const auto& n : names)
        EXPECT_EQ(ResourceAddressString::IsValidResourceName(String(n.name)), n.valid) << n.name;
    EXPECT_FALSE(ResourceAddressString::IsValidLocationPath(String("/a//b/")));
    EXPECT_TRUE(ResourceAddressString::IsValidLocationPath(String("/a/b/")));
}
} // namespace
