#include <cstring>
#include <vector>

#include "PropertySetTestSupport.h"
#include "containers/Set.h"
#include "meta/MetaClassDescription.h"

namespace
{
template <size_t N>
struct PaddedBytes
{
    unsigned char mData[N] = {};
};

TEST(PropertyValue, StoresUpToFortyBytesInlineAndLargerInAHeapBlockOfTheirSize)
{
    struct Case
    {
        MetaClassDescription* type;
        bool inlineStorage;
    };
    const Case cases[] = {
        {GetMetaClassDescription<int>(), true},
        {GetMetaClassDescription<PaddedBytes<40>>(), true},
        {GetMetaClassDescription<PaddedBytes<41>>(), false},
        {GetMetaClassDescription<PaddedBytes<200>>(), false},
    };
    for (const Case& c : cases)
    {
        PropertyValue value;
        ASSERT_TRUE(value.SetType(nullptr, c.type));
        const auto* address = static_cast<const unsigned char*>(value.GetValuePtr());
        const auto* self = reinterpret_cast<const unsigned char*>(&value);
        const bool inside = address >= self && address < self + sizeof(PropertyValue);
        EXPECT_EQ(inside, c.inlineStorage) << c.type->mClassSize;
        EXPECT_EQ(PropertyValue::IsInline(c.type), c.inlineStorage);
        // Where the object lives never shows in the type a value gives back, nor in a copy's.
        EXPECT_EQ(value.GetType(), c.type);
        PropertyValue copy(value);
        EXPECT_EQ(copy.GetType(), c.type);
        const auto* copyAddress = static_cast<const unsigned char*>(copy.GetValuePtr());
        const auto* copySelf = reinterpret_cast<const unsigned char*>(&copy);
        EXPECT_EQ(copyAddress >= copySelf && copyAddress < copySelf + sizeof(PropertyValue), c.inlineStorage);
        value.Clear();
        EXPECT_TRUE(value.IsEmpty());
        EXPECT_EQ(value.GetType(), nullptr);
        EXPECT_EQ(value.GetValuePtr(), nullptr);
    }
}

TEST(PropertyValue, CopiesThroughTheDescriptionAndEmptyStaysEmpty)
{
    PropertyValue text;
    const String hello("a string long enough to leave the small-string storage");
    text.SetType(&hello, GetMetaClassDescription<String>());
    PropertyValue copy(text);
    ASSERT_EQ(copy.GetType(), GetMetaClassDescription<String>());
    EXPECT_NE(copy.GetValuePtr(), text.GetValuePtr());
    EXPECT_EQ(*static_cast<String*>(copy.GetValuePtr()), hello);

    PropertyValue empty;
    PropertyValue emptyCopy(empty);
    EXPECT_TRUE(emptyCopy.IsEmpty());
    EXPECT_EQ(emptyCopy.GetValuePtr(), nullptr);
}

TEST(PropertyValue, ReplacingAValueWithPartOfItselfKeepsTheSourceAlive)
{
    PropertyValue value;
    const String long1("the first value, longer than fifteen characters");
    value.SetType(&long1, GetMetaClassDescription<String>());
    // The source is the held object itself.
    value.SetType(value.GetValuePtr(), GetMetaClassDescription<String>());
    EXPECT_EQ(*static_cast<String*>(value.GetValuePtr()), long1);
}

TEST(PropertySetKeys, LookupIsDepthFirstThroughParentsInOrder)
{
    // child -> A, B; A -> AP. The key is in B and in AP: AP is reached first.
    PropertySet child, a, b, ap;
    b.SetKeyValue(Symbol("k"), 2);
    ap.SetKeyValue(Symbol("k"), 3);
    ASSERT_TRUE(LinkParent(a, ap));
    ASSERT_TRUE(LinkParent(child, a));
    ASSERT_TRUE(LinkParent(child, b));
    ASSERT_NE(IntValue(child, "k"), nullptr);
    EXPECT_EQ(*IntValue(child, "k"), 3);
    EXPECT_TRUE(child.ExistKey(Symbol("k"), true));
    EXPECT_FALSE(child.ExistKey(Symbol("k"), false));
    EXPECT_TRUE(child.ExistKeyInParents(Symbol("k")));
    EXPECT_FALSE(child.IsKeyOnlyLocal(Symbol("k")));
    EXPECT_EQ(child.GetKeyMetaClassDescription(Symbol("k")), GetMetaClassDescription<int>());
    EXPECT_EQ(child.GetKeyMetaClassDescription(Symbol("missing")), nullptr);
}

TEST(PropertySetKeys, ALocalEmptyValueHidesTheParentsValue)
{
    PropertySet child, parent;
    parent.SetKeyValue(Symbol("k"), 7);
    LinkParent(child, parent);
    ASSERT_NE(child.FindKeyInfo(Symbol("k"), PropertySet::eFind_Create), nullptr);
    EXPECT_EQ(child.GetKeyValuePtr(Symbol("k"), true), nullptr);
    EXPECT_NE(parent.GetKeyValuePtr(Symbol("k"), true), nullptr);
}

TEST(PropertySetKeys, KeysWalkInAscendingCrcOrder)
{
    PropertySet set;
    const char* names[] = {"zeta", "alpha", "Enable V-Sync", "m", "beta", "Game Language"};
    int i = 0;
    for (const char* name : names)
        set.SetKeyValue(Symbol(name), i++);
    const PropertySet::KeyMap& keys = set.GetKeyMap();
    ASSERT_EQ(keys.size(), 6u);
    for (size_t k = 1; k < keys.size(); ++k)
        EXPECT_LT(keys[k - 1].mCrc, keys[k].mCrc);
}

TEST(PropertySetKeys, EveryKeyIsFoundAndEveryOtherCrcMissedWhateverTheSetsSize)
{
    // Keys with chosen CRCs (multiples of 4 from 8), so that misses fall below, between and above
    // them; the counts pass on both sides of several powers of two (the search first splits a set
    // at one).
    for (uint64_t count = 0; count <= 70; ++count)
    {
        PropertySet set;
        for (uint64_t i = 0; i < count; ++i)
            set.SetKeyValue(Symbol(8 + 4 * i), static_cast<int>(i));
        for (uint64_t i = 0; i < count; ++i)
        {
            const void* value = set.GetKeyValuePtr(Symbol(8 + 4 * i), false);
            ASSERT_NE(value, nullptr) << count << " " << i;
            EXPECT_EQ(*static_cast<const int*>(value), static_cast<int>(i));
            EXPECT_EQ(set.GetKeyValuePtr(Symbol(8 + 4 * i), true), value);
            EXPECT_EQ(set.GetKeyValuePtr(Symbol(8 + 4 * i + 2), true), nullptr) << count << " " << i;
        }
        for (uint64_t crc : {uint64_t(0), uint64_t(7), uint64_t(10), 8 + 4 * count, ~uint64_t(0)})
        {
            EXPECT_EQ(set.GetKeyValuePtr(Symbol(crc), true), nullptr) << count << " " << crc;
            EXPECT_FALSE(set.ExistKey(Symbol(crc), true)) << count << " " << crc;
        }
    }
}

TEST(PropertySetKeys, SetIfAbsentRespectsParentsUnlessForced)
{
    PropertySet child, parent;
    parent.SetKeyValue(Symbol("k"), 1);
    LinkParent(child, parent);
    const int two = 2;
    child.SetKeyValueIfAbsent(Symbol("k"), &two, GetMetaClassDescription<int>(), false);
    EXPECT_EQ(child.FindLocalKeyInfo(Symbol("k")), nullptr);
    child.SetKeyValueIfAbsent(Symbol("k"), &two, GetMetaClassDescription<int>(), true);
    ASSERT_NE(child.FindLocalKeyInfo(Symbol("k")), nullptr);
    EXPECT_EQ(*IntValue(child, "k"), 2);
    EXPECT_EQ(*IntValue(parent, "k"), 1);
    EXPECT_EQ(child.CreateKeyIfMissing(Symbol("k"), GetMetaClassDescription<int>()), nullptr);
}

TEST(PropertySetKeys, CreationAndRemovalFollowTheRedirectButLookupsDoNot)
{
    PropertySet agent, target;
    agent.mhRedirect = target.GetHandle();
    void* value = agent.CreateKey(Symbol("k"), GetMetaClassDescription<int>());
    ASSERT_NE(value, nullptr);
    EXPECT_NE(target.FindLocalKeyInfo(Symbol("k")), nullptr);
    EXPECT_FALSE(agent.ExistKey(Symbol("k"), true));
    agent.SetKeyValue(Symbol("j"), 5);
    EXPECT_NE(target.FindLocalKeyInfo(Symbol("j")), nullptr);
    EXPECT_TRUE(agent.RemoveKey(Symbol("k")));
    EXPECT_EQ(target.FindLocalKeyInfo(Symbol("k")), nullptr);
    EXPECT_FALSE(agent.RemoveKey(Symbol("k")));
    agent.mhRedirect.Clear();
}

TEST(PropertySetKeys, KeyCountCountsEachAncestorOnce)
{
    // S -> P -> G and S -> G.
    PropertySet s, p, g;
    s.SetKeyValue(Symbol("s"), 1);
    p.SetKeyValue(Symbol("p"), 1);
    p.SetKeyValue(Symbol("shared"), 1);
    g.SetKeyValue(Symbol("g"), 1);
    g.SetKeyValue(Symbol("shared"), 2);
    LinkParent(p, g);
    LinkParent(s, p);
    LinkParent(s, g);
    EXPECT_EQ(s.GetNumKeys(false), 1);
    EXPECT_EQ(s.GetNumKeys(true), 1 + 2 + 2);
    Set<Symbol> keys;
    s.GetKeys(keys, true);
    EXPECT_EQ(keys.size(), 4u);
}

TEST(PropertySetKeys, VectorKeysMatchTheSetInOrderWithAndWithoutParents)
{
    // S -> P -> G and S -> G, with a key shared by all three and the vector already holding one.
    PropertySet s, p, g;
    for (const char* name : {"s1", "s2", "shared"})
        s.SetKeyValue(Symbol(name), 1);
    for (const char* name : {"p1", "shared"})
        p.SetKeyValue(Symbol(name), 2);
    for (const char* name : {"g1", "g2", "shared"})
        g.SetKeyValue(Symbol(name), 3);
    LinkParent(p, g);
    LinkParent(s, p);
    LinkParent(s, g);
    for (const bool includeParents : {false, true})
    {
        Set<Symbol> asSet;
        asSet.insert(Symbol("p1"));
        s.GetKeys(asSet, includeParents);
        std::vector<Symbol> asVector{Symbol("p1")};
        s.GetKeys(asVector, includeParents);
        EXPECT_EQ(asVector, std::vector<Symbol>(asSet.begin(), asSet.end())) << includeParents;
    }
    std::vector<Symbol> all;
    s.GetKeys(all, true);
    EXPECT_EQ(all.size(), 6u);
}

TEST(PropertySetKeys, PruningRemovesKeysEqualToAnyParentsValueOfTheSameTypeOnly)
{
    PropertySet child, first, second;
    first.SetKeyValue(Symbol("a"), 1);
    second.SetKeyValue(Symbol("a"), 5);
    second.SetKeyValue(Symbol("b"), 9);
    first.SetKeyValue(Symbol("kept"), 3);
    // A float and an int of equal bytes are different values.
    const float asFloat = 0.0f;
    const int zero = 0;
    first.SetKeyValue(Symbol("typed"), zero);
    LinkParent(child, first);
    LinkParent(child, second);
    child.SetKeyValue(Symbol("a"), 5); // equal to the second parent's value
    child.SetKeyValue(Symbol("b"), 9);
    child.SetKeyValue(Symbol("kept"), 4); // differs
    child.SetKeyValue(Symbol("typed"), asFloat);
    PropertySet::KeyInfo* never = child.MakeKeyLocal(Symbol("b"));
    ASSERT_NE(never, nullptr);
    never->mFlags |= PropertySet::KeyInfo::eKeyFlag_NeverPruned;

    EXPECT_EQ(child.RemoveKeysSameAsParents(), 1);
    EXPECT_EQ(child.FindLocalKeyInfo(Symbol("a")), nullptr);
    EXPECT_NE(child.FindLocalKeyInfo(Symbol("b")), nullptr);
    EXPECT_NE(child.FindLocalKeyInfo(Symbol("kept")), nullptr);
    EXPECT_NE(child.FindLocalKeyInfo(Symbol("typed")), nullptr);
}

TEST(PropertySetKeys, UpdateKeysFromAddsMissingConvertsOtherTypesAndKeepsSameTypes)
{
    PropertySet stored, update;
    stored.SetKeyValue(Symbol("same"), 1);
    stored.SetKeyValue(Symbol("retyped"), 1); // int, becomes bool
    update.SetKeyValue(Symbol("same"), 2);
    update.SetKeyValue(Symbol("retyped"), false);
    update.SetKeyValue(Symbol("new"), 8);
    EXPECT_TRUE(stored.UpdateKeysFrom(update));
    EXPECT_EQ(*IntValue(stored, "same"), 1);
    EXPECT_EQ(*IntValue(stored, "new"), 8);
    ASSERT_NE(stored.GetKeyValue<bool>(Symbol("retyped")), nullptr);
    EXPECT_TRUE(*stored.GetKeyValue<bool>(Symbol("retyped")));

    update.mPropertyFlags.Set(PropertySet::ePropFlag_Excluded);
    EXPECT_FALSE(stored.UpdateKeysFrom(update));
}

TEST(PropertySetKeys, EqualsComparesParentsKeysAndValues)
{
    PropertySet a, b, parent;
    a.SetKeyValue(Symbol("k"), 1);
    b.SetKeyValue(Symbol("k"), 1);
    EXPECT_TRUE(a.Equals(b));
    b.SetKeyValue(Symbol("k"), 2);
    EXPECT_FALSE(a.Equals(b));
    b.SetKeyValue(Symbol("k"), 1);
    LinkParent(a, parent);
    EXPECT_FALSE(a.Equals(b));
    LinkParent(b, parent);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(b.HasAllKeysOf(a));
}

TEST(PropertySetKeys, MakeKeyLocalCopiesValuesAndInheritsEmbeddedSets)
{
    PropertySet child, parent;
    parent.SetKeyValue(Symbol("n"), 4);
    PropertySet inner;
    inner.SetKeyValue(Symbol("deep"), 11);
    parent.SetKeyValue(Symbol("set"), inner);
    LinkParent(child, parent);

    PropertySet::KeyInfo* n = child.MakeKeyLocal(Symbol("n"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(*static_cast<int*>(n->mValue.GetValuePtr()), 4);
    EXPECT_EQ(child.MakeKeyLocal(Symbol("n")), n);
    EXPECT_EQ(child.MakeKeyLocal(Symbol("missing")), nullptr);

    PropertySet::KeyInfo* local = child.MakeKeyLocal(Symbol("set"));
    ASSERT_NE(local, nullptr);
    PropertySet* made = local->mValue.GetPropertySet();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->FindLocalKeyInfo(Symbol("deep")), nullptr);
    ASSERT_NE(IntValue(*made, "deep"), nullptr);
    EXPECT_EQ(*IntValue(*made, "deep"), 11);
}

TEST(PropertySetKeys, CopyTakesKeysParentsAndOnlyTheCopiedFlags)
{
    PropertySet source, parent;
    source.SetKeyValue(Symbol("k"), 3);
    source.mPropertyFlags.Set(PropertySet::ePropFlag_ImmediateCallbacks | PropertySet::ePropFlag_RunTime);
    LinkParent(source, parent);
    PropertySet copy(source);
    EXPECT_EQ(copy.mPropertyFlags.mFlags, PropertySet::ePropFlag_ImmediateCallbacks);
    EXPECT_NE(copy.FindLocalKeyInfo(Symbol("k")), nullptr);
    EXPECT_EQ(copy.GetParentList().size(), 1u);
    EXPECT_EQ(parent.GetChildList().size(), 2u);
}
} // namespace
