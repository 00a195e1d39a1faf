#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PropertySetTestSupport.h"
#include "containers/Set.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"

namespace
{
TEST(PropertySetParents, RefusesItselfAncestorsAndSetsThatInheritFromIt)
{
    PropertySet child, parent, grandparent, stranger;
    ASSERT_TRUE(LinkParent(parent, grandparent));
    ASSERT_TRUE(LinkParent(child, parent));
    struct Case
    {
        PropertySet* from;
        PropertySet* to;
    };
    // Each would either repeat an ancestor or close a loop.
    const Case refused[] = {
        {&child, &child},       {&child, &parent}, {&child, &grandparent},
        {&grandparent, &child}, {&parent, &child}, {&grandparent, &parent},
    };
    for (const Case& c : refused)
    {
        const size_t before = c.from->GetParentList().size();
        EXPECT_FALSE(LinkParent(*c.from, *c.to));
        EXPECT_EQ(c.from->GetParentList().size(), before);
    }
    EXPECT_TRUE(LinkParent(child, stranger));
    EXPECT_EQ(child.GetParentList().size(), 2u);
    // A handle that resolves to nothing changes nothing and is not refused.
    EXPECT_TRUE(child.AddParent(Handle<PropertySet>(), false, true, false, false));
    EXPECT_EQ(child.GetParentList().size(), 2u);
}

TEST(PropertySetParents, RelinkingAStoredParentListDropsEntriesThatCloseALoop)
{
    // Two stored sets that name each other as parents.
    PropertySet a, b;
    a.AppendUnlinkedParent(b.GetHandle());
    b.AppendUnlinkedParent(a.GetHandle());
    a.RelinkParents();
    b.RelinkParents();
    EXPECT_EQ(a.GetParentList().size() + b.GetParentList().size(), 1u);
    EXPECT_EQ(a.GetChildList().size() + b.GetChildList().size(), 1u);
    // Lookups end whatever the data said.
    EXPECT_EQ(a.GetKeyValuePtr(Symbol("missing"), true), nullptr);
    EXPECT_EQ(b.GetKeyValuePtr(Symbol("missing"), true), nullptr);
}

TEST(PropertySetParents, WalksStopAtTheDepthLimitWhenStoredParentsLoop)
{
    // Unlinked entries are walked by lookups before they are relinked.
    PropertySet a, b;
    a.AppendUnlinkedParent(b.GetHandle());
    b.AppendUnlinkedParent(a.GetHandle());
    EXPECT_EQ(a.GetKeyValuePtr(Symbol("missing"), true), nullptr);
    EXPECT_FALSE(a.ExistKey(Symbol("missing"), true));
    EXPECT_GE(a.GetNumKeys(true), 0);
}

TEST(PropertySetParents, KeyInfoLookupsWalkChainsToTheDepthLimit)
{
    // A chain of sets with one parent each, the key in one of them: found with its owner while the
    // owner is at most the depth limit up, else not at all.
    const int length = PropertySet::kMaxParentDepth + 2;
    std::unique_ptr<PropertySet[]> chain(new PropertySet[length]);
    for (int i = 0; i + 1 < length; ++i)
        ASSERT_TRUE(LinkParent(chain[i], chain[i + 1]));
    const struct
    {
        int owner;
        bool found;
    } cases[] = {{0, true},
                 {1, true},
                 {3, true},
                 {PropertySet::kMaxParentDepth, true},
                 {PropertySet::kMaxParentDepth + 1, false}};
    for (const auto& c : cases)
    {
        const Symbol key(("k" + std::to_string(c.owner)).c_str());
        chain[c.owner].SetKeyValue(key, c.owner);
        PropertySet* owner = nullptr;
        PropertySet::KeyInfo* info = chain[0].FindKeyInfo(key, PropertySet::eFind_WithParents, &owner);
        EXPECT_EQ(info != nullptr, c.found) << c.owner;
        EXPECT_EQ(owner, c.found ? &chain[c.owner] : nullptr) << c.owner;
        if (c.found && info != nullptr)
        {
            EXPECT_EQ(*static_cast<int*>(info->mValue.GetValuePtr()), c.owner);
        }
    }
}

TEST(PropertySetParents, KeyInfoLookupsGoDepthFirstThroughChainsAndBranches)
{
    // child -> a, b; a -> a1 -> a2. Keys: "both" in a2 and b, "b" in b only, "mid" in a1.
    PropertySet child, a, a1, a2, b;
    ASSERT_TRUE(LinkParent(a1, a2));
    ASSERT_TRUE(LinkParent(a, a1));
    ASSERT_TRUE(LinkParent(child, a));
    ASSERT_TRUE(LinkParent(child, b));
    a2.SetKeyValue(Symbol("both"), 1);
    b.SetKeyValue(Symbol("both"), 2);
    b.SetKeyValue(Symbol("b"), 3);
    a1.SetKeyValue(Symbol("mid"), 4);
    const struct
    {
        const char* key;
        PropertySet* from;
        PropertySet* owner;
    } cases[] = {{"both", &child, &a2}, {"b", &child, &b},           {"mid", &child, &a1}, {"both", &a, &a2},
                 {"b", &a, nullptr},    {"absent", &child, nullptr}, {"mid", &a2, nullptr}};
    for (const auto& c : cases)
    {
        PropertySet* owner = &child;
        PropertySet::KeyInfo* info = c.from->FindKeyInfo(Symbol(c.key), PropertySet::eFind_WithParents, &owner);
        EXPECT_EQ(owner, c.owner) << c.key;
        EXPECT_EQ(info != nullptr, c.owner != nullptr) << c.key;
    }

    // Parents that name each other end the walk at the depth limit.
    PropertySet x, y;
    x.AppendUnlinkedParent(y.GetHandle());
    y.AppendUnlinkedParent(x.GetHandle());
    EXPECT_EQ(x.FindKeyInfo(Symbol("absent"), PropertySet::eFind_WithParents), nullptr);
}

TEST(PropertySetParents, MoveParentToFrontChangesWhichValueIsFound)
{
    PropertySet child, a, b;
    a.SetKeyValue(Symbol("k"), 1);
    b.SetKeyValue(Symbol("k"), 2);
    LinkParent(child, a);
    LinkParent(child, b);
    EXPECT_EQ(*IntValue(child, "k"), 1);
    EXPECT_TRUE(child.MoveParentToFront(b.GetHandle()));
    EXPECT_EQ(*IntValue(child, "k"), 2);
    PropertySet other;
    EXPECT_FALSE(child.MoveParentToFront(other.GetHandle()));
    // Both entries stay registered with their parents.
    EXPECT_EQ(a.GetChildList().size(), 1u);
    EXPECT_EQ(b.GetChildList().size(), 1u);
}

TEST(PropertySetParents, RemovingAParentInModeOneTakesItsOverridesAlong)
{
    for (int mode : {0, 1})
    {
        PropertySet child, parent;
        parent.SetKeyValue(Symbol("k"), 1);
        LinkParent(child, parent);
        child.SetKeyValue(Symbol("k"), 5);
        child.SetKeyValue(Symbol("own"), 6);
        child.RemoveParent(parent.GetHandle(), mode, false);
        EXPECT_TRUE(child.GetParentList().empty());
        EXPECT_TRUE(parent.GetChildList().empty());
        EXPECT_EQ(child.FindLocalKeyInfo(Symbol("k")) != nullptr, mode == 0) << mode;
        EXPECT_NE(child.FindLocalKeyInfo(Symbol("own")), nullptr);
    }
}

TEST(PropertySetParents, ADyingParentDetachesItsChildrenAndUnlocksItsRecord)
{
    PropertySet child;
    HandleObjectInfo* record = nullptr;
    {
        auto parent = std::make_unique<PropertySet>();
        parent->SetKeyValue(Symbol("k"), 1);
        Handle<PropertySet> hParent = parent->GetHandle();
        record = hParent.GetHandleObjectInfo();
        record->AddReference(); // keep the record to look at after the set is gone
        LinkParent(child, *parent);
        EXPECT_EQ(record->GetLockCount(), 1);
        EXPECT_NE(IntValue(child, "k"), nullptr);
    }
    EXPECT_TRUE(child.GetParentList().empty());
    EXPECT_EQ(IntValue(child, "k"), nullptr);
    EXPECT_EQ(record->GetLockCount(), 0);
    EXPECT_EQ(record->GetObject(), nullptr);
    record->ReleaseReference();
}

TEST(PropertySetParents, ADyingChildLeavesItsParentsChildList)
{
    PropertySet parent;
    {
        PropertySet child;
        LinkParent(child, parent);
        EXPECT_EQ(parent.GetChildList().size(), 1u);
    }
    EXPECT_TRUE(parent.GetChildList().empty());
}

TEST(PropertySetParents, AnonymousRecordNamesTheAddressLeastSignificantByteFirst)
{
    auto set = std::make_unique<PropertySet>();
    Handle<PropertySet> handle = set->GetHandle();
    ASSERT_NE(handle.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(handle.GetObject(), set.get());
    EXPECT_TRUE(set->mPropertyFlags.Test(PropertySet::ePropFlag_OwnsAnonymousRecord));
    char expected[64];
    int length = std::snprintf(expected, sizeof(expected), "(anonymous property set ");
    const uintptr_t address = reinterpret_cast<uintptr_t>(set.get());
    for (int i = 0; i < 8; ++i)
        length += std::snprintf(expected + length, sizeof(expected) - length, "%02x",
                                static_cast<unsigned>((address >> (8 * i)) & 0xff));
    std::snprintf(expected + length, sizeof(expected) - length, ")");
    EXPECT_EQ(handle.GetObjectName(), Symbol(expected));
    // The same record every time.
    EXPECT_EQ(set->GetHandle().GetHandleObjectInfo(), handle.GetHandleObjectInfo());
    set.reset();
    // A handle that outlives the set finds nothing.
    EXPECT_EQ(handle.GetObject(), nullptr);
}

// The name is put together from a checksum of its fixed start: over sets at many addresses it
// must give the symbol of the whole text, written out plainly.
TEST(PropertySetParents, AnonymousRecordNamesMatchTheirWrittenTextAtEveryAddress)
{
    std::vector<std::unique_ptr<PropertySet>> sets;
    for (int i = 0; i < 200; ++i)
        sets.push_back(std::make_unique<PropertySet>());
    auto inArray = std::make_unique<PropertySet[]>(3);
    std::vector<PropertySet*> all;
    for (auto& set : sets)
        all.push_back(set.get());
    for (int i = 0; i < 3; ++i)
        all.push_back(&inArray[i]);
    for (PropertySet* set : all)
    {
        Handle<PropertySet> handle = set->GetHandle();
        ASSERT_NE(handle.GetHandleObjectInfo(), nullptr);
        char expected[64];
        int length = std::snprintf(expected, sizeof(expected), "(anonymous property set ");
        const uintptr_t address = reinterpret_cast<uintptr_t>(set);
        for (int i = 0; i < 8; ++i)
            length += std::snprintf(expected + length, sizeof(expected) - length, "%02x",
                                    static_cast<unsigned>((address >> (8 * i)) & 0xff));
        std::snprintf(expected + length, sizeof(expected) - length, ")");
        EXPECT_EQ(handle.GetObjectName(), Symbol(expected)) << expected;
    }
}

TEST(PropertySetParents, AParentWithoutARecordAdoptsTheRecordItsChildNamesItBy)
{
    PropertySet parent, child, holder;
    // A record made elsewhere for the parent (as a loaded resource's record would be).
    HandleBase record = HandleObjectInfoTable::Get()->CreateRecord(Symbol("parent.prop"), &parent,
                                                                   GetMetaClassDescription<PropertySet>(), false);
    Handle<PropertySet> hParent(record.GetHandleObjectInfo());
    EXPECT_EQ(parent.GetHandleObjectInfo(), nullptr);
    ASSERT_TRUE(child.AddParent(hParent, false, true, false, false));
    EXPECT_EQ(parent.GetHandle().GetHandleObjectInfo(), record.GetHandleObjectInfo());
    EXPECT_FALSE(parent.mPropertyFlags.Test(PropertySet::ePropFlag_OwnsAnonymousRecord));
    child.RemoveParent(hParent, 0, false);
    record.GetHandleObjectInfo()->AddFlags(HandleObjectInfo::eFlag_ClearedRun);
    record.GetHandleObjectInfo()->SetObject(nullptr);
}

TEST(PropertySetParents, ImportWithAFilterCopiesOnlyItsKeysAndAddsOnlyItAsParent)
{
    PropertySet source, filter, other, target;
    source.SetKeyValue(Symbol("wanted"), 1);
    source.SetKeyValue(Symbol("unwanted"), 2);
    filter.SetKeyValue(Symbol("wanted"), 0);
    LinkParent(source, filter);
    LinkParent(source, other);
    target.ImportKeyValues(source, true, true, filter.GetHandle(), true);
    EXPECT_NE(target.FindLocalKeyInfo(Symbol("wanted")), nullptr);
    EXPECT_EQ(target.FindLocalKeyInfo(Symbol("unwanted")), nullptr);
    ASSERT_EQ(target.GetParentList().size(), 1u);
    EXPECT_EQ(target.GetParentList().front().mhParent.GetObject(), &filter);
}

TEST(PropertySetParents, DefiningAndAnsweringSetsOfAKey)
{
    // child -> p -> g; g defines k, p overrides it.
    PropertySet child, p, g;
    g.SetKeyValue(Symbol("k"), 1);
    p.SetKeyValue(Symbol("k"), 2);
    LinkParent(p, g);
    LinkParent(child, p);
    EXPECT_EQ(child.GetValuePropertySet(Symbol("k"), true).GetObject(), &p);
    EXPECT_EQ(child.GetKeyPropertySet(Symbol("k")).GetObject(), &g);
    EXPECT_TRUE(child.GetValuePropertySet(Symbol("none"), true).IsNull());
    Set<Handle<PropertySet>, std::less<Handle<PropertySet>>> parents;
    child.GetParents(parents, true);
    EXPECT_EQ(parents.size(), 2u);
}

TEST(PropertySetParents, EmbeddedSetNameJoinsTheDecimalCrcs)
{
    HandleBase record = HandleObjectInfoTable::Get()->CreateRecord(Symbol("owner.prop"), nullptr,
                                                                   GetMetaClassDescription<PropertySet>(), false);
    const String name = PropertySet::GetEmbeddedSetName(record.GetHandleObjectInfo(), Symbol("key"));
    char expected[96];
    std::snprintf(expected, sizeof(expected), "%llu-%llu Embedded Properties",
                  static_cast<unsigned long long>(Symbol("owner.prop").GetCRC()),
                  static_cast<unsigned long long>(Symbol("key").GetCRC()));
    EXPECT_EQ(name, String(expected));
    EXPECT_TRUE(PropertySet::GetEmbeddedSetName(nullptr, Symbol("key")).empty());
}
} // namespace
