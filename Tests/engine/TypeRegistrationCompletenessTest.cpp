// Completeness of the master type registration: every catalogued type that has landed is described
// after start-up with its registered name, flags and extension; every type still pending (listed
// with the subsystem that owns it) is not described at all, so that an owner landing a type also
// removes its pending line. It runs in the program that links and starts every layer.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/AnimationMixerBase.h"
#include "animation/MixerValueTypes.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"

namespace
{
struct CompletenessRow
{
    enum Kind
    {
        kBuiltin,
        kOrder,
        kType,
        kHandle,
        kAnimated,
        kContainer,
        kEnum,
    };
    Kind mKind;
    std::string mName;
    uint32_t mFlags = 0;
    std::string mExtension;
    int mWhen = 0; // kType: the stage-3 position, or -2 with a holder, -3 first use, -4 stage 2, -5 stage 4
};

constexpr int kWithHolder = -2;
constexpr int kFirstUse = -3;
constexpr uint32_t kCheckedTypeFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x20 | 0x100 | 0x800 | 0x8000 | 0x20000 | 0x100000;

CompletenessRow MakeRow(CompletenessRow::Kind kind, std::string name, uint32_t flags = 0)
{
    CompletenessRow row;
    row.mKind = kind;
    row.mName = std::move(name);
    row.mFlags = flags;
    return row;
}

const std::vector<CompletenessRow>& CatalogueRows()
{
    static const std::vector<CompletenessRow> rows = [] {
        std::vector<CompletenessRow> all;
#define CATALOGUE_BUILTIN(text, registered, width, as) \
    all.push_back(MakeRow(CompletenessRow::kBuiltin, registered, 0x2));
#define CATALOGUE_ORDER(position, registered, owner) all.push_back(MakeRow(CompletenessRow::kOrder, registered));
#define CATALOGUE_TYPE(registered, flags, ext, ops, when, owner) \
    all.push_back({CompletenessRow::kType, registered, flags, ext, when});
#define CATALOGUE_HANDLE(resource) \
    all.push_back(MakeRow(CompletenessRow::kHandle, std::string("Handle<") + resource + ">"));
#define CATALOGUE_ANIMATED(value)                                                   \
    for (const char* form : {"KeyframedValue<", "CompressedKeys<", "SingleValue<"}) \
        all.push_back(MakeRow(CompletenessRow::kAnimated, std::string(form) + value + ">"));
#define CATALOGUE_CONTAINER(name) all.push_back(MakeRow(CompletenessRow::kContainer, name, 0x100));
#define CATALOGUE_VALUE(name, value)
#define CATALOGUE_ENUM(name, ...) all.push_back(MakeRow(CompletenessRow::kEnum, name, 0x8008));
#include "support/RegisteredTypeCatalogue.inl"
#undef CATALOGUE_ENUM
#undef CATALOGUE_VALUE
#undef CATALOGUE_CONTAINER
#undef CATALOGUE_ANIMATED
#undef CATALOGUE_HANDLE
#undef CATALOGUE_TYPE
#undef CATALOGUE_ORDER
#undef CATALOGUE_BUILTIN
        return all;
    }();
    return rows;
}

struct PendingRow
{
    const char* mpName;
    const char* mpOwner;
};
// Every owner's Tests/<folder>/PendingTypes.inl, gathered by the build.
const PendingRow kPending[] = {
#define PENDING(name, owner) {name, owner},
#include "AllPendingTypes.inl"
#undef PENDING
};

bool IsPending(const std::string& name)
{
    for (const PendingRow& row : kPending)
    {
        if (name == row.mpName)
            return true;
    }
    return false;
}

TEST(TypeRegistrationCompletenessTest, LandedTypesAreDescribedAndPendingTypesAreNot)
{
    size_t landed = 0;
    for (const CompletenessRow& row : CatalogueRows())
    {
        SCOPED_TRACE(row.mName);
        MetaClassDescription* d = FindMetaClassDescription(Symbol(row.mName.c_str()));
        if (IsPending(row.mName))
        {
            EXPECT_EQ(d, nullptr) << "described, but still listed as pending";
            continue;
        }
        const bool lazy = row.mKind == CompletenessRow::kType && (row.mWhen == kWithHolder || row.mWhen == kFirstUse);
        if (!d)
        {
            EXPECT_TRUE(lazy) << "landed, but not described by start-up registration";
            continue;
        }
        ++landed;
        EXPECT_EQ(std::string(d->GetName().c_str()), row.mName);
        EXPECT_TRUE(d->IsInitialised());
        if (row.mKind == CompletenessRow::kType || row.mKind == CompletenessRow::kEnum ||
            row.mKind == CompletenessRow::kBuiltin || row.mKind == CompletenessRow::kContainer)
        {
            EXPECT_EQ(d->mFlags & kCheckedTypeFlags, row.mFlags);
            EXPECT_EQ(std::string(d->mpExt ? d->mpExt : ""), row.mExtension);
        }
    }
    EXPECT_GT(landed, 0u);
}

// Every described handle type of the catalogue is a mixed resource handle: its description is a
// handle's and carries operation 7, which makes a mixer of that very handle, whichever folder
// describes it.
TEST(TypeRegistrationCompletenessTest, DescribedHandleTypesCarryTheirMixerOperation)
{
    constexpr uint32_t kHandleTypeFlags = 0x4 | 0x20000;
    size_t described = 0;
    for (const CompletenessRow& row : CatalogueRows())
    {
        if (row.mKind != CompletenessRow::kHandle)
            continue;
        SCOPED_TRACE(row.mName);
        MetaClassDescription* d = FindMetaClassDescription(Symbol(row.mName.c_str()));
        if (d == nullptr)
        {
            EXPECT_TRUE(IsPending(row.mName)) << "neither described nor pending";
            continue;
        }
        ++described;
        EXPECT_EQ(d->mFlags & kHandleTypeFlags, kHandleTypeFlags);
        ASSERT_NE(d->GetOperation(eMetaOpId_CreateAnimMixer), nullptr) << "no operation 7";
        AnimationMixerBase* mixer = CreateAnimationMixer(d);
        ASSERT_NE(mixer, nullptr);
        EXPECT_EQ(mixer->GetValueClassDescription(), d);
        delete mixer;
    }
    EXPECT_GT(described, 0u);
}

TEST(TypeRegistrationCompletenessTest, LandedResourceTypesAreFoundByExtension)
{
    struct ExtensionRow
    {
        const char* mpName;
        const char* mpExtension;
    };
    const ExtensionRow rows[] = {
#define CATALOGUE_EXTENSION(name, ext) {name, ext},
#include "support/RegisteredTypeCatalogue.inl"
#undef CATALOGUE_EXTENSION
    };
    EXPECT_EQ(std::size(rows), 23u);
    for (const ExtensionRow& row : rows)
    {
        SCOPED_TRACE(row.mpName);
        MetaClassDescription* d = FindMetaClassDescription(Symbol(row.mpName));
        if (IsPending(row.mpName))
            continue;
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->mpExt, row.mpExtension);
        // "ik" belongs to InverseKinematics alone; the particle variant loads by type.
        if (std::string(row.mpName) != "ParticleInverseKinematics")
        {
            EXPECT_EQ(FindMetaClassDescriptionByExtension(row.mpExtension), d);
        }
    }
}

// The start-up container list: 98 distinct types; the landed ones are containers with the
// container base as their first member.
TEST(TypeRegistrationCompletenessTest, ContainerListIsCompleteAndLandedOnesAreContainers)
{
    std::set<std::string> names;
    size_t landed = 0;
    for (const CompletenessRow& row : CatalogueRows())
    {
        if (row.mKind != CompletenessRow::kContainer)
            continue;
        SCOPED_TRACE(row.mName);
        EXPECT_TRUE(names.insert(row.mName).second) << "listed twice";
        EXPECT_EQ(row.mName.find(' '), std::string::npos);
        MetaClassDescription* d = FindMetaClassDescription(Symbol(row.mName.c_str()));
        if (!d)
        {
            EXPECT_TRUE(IsPending(row.mName)) << "neither described nor pending";
            continue;
        }
        ++landed;
        ASSERT_NE(d->mpFirstMember, nullptr);
        EXPECT_STREQ(d->mpFirstMember->mpName, "Baseclass_ContainerInterface");
        EXPECT_EQ(d->mpFirstMember->mFlags & MetaMemberDescription::eFlag_BaseClass,
                  uint32_t{MetaMemberDescription::eFlag_BaseClass});
    }
    EXPECT_EQ(names.size(), 98u);
    EXPECT_GT(landed, 0u);
}

// Every pending line names a catalogued type once, with its owner.
TEST(TypeRegistrationCompletenessTest, PendingLinesNameCataloguedTypes)
{
    std::set<std::string> catalogued;
    for (const CompletenessRow& row : CatalogueRows())
        catalogued.insert(row.mName);
    std::set<std::string> seen;
    for (const PendingRow& row : kPending)
    {
        SCOPED_TRACE(row.mpName);
        EXPECT_TRUE(catalogued.count(row.mpName));
        EXPECT_TRUE(seen.insert(row.mpName).second) << "listed twice";
        EXPECT_STRNE(row.mpOwner, "");
    }
}
} // namespace
