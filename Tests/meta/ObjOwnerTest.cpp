// Owned-object lists: records kept in order under a type and a name, lookups of the first match,
// and destruction of every owned object through its type description.

#include <gtest/gtest.h>

#include <vector>

#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "meta/ObjOwner.h"

namespace
{
// Counts live objects and remembers the order in which they were destroyed.
struct OwnedCounter
{
    static inline int sLive = 0;
    static inline std::vector<int> sDestroyed;

    explicit OwnedCounter(int id = 0) : mId(id) { ++sLive; }
    ~OwnedCounter()
    {
        --sLive;
        sDestroyed.push_back(mId);
    }
    OwnedCounter(const OwnedCounter& other) : mId(other.mId) { ++sLive; }

    int mId;
};

// A second type, so that records of one name but different types can be told apart.
struct OwnedOther
{
    static inline int sLive = 0;
    OwnedOther() { ++sLive; }
    ~OwnedOther() { --sLive; }
    OwnedOther(const OwnedOther&) { ++sLive; }
};

// Its destructor removes a record of its owner and adds another one: the owner's clean-up must
// still destroy everything.
struct OwnedMeddler
{
    static inline int sLive = 0;
    OwnedMeddler() { ++sLive; }
    ~OwnedMeddler()
    {
        --sLive;
        if (mpOwner)
        {
            mpOwner->RemoveObjData<OwnedOther>(Symbol("victim"));
            mpOwner->AddObjData(Symbol("late"), new OwnedCounter(99));
        }
    }
    OwnedMeddler(const OwnedMeddler&) = delete;

    ObjOwner* mpOwner = nullptr;
};
} // namespace

template <>
struct MetaTypeName<OwnedCounter>
{
    static constexpr const char* kName = "OwnedCounter";
};
template <>
struct MetaTypeName<OwnedOther>
{
    static constexpr const char* kName = "OwnedOther";
};
template <>
struct MetaTypeName<OwnedMeddler>
{
    static constexpr const char* kName = "OwnedMeddler";
};

namespace
{
class ObjOwnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OwnedCounter::sLive = 0;
        OwnedCounter::sDestroyed.clear();
        OwnedOther::sLive = 0;
        OwnedMeddler::sLive = 0;
    }
};

TEST_F(ObjOwnerTest, LookupAnswersTheFirstRecordOfThatTypeAndName)
{
    ObjOwner owner;
    OwnedCounter* first = new OwnedCounter(1);
    OwnedCounter* second = new OwnedCounter(2);
    OwnedCounter* named = new OwnedCounter(3);
    OwnedOther* other = new OwnedOther();
    ASSERT_TRUE(owner.AddObjData(Symbol(), first));
    ASSERT_TRUE(owner.AddObjData(Symbol(), second));
    ASSERT_TRUE(owner.AddObjData(Symbol("camera"), named));
    ASSERT_TRUE(owner.AddObjData(Symbol(), other));
    EXPECT_EQ(owner.GetObjDataCount(), 4);

    struct Case
    {
        const MetaClassDescription* type;
        Symbol name;
        void* expected;
    };
    const Case cases[] = {
        {GetMetaClassDescription<OwnedCounter>(), Symbol(), first},
        {GetMetaClassDescription<OwnedCounter>(), Symbol("camera"), named},
        {GetMetaClassDescription<OwnedCounter>(), Symbol("CAMERA"), named}, // names ignore case
        {GetMetaClassDescription<OwnedOther>(), Symbol(), other},
        {GetMetaClassDescription<OwnedOther>(), Symbol("camera"), nullptr},
        {GetMetaClassDescription<OwnedCounter>(), Symbol("absent"), nullptr},
        {nullptr, Symbol(), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(owner.GetObjData(c.type, c.name), c.expected) << c.name.GetCRC();

    EXPECT_EQ(owner.GetObjData<OwnedCounter>(Symbol("camera")), named);
    EXPECT_EQ(owner.GetObjData<OwnedOther>(Symbol()), other);

    // Records run in the order they were added, with the values they were given.
    const ObjData* record = owner.GetFirstObjData();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mpObj, first);
    EXPECT_EQ(record->mpObjDescription, GetMetaClassDescription<OwnedCounter>());
    record = record->mpNext;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mpObj, second);
    record = record->mpNext->mpNext;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mpObj, other);
    EXPECT_EQ(record->mpNext, nullptr);
}

TEST_F(ObjOwnerTest, RecordsFitTheFortyBytePool)
{
    EXPECT_EQ(sizeof(ObjData), 40u);
}

TEST_F(ObjOwnerTest, NullObjectOrTypeIsRefused)
{
    ObjOwner owner;
    OwnedCounter object(1);
    EXPECT_FALSE(owner.AddObjData(Symbol("x"), GetMetaClassDescription<OwnedCounter>(), nullptr));
    EXPECT_FALSE(owner.AddObjData(Symbol("x"), nullptr, &object));
    EXPECT_EQ(owner.GetObjDataCount(), 0);
}

TEST_F(ObjOwnerTest, RemoveDestroysTheFirstMatchOnly)
{
    ObjOwner owner;
    owner.AddObjData(Symbol("a"), new OwnedCounter(1));
    owner.AddObjData(Symbol("a"), new OwnedCounter(2));
    owner.AddObjData(Symbol("b"), new OwnedCounter(3));

    EXPECT_TRUE(owner.RemoveObjData<OwnedCounter>(Symbol("a")));
    EXPECT_EQ(OwnedCounter::sDestroyed, std::vector<int>{1});
    EXPECT_EQ(owner.GetObjDataCount(), 2);
    EXPECT_EQ(owner.GetObjData<OwnedCounter>(Symbol("a"))->mId, 2);

    // Another type or another name removes nothing.
    EXPECT_FALSE(owner.RemoveObjData<OwnedOther>(Symbol("a")));
    EXPECT_FALSE(owner.RemoveObjData<OwnedCounter>(Symbol("c")));
    EXPECT_EQ(OwnedCounter::sLive, 2);

    // The middle, then the last, then nothing.
    EXPECT_TRUE(owner.RemoveObjData<OwnedCounter>(Symbol("a")));
    EXPECT_TRUE(owner.RemoveObjData<OwnedCounter>(Symbol("b")));
    EXPECT_FALSE(owner.RemoveObjData<OwnedCounter>(Symbol("b")));
    EXPECT_EQ(owner.GetObjDataCount(), 0);
    EXPECT_EQ(owner.GetFirstObjData(), nullptr);
    EXPECT_EQ(OwnedCounter::sLive, 0);
    EXPECT_EQ(OwnedCounter::sDestroyed, (std::vector<int>{1, 2, 3}));
}

TEST_F(ObjOwnerTest, DeleteAllDestroysEveryObjectNewestFirstAndTheOwnerStaysUsable)
{
    ObjOwner owner;
    for (int i = 1; i <= 5; ++i)
        owner.AddObjData(Symbol(), new OwnedCounter(i));
    owner.AddObjData(Symbol(), new OwnedOther());

    owner.DeleteAllObjData();
    EXPECT_EQ(OwnedCounter::sLive, 0);
    EXPECT_EQ(OwnedOther::sLive, 0);
    EXPECT_EQ(OwnedCounter::sDestroyed, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(owner.GetObjDataCount(), 0);
    EXPECT_EQ(owner.GetObjData<OwnedCounter>(Symbol()), nullptr);

    owner.AddObjData(Symbol("again"), new OwnedCounter(6));
    EXPECT_EQ(owner.GetObjData<OwnedCounter>(Symbol("again"))->mId, 6);
}

TEST_F(ObjOwnerTest, DestroyingTheOwnerDestroysWhatItOwns)
{
    {
        ObjOwner owner;
        owner.AddObjData(Symbol("x"), new OwnedCounter(1));
        owner.AddObjData(Symbol("y"), new OwnedOther());
        // Taken back before the end: not destroyed twice.
        owner.RemoveObjData<OwnedCounter>(Symbol("x"));
        owner.AddObjData(Symbol("z"), new OwnedCounter(2));
        EXPECT_EQ(OwnedCounter::sLive, 1);
    }
    EXPECT_EQ(OwnedCounter::sLive, 0);
    EXPECT_EQ(OwnedOther::sLive, 0);
    EXPECT_EQ(OwnedCounter::sDestroyed, (std::vector<int>{1, 2}));
}

TEST_F(ObjOwnerTest, ObjectsThatChangeTheirOwnerWhileDestroyedAreAllDestroyed)
{
    {
        ObjOwner owner;
        OwnedMeddler* meddler = new OwnedMeddler();
        meddler->mpOwner = &owner;
        owner.AddObjData(Symbol(), meddler);
        owner.AddObjData(Symbol("victim"), new OwnedOther());
        owner.AddObjData(Symbol(), new OwnedCounter(1));
    }
    EXPECT_EQ(OwnedMeddler::sLive, 0);
    EXPECT_EQ(OwnedOther::sLive, 0);
    EXPECT_EQ(OwnedCounter::sLive, 0);
    EXPECT_EQ(OwnedCounter::sDestroyed, (std::vector<int>{1, 99}));
}
TEST_F(ObjOwnerTest, LookupByTypeAloneAnswersTheOldestRecordOfThatType)
{
    ObjOwner owner;
    EXPECT_EQ(owner.GetObjData<OwnedCounter>(), nullptr);
    owner.AddObjData(Symbol("other"), new OwnedOther());
    OwnedCounter* first = new OwnedCounter(1);
    owner.AddObjData(Symbol("named"), first);
    owner.AddObjData(Symbol(), new OwnedCounter(2));
    EXPECT_EQ(owner.GetObjData<OwnedCounter>(), first);
    EXPECT_NE(owner.GetObjData<OwnedOther>(), nullptr);
    EXPECT_EQ(owner.GetObjDataOfType(nullptr), nullptr);
}

TEST_F(ObjOwnerTest, ARecordAddedFirstLeadsTheListAndTheLookups)
{
    ObjOwner owner;
    OwnedCounter* older = new OwnedCounter(1);
    OwnedCounter* newer = new OwnedCounter(2);
    ASSERT_TRUE(owner.AddObjData(Symbol("slot"), older));
    ASSERT_TRUE(owner.AddObjDataFirst(Symbol("slot"), GetMetaClassDescription<OwnedCounter>(), newer));
    EXPECT_FALSE(owner.AddObjDataFirst(Symbol("slot"), GetMetaClassDescription<OwnedCounter>(), nullptr));
    EXPECT_FALSE(owner.AddObjDataFirst(Symbol("slot"), nullptr, newer));
    EXPECT_EQ(owner.GetObjDataCount(), 2);
    EXPECT_EQ(owner.GetObjData<OwnedCounter>(Symbol("slot")), newer);
    EXPECT_EQ(owner.GetObjData<OwnedCounter>(), newer);
    ASSERT_NE(owner.GetFirstObjData(), nullptr);
    EXPECT_EQ(owner.GetFirstObjData()->mpObj, newer);
    ASSERT_NE(owner.GetFirstObjData()->mpNext, nullptr);
    EXPECT_EQ(owner.GetFirstObjData()->mpNext->mpObj, older);
    EXPECT_TRUE(owner.RemoveObjData<OwnedCounter>(Symbol("slot")));
    EXPECT_EQ(owner.GetObjData<OwnedCounter>(Symbol("slot")), older);
}

TEST_F(ObjOwnerTest, GetOrCreateMakesTheObjectOnceThroughItsDescription)
{
    ObjOwner owner;
    OwnedCounter* made = owner.GetOrCreateObjData<OwnedCounter>(Symbol("slot"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mId, 0);
    EXPECT_EQ(OwnedCounter::sLive, 1);
    // The same name finds it; another name makes a second one.
    EXPECT_EQ(owner.GetOrCreateObjData<OwnedCounter>(Symbol("SLOT")), made);
    OwnedCounter* second = owner.GetOrCreateObjData<OwnedCounter>(Symbol("other"));
    EXPECT_NE(second, made);
    EXPECT_EQ(owner.GetObjDataCount(), 2);
    EXPECT_EQ(owner.GetOrCreateObjData(nullptr, Symbol("slot")), nullptr);
    owner.DeleteAllObjData();
    EXPECT_EQ(OwnedCounter::sLive, 0);
}

TEST_F(ObjOwnerTest, ACopiedOwnerStartsEmptyAndAssignmentKeepsEachOwnersRecords)
{
    ObjOwner original;
    original.AddObjData(Symbol("a"), new OwnedCounter(1));
    {
        ObjOwner copy(original);
        EXPECT_EQ(copy.GetObjDataCount(), 0);
        copy.AddObjData(Symbol("b"), new OwnedCounter(2));
        ObjOwner assigned;
        assigned.AddObjData(Symbol("c"), new OwnedCounter(3));
        assigned = original;
        EXPECT_EQ(assigned.GetObjDataCount(), 1);
        EXPECT_EQ(assigned.GetObjData<OwnedCounter>()->mId, 3);
    }
    // The copies destroyed only their own objects.
    EXPECT_EQ(OwnedCounter::sLive, 1);
    EXPECT_EQ(original.GetObjData<OwnedCounter>(Symbol("a"))->mId, 1);
}
} // namespace
