#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "address/ResourceAddress.h"
#include "address/ResourceAddressString.h"
#include "core/text/String.h"

namespace
{
String Decimal(const char* name)
{
    return String(static_cast<uint64_t>(Symbol(name).GetCRC()));
}

TEST(ResourceAddressTest, InterningAnAddressTwiceGivesOnePointer)
{
    const ResourceAddress address(Symbol("intern-me"), ResourceAddress::eScheme_Memory);
    const ResourceAddress* first = ResourceAddress::Intern(address);
    const ResourceAddress* second =
        ResourceAddress::Intern(ResourceAddress(Symbol("intern-me"), ResourceAddress::eScheme_Memory));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(*first == address);
}

TEST(ResourceAddressTest, OrderIsSchemeThenNameThenParent)
{
    const ResourceAddress a(Symbol(uint64_t{5}), ResourceAddress::eScheme_Locator);
    const ResourceAddress b(Symbol(uint64_t{3}), ResourceAddress::eScheme_File);
    const ResourceAddress c(Symbol(~uint64_t{0}), ResourceAddress::eScheme_Locator);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a < c); // unsigned name compare
    EXPECT_FALSE(c < a);
}

TEST(ResourceAddressTest, LocationAddressesAndResourceNames)
{
    const ResourceAddress archive("vharch:a.vharch");
    const ResourceAddress member("vharch:a.vharch!m");
    const ResourceAddress directory("/a/b/");
    const ResourceAddress file("/a/b/c.prop");
    EXPECT_TRUE(archive.IsLocationAddress());
    EXPECT_FALSE(member.IsLocationAddress());
    EXPECT_TRUE(directory.IsLocationAddress());
    EXPECT_FALSE(file.IsLocationAddress());
    EXPECT_FALSE(ResourceAddress("logical:<User>/").IsLocationAddress());
    EXPECT_TRUE(directory.GetResourceName().IsEmpty());
    EXPECT_EQ(file.GetResourceName(), Symbol("c.prop"));
    EXPECT_EQ(ResourceAddress("x.prop").GetResourceName(), Symbol("x.prop"));
    EXPECT_EQ(member.GetResourceName(), Symbol("m"));
}

TEST(ResourceAddressTest, ChildrenOnlyOfLocations)
{
    const ResourceAddress directory("/a/b/");
    const ResourceAddress child = directory.CreateChild(Symbol("c.prop"));
    EXPECT_TRUE(child == ResourceAddress("/a/b/c.prop"));
    EXPECT_TRUE(ResourceAddress("x.prop").CreateChild(Symbol("y")).IsEmpty());
    const ResourceAddressString childText = directory.CreateChildString(String("C.Prop"));
    EXPECT_STREQ(childText.mName.c_str(), "C.Prop");
    EXPECT_EQ(childText.mpParent, ResourceAddress::Intern(directory));
}

TEST(ResourceAddressTest, ContainerAddressesWrapNonEmptyAddresses)
{
    const ResourceAddress file("/a/b.vharch");
    const ResourceAddress archive = file.CreateContainerAddress(ResourceAddress::eScheme_VHArch);
    EXPECT_EQ(archive.mScheme, ResourceAddress::eScheme_VHArch);
    EXPECT_TRUE(archive.mName.IsEmpty());
    EXPECT_EQ(archive.mpParent, ResourceAddress::Intern(file));
    EXPECT_TRUE(archive == ResourceAddress("vharch:/a/b.vharch"));
    EXPECT_TRUE(ResourceAddress().CreateContainerAddress(ResourceAddress::eScheme_VHArch).IsEmpty());
}

TEST(ResourceAddressTest, TextFormUsesDecimalNames)
{
    const struct
    {
        ResourceAddress address;
        String text;
    } cases[] = {
        {ResourceAddress(), String()},
        {ResourceAddress("x.prop"), String("locator:") + Decimal("x.prop")},
        {ResourceAddress("vhcache:x"), String("vhcache:") + Decimal("x")},
        {ResourceAddress("/a/c.prop"), String("file:") + Decimal("///a/") + Decimal("c.prop")},
        {ResourceAddress("vharch:a.vharch!m"), String("locator:") + Decimal("a.vharch") + "!0!" + Decimal("m")},
        {ResourceAddress("logical:<User>/x"), String("logical:") + Decimal("<User>/") + Decimal("x")},
        {ResourceAddress("winexe:g.exe!m"), String("winexe:") + Decimal("g.exe") + "!" + Decimal("m")},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.address.ToString().c_str(), c.text.c_str());
}

TEST(ResourceAddressTest, ConcreteChecksAndConcreteLocation)
{
    EXPECT_FALSE(ResourceAddress("x.prop").IsFullyConcrete());
    EXPECT_FALSE(ResourceAddress("vharch:a.vharch!m").IsFullyConcrete());
    EXPECT_TRUE(ResourceAddress("/a/c.prop").IsFullyConcrete());
    EXPECT_EQ(ResourceAddress("vhcache:x").GetConcreteLocation(), &ResourceAddress::sEmpty);
    EXPECT_EQ(ResourceAddress("/a/c.prop").GetConcreteLocation(), ResourceAddress::Intern(ResourceAddress("/a/")));
    const ResourceAddress member("vharch:/z/a.vharch!m");
    EXPECT_EQ(member.GetConcreteLocation(), member.mpParent);
}

TEST(ResourceAddressTest, LocatorNamesResolveThroughTheLocations)
{
    TestLocation location("/resolve-test/");
    location.Add("held.scene");
    const ResourceAddress resolved = ResourceAddress("held.scene").Resolve();
    EXPECT_EQ(resolved.mScheme, ResourceAddress::eScheme_File);
    EXPECT_EQ(resolved.mName, Symbol("held.scene"));
    EXPECT_TRUE(resolved == ResourceAddress("/resolve-test/held.scene"));
    EXPECT_TRUE(ResourceAddress("missing.scene").Resolve().IsEmpty());
    EXPECT_TRUE(ResourceAddress(String("held.scene"), ResourceAddress::eScheme_Locator, true) == resolved);
    EXPECT_EQ(ResourceAddress("held.scene").GetConcreteLocation(), ResourceAddress::Intern(location.mAddress));
    // Resolving drops the reference the lookup took.
    EXPECT_EQ(location.GetRefCount(), 0);
}

// Text from data names resources and logical locations, never files, URLs or executables.
TEST(ResourceAddressTest, DataTextCannotNameFiles)
{
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {
        {"x.scene", true},
        {"locator:x.scene", true},
        {"vhcache:x.scene", true},
        {"logical:<User>/x.save", true},
        {"vharch:a.vharch!m", true},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"file:/etc/passwd", false},
        {"C:/Windows/win.ini", false},
        {"//host/share:/a/x", false},
        {"vharch:/home/u/a.vharch!m", false},
        {"bundle:file:/x/b.bundle!m", false},
        {"http://host/x", false},
        {"winexe:game.exe!m", false},
        {"logical:<User>/../../x", false},
        {"logical:<User>/./x", false},
    };
    for (const auto& c : cases)
    {
        const ResourceAddress address = ResourceAddress::FromDataText(String(c.text));
        EXPECT_EQ(!address.IsEmpty(), c.accepted) << c.text;
    }
}

TEST(ResourceAddressTest, ShutdownClearsParentsAndKeepsElements)
{
    const ResourceAddress* parent = ResourceAddress("/shutdown/x").mpParent;
    ASSERT_NE(parent, nullptr);
    const ResourceAddress* member = ResourceAddress::Intern(ResourceAddress("vharch:/shutdown/a.vharch!m"));
    ASSERT_NE(member->mpParent, nullptr);
    ResourceAddress::ShutdownRegistry();
    EXPECT_EQ(member->mpParent, nullptr);
    EXPECT_EQ(parent->mScheme, ResourceAddress::eScheme_File);
    ResourceAddress::InitializeRegistry();
    // Interning works again afterwards.
    const ResourceAddress* again = ResourceAddress::Intern(ResourceAddress("/shutdown/"));
    EXPECT_EQ(again, ResourceAddress::Intern(ResourceAddress("/shutdown/")));
}
} // namespace
