#include "core/object/Callbacks.h"
#include "core/object/FunctionBase.h"
#include "core/text/Symbol.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Logs its name and the argument it was called with; belongs to the given object.
class OwnedProbe final : public FunctionBase
{
public:
    OwnedProbe(std::string* log, char name, void* owner) : mLog(log), mName(name), mOwner(owner) {}
    bool Equals(const FunctionBase* other) const override { return other == this; }
    void* GetObject() const override { return mOwner; }
    void Call(const void*) override {}
    void Call(const void* arg, MetaClassDescription*) override
    {
        *mLog += mName;
        mLastArg = arg;
    }

    std::string* mLog;
    char mName;
    void* mOwner;
    const void* mLastArg = nullptr;
};

int gValue = 7;
int gLookups = 0;

// Finds only the key "present".
bool LookUp(void*, const Symbol& key, const void** ppValue, MetaClassDescription** ppDescription)
{
    ++gLookups;
    if (key != Symbol("present"))
        return false;
    *ppValue = &gValue;
    *ppDescription = nullptr;
    return true;
}

class CallbacksForObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLookups = 0;
        Callbacks::SetKeyValueLookup(&LookUp);
    }
    void TearDown() override { Callbacks::SetKeyValueLookup(nullptr); }

    OwnedProbe* Add(char name, void* owner)
    {
        OwnedProbe* probe = new OwnedProbe(&mLog, name, owner);
        EXPECT_TRUE(mRing.AddCallback(probe));
        return probe;
    }

    std::string mLog;
    Callbacks mRing;
    int mA = 0;
    int mB = 0;
    int mC = 0;
};

TEST_F(CallbacksForObjectTest, OnlyTheObjectsDelegatesRunWithTheKeyValueLookedUpOnce)
{
    OwnedProbe* first = Add('1', &mA);
    Add('x', &mB);
    Add('2', &mA);
    bool others = false;
    EXPECT_EQ(mRing.CallForObject(&mA, nullptr, Symbol("present"), &others), 2);
    EXPECT_EQ(mLog, "12");
    EXPECT_TRUE(others);
    EXPECT_EQ(first->mLastArg, &gValue);
    EXPECT_EQ(gLookups, 1);
}

TEST_F(CallbacksForObjectTest, AMissingKeyCallsNothing)
{
    Add('1', &mA);
    bool others = false;
    EXPECT_EQ(mRing.CallForObject(&mA, nullptr, Symbol("absent"), &others), 0);
    EXPECT_EQ(mLog, "");
    EXPECT_FALSE(others);
    Callbacks::SetKeyValueLookup(nullptr);
    EXPECT_EQ(mRing.CallForObject(&mA, nullptr, Symbol("present"), nullptr), 0);
}

TEST_F(CallbacksForObjectTest, ASetOfObjectsQualifiesEachMember)
{
    Add('a', &mA);
    Add('b', &mB);
    Add('c', &mC);
    const void* objects[] = {&mA, &mC};
    bool others = false;
    EXPECT_EQ(mRing.CallForObjects(objects, 2, nullptr, Symbol("present"), &others), 2);
    EXPECT_EQ(mLog, "ac");
    EXPECT_TRUE(others);
}

} // namespace
