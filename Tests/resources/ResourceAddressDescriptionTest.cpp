// The type description of resource addresses: a name, a size and object functions, nothing else;
// and, since it has no members, the byte comparison containers use for it must agree with the
// address's own equality.

#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "ResourceTestSupport.h"
#include "address/ResourceAddress.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"

namespace
{
bool EqualThroughDescription(const ResourceAddress& a, const ResourceAddress& b)
{
    MetaOperationEquivalence record{false, const_cast<ResourceAddress*>(&b)};
    PerformMetaOperation(const_cast<ResourceAddress*>(&a), GetMetaClassDescription<ResourceAddress>(), nullptr,
                         eMetaOpId_Equivalence, &MetaOperation_Equivalence_Default, &record);
    return record.mbEqual;
}

TEST(ResourceAddressDescription, IsANamedClassWithObjectFunctionsOnly)
{
    MetaClassDescription* d = GetMetaClassDescription<ResourceAddress>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetMetaClassDescription<ResourceAddress>(), d);
    EXPECT_TRUE(d->IsInitialised());
    EXPECT_STREQ(d->GetName().c_str(), "ResourceAddress");
    EXPECT_EQ(FindMetaClassDescription(Symbol("ResourceAddress")), d);
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(ResourceAddress)));
    EXPECT_EQ(d->mFlags & ~static_cast<uint32_t>(MetaClassDescription::eFlag_Initialised), 0u);
    EXPECT_EQ(d->mpFirstMember, nullptr);
    EXPECT_EQ(d->mMetaOperationsList, nullptr);
    ASSERT_NE(d->mpVTable, nullptr);
    for (auto slot :
         {d->mpVTable->mpNew != nullptr, d->mpVTable->mpDelete != nullptr, d->mpVTable->mpConstruct != nullptr,
          d->mpVTable->mpCopyConstruct != nullptr, d->mpVTable->mpDestroy != nullptr})
        EXPECT_TRUE(slot);
}

TEST(ResourceAddressDescription, ObjectFunctionsMakeEmptyAddressesAndCopyEveryField)
{
    MetaClassDescription* d = GetMetaClassDescription<ResourceAddress>();
    auto* made = static_cast<ResourceAddress*>(d->New());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsEmpty());
    EXPECT_TRUE(*made == ResourceAddress::sEmpty);
    d->Delete(made);

    const ResourceAddress* archive = ResourceAddress::Intern(ResourceAddress("vharch:described.vharch"));
    const ResourceAddress member(ResourceAddress::eScheme_VHArch, Symbol("m.prop"), archive);
    alignas(ResourceAddress) unsigned char storage[sizeof(ResourceAddress)];
    d->CopyConstruct(storage, &member);
    auto* copy = std::launder(reinterpret_cast<ResourceAddress*>(storage));
    EXPECT_EQ(copy->GetScheme(), ResourceAddress::eScheme_VHArch);
    EXPECT_EQ(copy->GetName(), Symbol("m.prop"));
    EXPECT_EQ(copy->GetParent(), archive);
    d->Destroy(copy);

    d->Construct(storage);
    copy = std::launder(reinterpret_cast<ResourceAddress*>(storage));
    EXPECT_TRUE(copy->IsEmpty());
    d->Destroy(copy);
}

// Containers compare an address through its description, byte for byte: that must mean the same
// as operator==, whatever the stack held where either address was built.
TEST(ResourceAddressDescription, ByteComparisonAgreesWithEquality)
{
    const ResourceAddress* folder = ResourceAddress::Intern(ResourceAddress("/described/"));
    const ResourceAddress* other = ResourceAddress::Intern(ResourceAddress("/elsewhere/"));
    const ResourceAddress base(ResourceAddress::eScheme_File, Symbol("a.prop"), folder);
    struct Case
    {
        const char* what;
        ResourceAddress other;
        bool equal;
    };
    alignas(ResourceAddress) unsigned char dirty[sizeof(ResourceAddress)];
    std::memset(dirty, 0xA5, sizeof(dirty));
    auto* rebuilt = ::new (dirty) ResourceAddress(ResourceAddress::eScheme_File, Symbol("A.PROP"), folder);
    const Case cases[] = {
        {"same fields, built apart", ResourceAddress(ResourceAddress::eScheme_File, Symbol("a.prop"), folder), true},
        {"built over dirty storage", *rebuilt, true},
        {"other scheme", ResourceAddress(ResourceAddress::eScheme_Locator, Symbol("a.prop"), folder), false},
        {"other name", ResourceAddress(ResourceAddress::eScheme_File, Symbol("b.prop"), folder), false},
        {"other parent", ResourceAddress(ResourceAddress::eScheme_File, Symbol("a.prop"), other), false},
        {"no parent", ResourceAddress(ResourceAddress::eScheme_File, Symbol("a.prop"), nullptr), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.other == base, c.equal);
        EXPECT_EQ(EqualThroughDescription(base, c.other), c.equal);
        EXPECT_EQ(EqualThroughDescription(c.other, base), c.equal);
    }
    EXPECT_TRUE(EqualThroughDescription(*rebuilt, base));
}
} // namespace
