#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "address/ResourceAddress.h"
#include "address/ResourceAddressString.h"
#include "core/text/String.h"

namespace
{
constexpr int32_t kNestedArchScheme = ResourceAddress::eScheme_VHArch;

// "vharch:" written `levels` times in front of "a.vharch!m".
String NestedText(int levels)
{
    String text;
    for (int i = 0; i < levels; ++i)
        text += "vharch:";
    text += "a.vharch!m";
    return text;
}

// The address NestedText(levels) names, built without the parser: member m of archive a.vharch,
// then one archive container around it per further level.
ResourceAddress NestedAddress(int levels)
{
    const ResourceAddress archive = ResourceAddress(Symbol("a.vharch")).CreateContainerAddress(kNestedArchScheme);
    ResourceAddress address(kNestedArchScheme, Symbol("m"), ResourceAddress::Intern(archive));
    for (int i = 1; i < levels; ++i)
        address = address.CreateContainerAddress(kNestedArchScheme);
    return address;
}

TEST(ResourceAddressNestingTest, ContainersNestUpToTheLimitAndNoDeeper)
{
    const struct
    {
        int levels;
        bool parsed;
    } cases[] = {
        {1, true},
        {2, true},
        {16, true},
        {17, false},
        // About 63 KB of text: used to recurse once per level, copying the rest of the text each time.
        {9000, false},
    };
    for (const auto& c : cases)
    {
        ResourceAddressString address;
        const String remainder = address.Parse(NestedText(c.levels), ResourceAddress::eScheme_Locator);
        if (c.parsed)
        {
            EXPECT_TRUE(ResourceAddress(address) == NestedAddress(c.levels)) << c.levels;
            EXPECT_TRUE(remainder.empty()) << c.levels;
        }
        else
        {
            EXPECT_EQ(address.mScheme, ResourceAddress::eScheme_None) << c.levels;
            EXPECT_EQ(address.mpParent, nullptr) << c.levels;
        }
        EXPECT_EQ(ResourceAddress::FromDataText(NestedText(c.levels)).IsEmpty(), !c.parsed) << c.levels;
    }
}

TEST(ResourceAddressNestingTest, NestedMembersTakeTheirNamesFromTheInsideOut)
{
    // Inner archive first: its member is a.vharch's "x", the outer archive's member is "y".
    ResourceAddressString address;
    const String remainder = address.Parse(String("bundle:vharch:b.bundle!x!y!z"), ResourceAddress::eScheme_Locator);
    const ResourceAddress inner(ResourceAddress::eScheme_VHArch, Symbol("x"),
                                ResourceAddress::Intern(ResourceAddress("vharch:b.bundle")));
    const ResourceAddress outer(ResourceAddress::eScheme_Bundle, Symbol("y"),
                                ResourceAddress::Intern(inner.CreateContainerAddress(ResourceAddress::eScheme_Bundle)));
    EXPECT_TRUE(ResourceAddress(address) == outer);
    EXPECT_STREQ(address.mName.c_str(), "y");
    EXPECT_STREQ(remainder.c_str(), "z");
}

// Chains longer than any text may name (built in code) are walked without recursion.
TEST(ResourceAddressNestingTest, LongParentChainsGiveTextAndResolve)
{
    constexpr int kLevels = 100000;
    TestLocation location("/nesting-test/");
    location.Add("deep.scene");
    ResourceAddress chain(Symbol("deep.scene"));
    ResourceAddress concrete("/nesting-test/deep.scene");
    for (int i = 0; i < kLevels; ++i)
    {
        chain = chain.CreateContainerAddress(kNestedArchScheme);
        concrete = concrete.CreateContainerAddress(kNestedArchScheme);
    }
    // Each container level adds "!0" (its empty name) after the root's text.
    const String text = chain.ToString();
    const String root = ResourceAddress(Symbol("deep.scene")).ToString();
    ASSERT_EQ(text.length(), root.length() + 2u * kLevels);
    EXPECT_EQ(text.substr(0, root.length()), root);
    EXPECT_EQ(text.substr(text.length() - 4), String("!0!0"));

    EXPECT_TRUE(chain.Resolve() == concrete);
    EXPECT_TRUE(concrete.Resolve() == concrete);
    EXPECT_EQ(location.GetRefCount(), 0);
}
} // namespace
