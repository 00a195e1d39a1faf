// The key walk: every key a set shows through its parents, once, in ascending order, with the record
// a lookup through parents answers for it.

#include <memory>
#include <string>
#include <vector>

#include "PropertySetTestSupport.h"
#include "properties/PropertyKeyWalk.h"

namespace
{
std::vector<PropertySet::KeyInfo*> Walk(PropertySet& set, bool includeParents)
{
    std::vector<PropertySet::KeyInfo*> records;
    ForEachKeyInfo(set, includeParents, [&records](PropertySet::KeyInfo& info) { records.push_back(&info); });
    return records;
}

// What a caller would get by gathering the key names and looking each one up.
std::vector<PropertySet::KeyInfo*> LookedUp(PropertySet& set, bool includeParents)
{
    std::vector<Symbol> keys;
    set.GetKeys(keys, includeParents);
    std::vector<PropertySet::KeyInfo*> records;
    for (const Symbol key : keys)
        if (PropertySet::KeyInfo* info =
                includeParents ? set.FindKeyInfo(key, PropertySet::eFind_WithParents) : set.FindLocalKeyInfo(key))
            records.push_back(info);
    return records;
}

int ValueOf(const PropertySet::KeyInfo* info)
{
    return *static_cast<const int*>(info->mValue.GetValuePtr());
}

const PropertySet::KeyInfo* RecordOf(const std::vector<PropertySet::KeyInfo*>& records, const char* key)
{
    for (const PropertySet::KeyInfo* info : records)
        if (info->mKeyName == Symbol(key))
            return info;
    return nullptr;
}

TEST(PropertyKeyWalk, AChildsKeyHidesItsParentsAndParentsAnswerDepthFirstInOrder)
{
    // child -> a, b; a -> ap. "own" everywhere, "deep" in ap and b, "b" in b only, "a" in a.
    PropertySet child, a, b, ap;
    child.SetKeyValue(Symbol("own"), 1);
    for (PropertySet* set : {&a, &b, &ap})
        set->SetKeyValue(Symbol("own"), 9);
    ap.SetKeyValue(Symbol("deep"), 3);
    b.SetKeyValue(Symbol("deep"), 4);
    b.SetKeyValue(Symbol("b"), 5);
    a.SetKeyValue(Symbol("a"), 6);
    ASSERT_TRUE(LinkParent(a, ap));
    ASSERT_TRUE(LinkParent(child, a));
    ASSERT_TRUE(LinkParent(child, b));

    const std::vector<PropertySet::KeyInfo*> records = Walk(child, true);
    const struct
    {
        const char* key;
        int value;
    } cases[] = {{"own", 1}, {"deep", 3}, {"b", 5}, {"a", 6}};
    ASSERT_EQ(records.size(), std::size(cases));
    for (const auto& c : cases)
    {
        const PropertySet::KeyInfo* info = RecordOf(records, c.key);
        ASSERT_NE(info, nullptr) << c.key;
        EXPECT_EQ(ValueOf(info), c.value) << c.key;
    }
    EXPECT_EQ(records, LookedUp(child, true));
    // Without parents, only the set's own record.
    const std::vector<PropertySet::KeyInfo*> local = Walk(child, false);
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(ValueOf(local[0]), 1);
}

TEST(PropertyKeyWalk, MatchesLookingUpEveryGatheredKeyWhateverTheHierarchysShape)
{
    // Shapes: a diamond (s -> p, q; p -> g; q -> g), a chain longer than the walk's inline room, and
    // two sets whose stored parents name each other (the walk ends; each key comes once).
    PropertySet s, p, q, g;
    for (const char* name : {"s1", "shared"})
        s.SetKeyValue(Symbol(name), 1);
    for (const char* name : {"p1", "shared", "pg"})
        p.SetKeyValue(Symbol(name), 2);
    for (const char* name : {"q1", "pg"})
        q.SetKeyValue(Symbol(name), 3);
    for (const char* name : {"g1", "shared", "pg"})
        g.SetKeyValue(Symbol(name), 4);
    ASSERT_TRUE(LinkParent(p, g));
    ASSERT_TRUE(LinkParent(q, g));
    ASSERT_TRUE(LinkParent(s, p));
    ASSERT_TRUE(LinkParent(s, q));

    const int length = 40;
    std::unique_ptr<PropertySet[]> chain(new PropertySet[length]);
    for (int i = 0; i < length; ++i)
    {
        chain[i].SetKeyValue(Symbol(("k" + std::to_string(i)).c_str()), i);
        chain[i].SetKeyValue(Symbol(("k" + std::to_string(i + 1)).c_str()), i);
        if (i + 1 < length)
        {
            ASSERT_TRUE(LinkParent(chain[i], chain[i + 1]));
        }
    }

    PropertySet x, y;
    x.SetKeyValue(Symbol("x"), 1);
    y.SetKeyValue(Symbol("x"), 2);
    y.SetKeyValue(Symbol("y"), 2);
    x.AppendUnlinkedParent(y.GetHandle());
    y.AppendUnlinkedParent(x.GetHandle());

    const struct
    {
        const char* name;
        PropertySet* set;
        size_t keys;
    } cases[] = {{"diamond", &s, 6}, {"chain", &chain[0], length + 1}, {"loop", &x, 2}};
    for (const auto& c : cases)
    {
        const std::vector<PropertySet::KeyInfo*> records = Walk(*c.set, true);
        EXPECT_EQ(records.size(), c.keys) << c.name;
        EXPECT_EQ(records, LookedUp(*c.set, true)) << c.name;
        for (size_t i = 1; i < records.size(); ++i)
            EXPECT_LT(records[i - 1]->mKeyName, records[i]->mKeyName) << c.name;
        EXPECT_EQ(Walk(*c.set, false), LookedUp(*c.set, false)) << c.name;
    }
    // In the chain each key but the last is held by two sets: the nearer one answers.
    const std::vector<PropertySet::KeyInfo*> records = Walk(chain[0], true);
    for (int i = 0; i <= length; ++i)
    {
        const PropertySet::KeyInfo* info = RecordOf(records, ("k" + std::to_string(i)).c_str());
        ASSERT_NE(info, nullptr) << i;
        EXPECT_EQ(ValueOf(info), i == 0 ? 0 : i - 1) << i;
    }
}

TEST(PropertyKeyWalk, StopsAtTheParentDepthLimitAsLookupsDo)
{
    // A chain one set past the limit: the key of the last set is neither found nor walked.
    const int length = PropertySet::kMaxParentDepth + 2;
    std::unique_ptr<PropertySet[]> chain(new PropertySet[length]);
    for (int i = 0; i + 1 < length; ++i)
        ASSERT_TRUE(LinkParent(chain[i], chain[i + 1]));
    chain[PropertySet::kMaxParentDepth].SetKeyValue(Symbol("at the limit"), 1);
    chain[PropertySet::kMaxParentDepth + 1].SetKeyValue(Symbol("past the limit"), 2);
    const std::vector<PropertySet::KeyInfo*> records = Walk(chain[0], true);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->mKeyName, Symbol("at the limit"));
    EXPECT_EQ(chain[0].FindKeyInfo(Symbol("past the limit"), PropertySet::eFind_WithParents), nullptr);
}
} // namespace
