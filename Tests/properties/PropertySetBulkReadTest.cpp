// A stored set is read into a set nobody watches by appending its keys and sorting them in once;
// a watched set (a child, key callbacks) still takes them one by one through the ordinary calls.
// Both must end with the same keys, values and index order, whatever the data holds.

#include <string>

#include "PropertySetTestSupport.h"
#include "properties/PropertySetSerialize.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// The keys of a set in index order, with each value's type and its int32, bool, float or String
// value as text, so two sets compare in one assertion.
std::vector<std::string> DescribeKeys(const PropertySet& set)
{
    std::vector<std::string> out;
    for (const PropertySet::KeyEntry& entry : set.GetKeyMap())
    {
        const PropertyValue& value = entry.mpInfo->mValue;
        MetaClassDescription* type = value.GetType();
        std::string text = std::to_string(entry.mCrc) + " " + std::to_string(entry.mpInfo->mKeyName.GetCRC()) + " ";
        const void* ptr = value.GetValuePtr();
        if (type == GetMetaClassDescription<int32_t>())
            text += "int " + std::to_string(*static_cast<const int32_t*>(ptr));
        else if (type == GetMetaClassDescription<bool>())
            text += *static_cast<const bool*>(ptr) ? "bool true" : "bool false";
        else if (type == GetMetaClassDescription<float>())
            text += "float " + std::to_string(*static_cast<const float*>(ptr));
        else if (type == GetMetaClassDescription<String>())
            text += "String " + std::string(static_cast<const String*>(ptr)->c_str());
        else
            text += "other";
        out.push_back(text);
    }
    return out;
}

bool IndexAscends(const PropertySet& set)
{
    const PropertySet::KeyMap& map = set.GetKeyMap();
    for (size_t i = 1; i < map.size(); ++i)
        if (!(map[i - 1].mCrc < map[i].mCrc))
            return false;
    return true;
}

// A set of `count` keys of four types, keys named from `first` on.
void FillMixed(PropertySet& set, int first, int count, int salt)
{
    for (int i = first; i < first + count; ++i)
    {
        const Symbol key(("bulk key " + std::to_string(i)).c_str());
        switch (i % 4)
        {
        case 0: set.SetKeyValue(key, i * 7 + salt); break;
        case 1: set.SetKeyValue(key, static_cast<float>(i) * 0.25f + static_cast<float>(salt)); break;
        case 2: set.SetKeyValue(key, String(("text " + std::to_string(i + salt)).c_str())); break;
        default: set.SetKeyValue(key, ((i + salt) & 1) != 0); break;
        }
    }
}

// Reads the bytes into a set prepared by `prepare` twice: once left alone (the bulk path) and once
// with a child registered (the ordinary path), and answers both.
struct ReadPair
{
    PropertySet mAlone;
    PropertySet mWatched;
    PropertySet mChild;
    int32_t mAloneResult = -1;
    int32_t mWatchedResult = -1;
};

template <class Prepare>
void ReadBothWays(ReadPair& pair, const Bytes& bytes, Prepare&& prepare)
{
    prepare(pair.mAlone);
    prepare(pair.mWatched);
    ASSERT_TRUE(LinkParent(pair.mChild, pair.mWatched));
    pair.mAloneResult = ReadObject(bytes, pair.mAlone);
    pair.mWatchedResult = ReadObject(bytes, pair.mWatched);
}

TEST(PropertySetBulkRead, ManyKeysReadAloneMatchTheOrdinaryPathOverAnySetAlreadyThere)
{
    PropertySet source;
    FillMixed(source, 0, 3000, 0);
    const Bytes bytes = WriteObject(source);

    struct Case
    {
        const char* name;
        int first; // keys the target holds before the read...
        int count; // ...overlapping the stored ones where first < 3000
        int salt;
    };
    const Case cases[] = {
        {"empty target", 0, 0, 0},
        {"disjoint keys", 5000, 700, 1},
        {"every stored key already there with other values", 0, 3000, 5},
        {"a few overlapping and a few new", 2990, 40, 9},
    };
    for (const Case& c : cases)
    {
        ReadPair pair;
        ReadBothWays(pair, bytes, [&](PropertySet& set) { FillMixed(set, c.first, c.count, c.salt); });
        EXPECT_EQ(pair.mAloneResult, 1) << c.name;
        EXPECT_EQ(pair.mWatchedResult, 1) << c.name;
        EXPECT_TRUE(IndexAscends(pair.mAlone)) << c.name;
        EXPECT_EQ(DescribeKeys(pair.mAlone), DescribeKeys(pair.mWatched)) << c.name;
        // Every stored value arrived, and every key is found by the ordinary lookup.
        for (int i = 0; i < 3000; i += 97)
        {
            const Symbol key(("bulk key " + std::to_string(i)).c_str());
            ASSERT_NE(pair.mAlone.FindLocalKeyInfo(key), nullptr) << c.name << " " << i;
        }
        EXPECT_TRUE(pair.mAlone.HasAllKeysOf(source)) << c.name;
        EXPECT_EQ(WriteObject(pair.mAlone), WriteObject(pair.mWatched)) << c.name;
    }
}

TEST(PropertySetBulkRead, AKeyStoredTwiceEndsAsTheOrdinaryPathLeavesIt)
{
    // Hand-made groups: int32 keys a, b, a; then bool keys b, c. The same key read again is the
    // same key; its value and type are what the ordinary path makes of it.
    ByteWriter keys;
    keys.U32(0).U32(2);
    keys.U64(Symbol("int").GetCRC()).U32(3);
    keys.U64(Symbol("a").GetCRC()).U32(11);
    keys.U64(Symbol("b").GetCRC()).U32(12);
    keys.U64(Symbol("a").GetCRC()).U32(13);
    keys.U64(Symbol("bool").GetCRC()).U32(2);
    keys.U64(Symbol("b").GetCRC()).U8('1');
    keys.U64(Symbol("c").GetCRC()).U8('0');
    ByteWriter section;
    section.U32(2).U32(0).U32(static_cast<uint32_t>(4 + keys.mBytes.size())).Append(keys.mBytes);
    const Bytes bytes = MakeStream(section.mBytes);

    ReadPair pair;
    ReadBothWays(pair, bytes, [](PropertySet&) {});
    ASSERT_EQ(pair.mAloneResult, 1);
    ASSERT_EQ(pair.mWatchedResult, 1);
    EXPECT_EQ(DescribeKeys(pair.mAlone), DescribeKeys(pair.mWatched));
    EXPECT_EQ(pair.mAlone.GetNumKeys(false), 3);
    EXPECT_TRUE(IndexAscends(pair.mAlone));
}

TEST(PropertySetBulkRead, AFailedReadKeepsTheKeysReadBeforeItInOrder)
{
    PropertySet source;
    FillMixed(source, 0, 600, 3);
    const Bytes written = WriteObject(source);
    // Cut the stream inside its last group: the keys read before the cut stay, found and sorted.
    Bytes section = DefaultSection(written);
    section.resize(section.size() - 3);
    const Bytes cut = MakeStream(section);

    ReadPair pair;
    ReadBothWays(pair, cut, [](PropertySet& set) { FillMixed(set, 590, 20, 4); });
    EXPECT_NE(pair.mAloneResult, 1);
    EXPECT_EQ(pair.mAloneResult, pair.mWatchedResult);
    EXPECT_TRUE(IndexAscends(pair.mAlone));
    EXPECT_EQ(DescribeKeys(pair.mAlone), DescribeKeys(pair.mWatched));
    EXPECT_GT(pair.mAlone.GetNumKeys(false), 20);
}

TEST(PropertySetBulkRead, ARememberedMissThroughTheSetIsForgottenByTheRead)
{
    PropertySet source;
    FillMixed(source, 0, 300, 0);
    const Bytes bytes = WriteObject(source);
    const Symbol key("bulk key 123");

    PropertySet target;
    EXPECT_EQ(target.FindKeyInfoRemembered(key), nullptr);
    ASSERT_EQ(ReadObject(bytes, target), 1);
    PropertySet* owner = nullptr;
    PropertySet::KeyInfo* info = target.FindKeyInfoRemembered(key, &owner);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(owner, &target);
    EXPECT_EQ(info, target.FindLocalKeyInfo(key));
}
} // namespace
