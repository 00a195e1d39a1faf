#include "core/object/Periodic.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A periodic object that records its update in a shared log and then runs an action.
struct LoggingPeriodic : Periodic
{
    LoggingPeriodic(char inName, std::string& inLog) : name(inName), log(inLog) {}
    void Update() override
    {
        log += name;
        if (action)
            action();
    }
    char name;
    std::string& log;
    std::function<void()> action;
};

// The objects of the list that these tests made (other tests' globals may be listed too), in
// walk order.
std::string ListedNames(const std::vector<std::unique_ptr<LoggingPeriodic>>& mine)
{
    std::string names;
    for (Periodic* p = Periodic::GetHead(); p != nullptr; p = Periodic::GetNext(p))
    {
        for (const auto& item : mine)
        {
            if (item.get() == p)
                names += item->name;
        }
    }
    return names;
}

struct PeriodicFixture : ::testing::Test
{
    // a, b, c, d made in that order: the list (newest first) is d c b a.
    void Make(const char* names)
    {
        for (const char* n = names; *n != '\0'; ++n)
            items.push_back(std::make_unique<LoggingPeriodic>(*n, log));
    }
    LoggingPeriodic& Item(char name)
    {
        for (auto& item : items)
        {
            if (item && item->name == name)
                return *item;
        }
        ADD_FAILURE() << "no item " << name;
        return *items.front();
    }
    void Destroy(char name)
    {
        for (auto& item : items)
        {
            if (item && item->name == name)
                item.reset();
        }
    }
    std::string log;
    std::vector<std::unique_ptr<LoggingPeriodic>> items;
};

TEST_F(PeriodicFixture, NewObjectsGoToTheHeadAndAreCounted)
{
    const int32_t before = Periodic::GetCount();
    Make("abcd");
    EXPECT_EQ(Periodic::GetCount(), before + 4);
    EXPECT_EQ(Periodic::GetHead(), &Item('d'));
    EXPECT_EQ(ListedNames(items), "dcba");
    Destroy('b');
    EXPECT_EQ(Periodic::GetCount(), before + 3);
    EXPECT_EQ(ListedNames(items), "dca");
}

TEST_F(PeriodicFixture, CopyIsListedOnItsOwn)
{
    Make("a");
    const int32_t before = Periodic::GetCount();
    items.push_back(std::make_unique<LoggingPeriodic>(Item('a')));
    items.back()->name = 'z';
    EXPECT_EQ(Periodic::GetCount(), before + 1);
    EXPECT_EQ(ListedNames(items), "za");
}

TEST_F(PeriodicFixture, UpdateAllVisitsEveryObjectOnceFromTheHead)
{
    Make("abcd");
    Periodic::UpdateAll();
    EXPECT_EQ(log, "dcba");
    Periodic::UpdateAll();
    EXPECT_EQ(log, "dcbadcba");
}

// Each row: the object whose update destroys, what it destroys, what the walk updates, and what
// stays listed. The list is d c b a.
struct DeleteDuringWalkCase
{
    char updater;
    const char* destroyed;
    const char* updated;
    const char* remaining;
};

class PeriodicDeleteDuringWalk : public PeriodicFixture, public ::testing::WithParamInterface<DeleteDuringWalkCase>
{
};

TEST_P(PeriodicDeleteDuringWalk, WalkSkipsDestroyedObjectsOnly)
{
    const DeleteDuringWalkCase& c = GetParam();
    Make("abcd");
    // The updater may destroy itself, and its action with it: copy what the loop needs first.
    Item(c.updater).action = [this, destroyed = std::string(c.destroyed)] {
        PeriodicFixture* self = this;
        const std::string names = destroyed;
        for (char n : names)
            self->Destroy(n);
    };
    Periodic::UpdateAll();
    EXPECT_EQ(log, c.updated);
    EXPECT_EQ(ListedNames(items), c.remaining);
    log.clear();
    Periodic::UpdateAll();
    EXPECT_EQ(log, c.remaining);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeriodicDeleteDuringWalk,
                         ::testing::Values(DeleteDuringWalkCase{'c', "c", "dcba", "dba"},  // itself
                                           DeleteDuringWalkCase{'a', "a", "dcba", "dcb"},  // itself, the tail
                                           DeleteDuringWalkCase{'d', "d", "dcba", "cba"},  // itself, the head
                                           DeleteDuringWalkCase{'c', "b", "dca", "dca"},   // the next one
                                           DeleteDuringWalkCase{'c', "d", "dcba", "cba"},  // one already passed
                                           DeleteDuringWalkCase{'d', "cb", "da", "da"},    // a run after it
                                           DeleteDuringWalkCase{'c', "bca", "dc", "d"},    // itself and the rest
                                           DeleteDuringWalkCase{'b', "abcd", "dcb", ""})); // everything

TEST_F(PeriodicFixture, ObjectMadeDuringWalkWaitsForTheNextFrame)
{
    Make("ab");
    Item('a').action = [this] {
        if (items.size() == 2)
            items.push_back(std::make_unique<LoggingPeriodic>('n', log));
    };
    Periodic::UpdateAll();
    EXPECT_EQ(log, "ba");
    EXPECT_EQ(ListedNames(items), "nba");
    log.clear();
    Periodic::UpdateAll();
    EXPECT_EQ(log, "nba");
}

TEST_F(PeriodicFixture, NestedWalkKeepsTheOuterCursorValid)
{
    Make("abcd");
    // c's update walks the list itself once; in that inner walk, d destroys b, the outer walk's next.
    bool nested = false;
    Item('c').action = [&nested] {
        if (!nested)
        {
            nested = true;
            Periodic::UpdateAll();
        }
    };
    Item('d').action = [this, &nested] {
        if (nested)
            Destroy('b');
    };
    Periodic::UpdateAll();
    EXPECT_EQ(log, "dc"
                   "dca"
                   "a");
    EXPECT_EQ(ListedNames(items), "dca");
}

} // namespace
