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

TEST(ListNodeTest, AddHeadPutsEachElementFirst)
{
    Item a('a'), b('b'), c('c');
    ListA list;
    list.AddHead(&c); // onto an empty list: head and tail at once
    EXPECT_EQ(Walk(list), "c");
    list.AddHead(&b);
    list.AddHead(&a);
    EXPECT_EQ(Walk(list), "abc");
    // The ends keep working after head insertions.
    EXPECT_TRUE(list.Remove(&c));
    EXPECT_EQ(Walk(list), "ab");
}

TEST(ListNodeTest, RemoveHeadTakesElementsInOrderUntilEmpty)
{
    Item a('a'), b('b');
    ListA list;
    EXPECT_EQ(list.RemoveHead(), nullptr);
    list.AddTail(&a);
    list.AddTail(&b);
    EXPECT_EQ(list.RemoveHead(), &a);
    EXPECT_EQ(ListA::Next(&a), nullptr);
    EXPECT_EQ(ListA::Prev(&b), nullptr);
    EXPECT_EQ(Walk(list), "b");
    EXPECT_EQ(list.RemoveHead(), &b);
    EXPECT_EQ(Walk(list), "");
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.RemoveHead(), nullptr);
    // A taken element can be linked again.
    list.AddTail(&a);
    EXPECT_EQ(Walk(list), "a");
}

TEST(ListNodeTest, SwapExchangesWholeLists)
{
    struct Case
    {
        const char* first;
        const char* second;
    };
    const Case cases[] = {{"", ""}, {"ab", ""}, {"", "c"}, {"ab", "cde"}};
    for (const Case& c : cases)
    {
        std::vector<Item> items;
        const std::string all = std::string(c.first) + c.second;
        items.reserve(all.size());
        for (char name : all)
            items.emplace_back(name);
        ListA first, second;
        const size_t firstSize = std::string(c.first).size();
        for (size_t i = 0; i < items.size(); ++i)
            (i < firstSize ? first : second).AddTail(&items[i]);
        first.Swap(second);
        EXPECT_EQ(Walk(first), c.second) << c.first << " <> " << c.second;
        EXPECT_EQ(Walk(second), c.first) << c.first << " <> " << c.second;
        // Both lists go on working at their ends after the exchange.
        Item y('y'), z('z');
        first.AddTail(&y);
        second.AddHead(&z);
        EXPECT_EQ(Walk(first), std::string(c.second) + "y");
        EXPECT_EQ(Walk(second), "z" + std::string(c.first));
    }
}

TEST(ListNodeTest, SwapWithItselfChangesNothing)
{
    Item a('a'), b('b');
    ListA list;
    list.AddTail(&a);
    list.AddTail(&b);
    list.Swap(list);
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
