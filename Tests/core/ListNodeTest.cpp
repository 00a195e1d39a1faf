#include "core/object/ListNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A class kept in two global lists at once.
struct Item : ListNode<Item, 0>, ListNode<Item, 1>
{
    explicit Item(char name) : name(name) {}
    char name;
};

using ListA = LinkedList<Item, 0>;
using ListB = LinkedList<Item, 1>;

// Walks the list both ways and checks that the links, the count and the ends agree.
template <class List>
std::string Walk(const List& list)
{
    std::string forward, backward;
    Item* previous = nullptr;
    for (Item* item = list.GetHead(); item; item = List::Next(item))
    {
        EXPECT_EQ(List::Prev(item), previous);
        forward += item->name;
        previous = item;
    }
    EXPECT_EQ(previous, list.GetTail());
    for (Item* item = list.GetTail(); item; item = List::Prev(item))
        backward.insert(backward.begin(), item->name);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(static_cast<int32_t>(forward.size()), list.GetCount());
    return forward;
}

TEST(ListNodeTest, AppendAndInsertKeepOrder)
{
    Item a('a'), b('b'), c('c'), d('d');
    ListA list;
    list.AddTail(&b);
    list.AddTail(&d);
    list.InsertBefore(&a, &b); // new head
    list.InsertBefore(&c, &d); // in the middle
    EXPECT_EQ(Walk(list), "abcd");
}

TEST(ListNodeTest, InsertBeforeNullAppends)
{
    Item a('a'), b('b');
    ListA list;
    list.InsertBefore(&a, nullptr);
    list.InsertBefore(&b, nullptr);
    EXPECT_EQ(Walk(list), "ab");
}

TEST(ListNodeTest, RemoveFromEachPosition)
{
    struct Case
    {
        char removed;
        const char* left;
    };
    const Case cases[] = {{'a', "bcd"}, {'b', "acd"}, {'c', "abd"}, {'d', "abc"}};
    for (const Case& test : cases)
    {
        Item items[] = {Item('a'), Item('b'), Item('c'), Item('d')};
        ListA list;
        for (Item& item : items)
            list.AddTail(&item);
        Item* removed = &items[test.removed - 'a'];
        EXPECT_TRUE(list.Remove(removed)) << test.removed;
        EXPECT_EQ(Walk(list), test.left);
        EXPECT_EQ(removed->ListA::Node::mpPrev, nullptr);
        EXPECT_EQ(removed->ListA::Node::mpNext, nullptr);
        EXPECT_FALSE(list.Remove(removed)) << "second removal of " << test.removed;
        EXPECT_EQ(Walk(list), test.left);
    }
}

TEST(ListNodeTest, RemovingTheOnlyElementEmptiesTheList)
{
    Item a('a');
    ListA list;
    list.AddTail(&a);
    EXPECT_TRUE(list.Remove(&a));
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.Remove(&a));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(ListNodeTest, RemovingTheHeadOfTwoLeavesASingleElement)
{
    Item a('a'), b('b');
    ListA list;
    list.AddTail(&a);
    list.AddTail(&b);
    EXPECT_TRUE(list.Remove(&a));
    EXPECT_EQ(list.GetHead(), &b);
    EXPECT_EQ(list.GetTail(), &b);
    EXPECT_EQ(b.ListA::Node::mpPrev, nullptr);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(ListNodeTest, RemovingAnUnlinkedElementOrNullChangesNothing)
{
    Item a('a'), b('b'), loose('x');
    ListA list;
    list.AddTail(&a);
    list.AddTail(&b);
    EXPECT_FALSE(list.Remove(&loose));
    EXPECT_FALSE(list.Remove(nullptr));
    EXPECT_EQ(Walk(list), "ab");

    ListA empty;
    EXPECT_FALSE(empty.Remove(nullptr));
    EXPECT_FALSE(empty.Remove(&loose));
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(ListNodeTest, TwoListsOfOneClassAreIndependent)
{
    Item a('a'), b('b'), c('c');
    ListA first;
    ListB second;
    first.AddTail(&a);
    first.AddTail(&b);
    first.AddTail(&c);
    second.AddTail(&c);
    second.AddTail(&a);
    EXPECT_TRUE(first.Remove(&a));
    EXPECT_EQ(Walk(first), "bc");
    EXPECT_EQ(Walk(second), "ca");
    EXPECT_TRUE(second.Remove(&c));
    EXPECT_EQ(Walk(first), "bc");
    EXPECT_EQ(Walk(second), "a");
}

// Splices between lists of every shape: the target keeps its elements first, the source ends empty.
TEST(ListNodeTest, AppendListMovesEveryElementInOrder)
{
    struct Case
    {
        const char* target;
        const char* source;
    };
    const Case cases[] = {{"", ""}, {"ab", ""}, {"", "cd"}, {"a", "b"}, {"ab", "cde"}};
    for (const Case& c : cases)
    {
        std::vector<Item> items;
        const std::string all = std::string(c.target) + c.source;
        items.reserve(all.size());
        for (char name : all)
            items.emplace_back(name);
        ListA target, source;
        const size_t targetSize = std::string(c.target).size();
        for (size_t i = 0; i < items.size(); ++i)
            (i < targetSize ? target : source).AddTail(&items[i]);
        target.AppendList(source);
        EXPECT_EQ(Walk(target), all) << c.target << " + " << c.source;
        EXPECT_EQ(Walk(source), "");
        EXPECT_EQ(source.GetHead(), nullptr);
        EXPECT_EQ(source.GetTail(), nullptr);
        // The spliced list goes on working: its tail takes new elements.
        Item z('z');
        target.AddTail(&z);
        EXPECT_EQ(Walk(target), all + "z");
    }
}

TEST(ListNodeTest, AppendListOntoItselfChangesNothing)
{
    Item a('a'), b('b');
    ListA list;
    list.AddTail(&a);
    list.AddTail(&b);
    list.AppendList(list);
    EXPECT_EQ(Walk(list), "ab");
}

TEST(ListNodeTest, CopyOfAMemberIsNotLinked)
{
    Item a('a'), b('b');
    ListA list;
    list.AddTail(&a);
    list.AddTail(&b);
    Item copy(a);
    EXPECT_EQ(copy.ListA::Node::mpNext, nullptr);
    copy = b;
    EXPECT_EQ(copy.ListA::Node::mpPrev, nullptr);
    EXPECT_EQ(Walk(list), "ab");
}

} // namespace
