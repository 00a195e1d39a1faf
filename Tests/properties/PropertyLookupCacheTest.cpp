#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "PropertySetTestSupport.h"
#include "core/thread/FrameTimer.h"
#include "resources/HandleObjectInfo.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// Both lookups of the key from the set: the remembered one must give the record and the owner of
// the plain walk.
void ExpectSameAsWalk(PropertySet& set, Symbol key, const std::string& context)
{
    PropertySet* walkedOwner = &set;
    PropertySet::KeyInfo* walked = set.FindKeyInfo(key, PropertySet::eFind_WithParents, &walkedOwner);
    PropertySet* rememberedOwner = &set;
    PropertySet::KeyInfo* remembered = set.FindKeyInfoRemembered(key, &rememberedOwner);
    ASSERT_EQ(remembered, walked) << context << " key " << key.AsString();
    ASSERT_EQ(rememberedOwner, walkedOwner) << context << " key " << key.AsString();
}

int RememberedInt(PropertySet& set, const char* key)
{
    PropertySet::KeyInfo* info = set.FindKeyInfoRemembered(Symbol(key));
    if (info == nullptr || info->mValue.GetType() != GetMetaClassDescription<int>())
        return -1;
    return *static_cast<const int*>(info->mValue.GetValuePtr());
}

// child -> middle -> top, with "k" in top: a lookup from the child is remembered and answered.
struct Chain : ::testing::Test
{
    PropertySet child, middle, top, other;

    void SetUp() override
    {
        ASSERT_TRUE(LinkParent(middle, top));
        ASSERT_TRUE(LinkParent(child, middle));
        top.SetKeyValue(Symbol("k"), 3);
        other.SetKeyValue(Symbol("k"), 9);
        // Every set has its record before any record is pointed at another set.
        child.GetHandle();
        other.GetHandle();
        ASSERT_EQ(RememberedInt(child, "k"), 3);
        const uint64_t answered = PropertyLookupCache::GetAnsweredCount();
        ASSERT_EQ(RememberedInt(child, "k"), 3);
        ASSERT_EQ(PropertyLookupCache::GetAnsweredCount(), answered + 1);
    }
};

TEST_F(Chain, KeysMadeOrRemovedOnThePathAreSeen)
{
    middle.SetKeyValue(Symbol("k"), 2);
    EXPECT_EQ(RememberedInt(child, "k"), 2);
    child.SetKeyValue(Symbol("k"), 1);
    EXPECT_EQ(RememberedInt(child, "k"), 1);
    EXPECT_TRUE(child.RemoveKey(Symbol("k")));
    EXPECT_TRUE(middle.RemoveKey(Symbol("k")));
    EXPECT_EQ(RememberedInt(child, "k"), 3);
    top.ClearKeys(true);
    EXPECT_EQ(child.FindKeyInfoRemembered(Symbol("k")), nullptr);
    // A key that was missing appears.
    top.SetKeyValue(Symbol("k"), 4);
    EXPECT_EQ(RememberedInt(child, "k"), 4);
}

TEST_F(Chain, ParentsAddedRemovedOrReorderedAreSeen)
{
    ASSERT_TRUE(middle.AddParent(other.GetHandle(), false, true, true, false));
    EXPECT_EQ(RememberedInt(child, "k"), 9);
    ASSERT_TRUE(middle.MoveParentToFront(top.GetHandle()));
    EXPECT_EQ(RememberedInt(child, "k"), 3);
    middle.RemoveParent(top.GetHandle(), 0, false);
    EXPECT_EQ(RememberedInt(child, "k"), 9);
    middle.ClearParents(0);
    EXPECT_EQ(child.FindKeyInfoRemembered(Symbol("k")), nullptr);
    ASSERT_TRUE(LinkParent(middle, top));
    EXPECT_EQ(RememberedInt(child, "k"), 3);
    top.DetachChildren();
    EXPECT_EQ(child.FindKeyInfoRemembered(Symbol("k")), nullptr);
}

TEST_F(Chain, AStoredParentListIsSeenBeforeAndAfterRelinking)
{
    child.ClearParents(0);
    child.AppendUnlinkedParent(other.GetHandle());
    EXPECT_EQ(RememberedInt(child, "k"), 9);
    child.RelinkParents();
    EXPECT_EQ(RememberedInt(child, "k"), 9);
}

TEST_F(Chain, ARecordThatComesToHoldAnotherSetIsSeen)
{
    HandleObjectInfo* record = top.GetHandle().GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    record->SetObject(&other);
    EXPECT_EQ(RememberedInt(child, "k"), 9);
    record->SetObject(&top);
    EXPECT_EQ(RememberedInt(child, "k"), 3);
}

TEST_F(Chain, AnswersStampTheRecordsAsTheWalkDoes)
{
    HandleObjectInfo* records[] = {middle.GetHandle().GetHandleObjectInfo(), top.GetHandle().GetHandleObjectInfo()};
    FrameTimer::Advance(0.0f);
    const int32_t frame = FrameTimer::GetFrameNumber();
    for (HandleObjectInfo* record : records)
        ASSERT_NE(record->mLastTouchedFrame, frame);
    const uint64_t answered = PropertyLookupCache::GetAnsweredCount();
    EXPECT_EQ(RememberedInt(child, "k"), 3);
    EXPECT_EQ(PropertyLookupCache::GetAnsweredCount(), answered + 1);
    for (HandleObjectInfo* record : records)
        EXPECT_EQ(record->mLastTouchedFrame, frame);
}

TEST_F(Chain, AJSONImportIntoASetOnThePathIsSeen)
{
    // The child has no children of its own, so the import takes its keys in one batch.
    const char* json = "{\"k\": 7}";
    ByteSource source(Bytes(json, json + std::strlen(json)));
    Ptr<DataStream> stream = source.mStream;
    ASSERT_TRUE(child.ImportJSON(stream));
    EXPECT_EQ(RememberedInt(child, "k"), 7);
}

TEST_F(Chain, AParentWithoutItsSetIsWalkedEveryTime)
{
    // Taking the set off its record detaches its children; the middle set then names the record
    // again, as a stored parent list names a parent that is not loaded.
    const Handle<PropertySet> hTop = top.GetHandle();
    HandleObjectInfo* record = hTop.GetHandleObjectInfo();
    record->SetObject(nullptr);
    middle.AppendUnlinkedParent(hTop);
    EXPECT_EQ(child.FindKeyInfoRemembered(Symbol("k")), nullptr);
    const uint64_t answered = PropertyLookupCache::GetAnsweredCount();
    EXPECT_EQ(child.FindKeyInfoRemembered(Symbol("k")), nullptr);
    EXPECT_EQ(PropertyLookupCache::GetAnsweredCount(), answered);
    // The set comes back to its record: the next lookup finds it.
    record->SetObject(&top);
    EXPECT_EQ(RememberedInt(child, "k"), 3);
}

// Sets made and destroyed in place, so that a new set takes a dead one's address.
class SetSlots
{
public:
    explicit SetSlots(size_t count) : mStorage(count) {}
    ~SetSlots()
    {
        for (size_t i = 0; i < mStorage.size(); ++i)
            if (mStorage[i].mLive)
                Destroy(i);
    }
    PropertySet& operator[](size_t i) { return *std::launder(reinterpret_cast<PropertySet*>(mStorage[i].mBytes)); }
    size_t size() const { return mStorage.size(); }
    void Make(size_t i)
    {
        ::new (mStorage[i].mBytes) PropertySet();
        mStorage[i].mLive = true;
        (*this)[i].GetHandle();
    }
    void Destroy(size_t i)
    {
        (*this)[i].~PropertySet();
        mStorage[i].mLive = false;
    }

private:
    struct Slot
    {
        alignas(PropertySet) unsigned char mBytes[sizeof(PropertySet)];
        bool mLive = false;
    };
    std::vector<Slot> mStorage;
};

TEST(PropertyLookupCache, ASetMadeWhereADeadOneWasIsNotAnsweredForIt)
{
    PropertySet top;
    top.SetKeyValue(Symbol("k"), 5);
    SetSlots slots(1);
    slots.Make(0);
    ASSERT_TRUE(LinkParent(slots[0], top));
    EXPECT_EQ(RememberedInt(slots[0], "k"), 5);
    EXPECT_EQ(RememberedInt(slots[0], "k"), 5);
    PropertySet* before = &slots[0];
    slots.Destroy(0);
    slots.Make(0);
    ASSERT_EQ(&slots[0], before);
    EXPECT_EQ(slots[0].FindKeyInfoRemembered(Symbol("k")), nullptr);
}

TEST(PropertyLookupCache, WalksLongerThanAnEntryHoldsAreAnsweredByTheWalk)
{
    const int length = PropertyLookupCache::kMaxRecords + 3;
    std::vector<PropertySet> chain(static_cast<size_t>(length));
    for (int i = 0; i + 1 < length; ++i)
        ASSERT_TRUE(LinkParent(chain[static_cast<size_t>(i)], chain[static_cast<size_t>(i) + 1]));
    for (int owner = 0; owner < length; ++owner)
    {
        const std::string key = "k" + std::to_string(owner);
        chain[static_cast<size_t>(owner)].SetKeyValue(Symbol(key.c_str()), owner);
        for (int pass = 0; pass < 2; ++pass)
        {
            EXPECT_EQ(RememberedInt(chain[0], key.c_str()), owner);
            ExpectSameAsWalk(chain[0], Symbol(key.c_str()), key);
        }
    }
}

// Random parent graphs changed at random between lookups: every remembered lookup gives what the
// walk gives, and many of them are answered by an entry.
TEST(PropertyLookupCache, RandomGraphsAndChangesGiveWhatTheWalkGives)
{
    constexpr size_t kSets = 10;
    const Symbol keys[] = {Symbol("a"), Symbol("b"), Symbol("c"), Symbol("d"), Symbol("e")};
    const uint64_t answeredBefore = PropertyLookupCache::GetAnsweredCount();
    for (uint32_t seed = 1; seed <= 6; ++seed)
    {
        std::mt19937 random(seed);
        auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
        SetSlots sets(kSets);
        for (size_t i = 0; i < kSets; ++i)
            sets.Make(i);
        for (int step = 0; step < 300; ++step)
        {
            PropertySet& set = sets[pick(kSets)];
            PropertySet& another = sets[pick(kSets)];
            const Symbol key = keys[pick(std::size(keys))];
            const size_t parentCount = set.GetParentList().size();
            Handle<PropertySet> someParent;
            if (parentCount > 0)
            {
                auto it = set.GetParentList().begin();
                std::advance(it, static_cast<ptrdiff_t>(pick(parentCount)));
                someParent = it->mhParent;
            }
            const size_t operation = pick(10);
            std::string context =
                "seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " + std::to_string(operation);
            switch (operation)
            {
            case 0:
            case 1: set.SetKeyValue(key, step); break;
            case 2: set.RemoveKey(key); break;
            case 3:
            case 4: set.AddParent(another.GetHandle(), false, true, pick(2) == 0, false); break;
            case 5:
                if (!someParent.IsNull())
                    set.RemoveParent(someParent, 0, false);
                break;
            case 6:
                if (!someParent.IsNull())
                    set.MoveParentToFront(someParent);
                break;
            case 7:
                if (pick(4) == 0)
                    set.ClearParents(0);
                else
                    set.ClearKeys(true);
                break;
            case 8:
            {
                // A new set where a dead one was.
                const size_t slot = pick(kSets);
                sets.Destroy(slot);
                sets.Make(slot);
                break;
            }
            default:
            {
                // A record holds another set for a while: one without parents, so that no loop forms.
                if (another.GetParentList().empty() && &another != &set)
                {
                    HandleObjectInfo* record = set.GetHandle().GetHandleObjectInfo();
                    record->SetObject(&another);
                    for (size_t i = 0; i < kSets; ++i)
                        for (const Symbol& k : keys)
                            ExpectSameAsWalk(sets[i], k, context + " re-pointed");
                    record->SetObject(&set);
                }
                break;
            }
            }
            // Twice: the first lookup may fill an entry, the second is answered by it.
            for (int pass = 0; pass < 2; ++pass)
                for (size_t i = 0; i < kSets; ++i)
                    for (const Symbol& k : keys)
                        ExpectSameAsWalk(sets[i], k, context);
        }
    }
    EXPECT_GT(PropertyLookupCache::GetAnsweredCount(), answeredBefore + 10000);
}
} // namespace
