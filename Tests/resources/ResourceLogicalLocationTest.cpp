// Logical locations: children asked by descending priority (equal priorities in mapping order),
// enabling down the tree, removal of one mapping, refusal of cycles, and lookups by name.

#include <gtest/gtest.h>

#include <memory>

#include "LocationTestSupport.h"
#include "address/ResourceLogicalLocation.h"
#include "containers/DCArray.h"

namespace
{
using LogicalPtr = Ptr<ResourceLogicalLocation>;

std::unique_ptr<ResourceLogicalLocation> MakeLogical(const char* name)
{
    return std::make_unique<ResourceLogicalLocation>(Symbol(name));
}

std::vector<Symbol> ChildOrder(ResourceLogicalLocation& parent)
{
    DCArray<Symbol> children;
    DCArray<Symbol> sets;
    DCArray<int> priorities;
    parent.GetChildren(children, sets, priorities);
    std::vector<Symbol> order;
    for (int32_t i = 0; i < children.GetSize(); ++i)
        order.push_back(children[i]);
    return order;
}

TEST(ResourceLogicalLocation, ChildrenAreAskedByDescendingPriorityThenMappingOrder)
{
    HeldNamesLocation first("<first-10>");
    HeldNamesLocation zero("<zero>");
    HeldNamesLocation second("<second-10>");
    HeldNamesLocation negative("<negative>");
    auto parent = MakeLogical("<order>");
    ASSERT_TRUE(parent->AddChild(Symbol("a"), 10, &first));
    ASSERT_TRUE(parent->AddChild(Symbol("b"), -3, &negative));
    ASSERT_TRUE(parent->AddChild(Symbol("a"), 0, &zero));
    ASSERT_TRUE(parent->AddChild(Symbol("c"), 10, &second));
    const std::vector<Symbol> expected = {first.mName, second.mName, zero.mName, negative.mName};
    EXPECT_EQ(ChildOrder(*parent), expected);

    // A name several children hold is located in the first of that order.
    first.Hold("shared.scene");
    second.Hold("shared.scene").Hold("second.scene");
    zero.Hold("second.scene");
    EXPECT_EQ(parent->LocateResource(Symbol("shared.scene")).Get(), &first);
    EXPECT_EQ(parent->LocateResource(Symbol("second.scene")).Get(), &second);
    EXPECT_EQ(parent->LocateResource(Symbol("nowhere.scene")).Get(), nullptr);

    ResourceLocationMap locations;
    EXPECT_TRUE(parent->GetResourceLocations(locations, nullptr));
    EXPECT_EQ(locations[Symbol("shared.scene")].Get(), &first);
    EXPECT_EQ(locations[Symbol("second.scene")].Get(), &second);

    EXPECT_EQ(parent->GetResourceAddress(Symbol("second.scene")), second.mAddress.CreateChild(Symbol("second.scene")));
    EXPECT_EQ(parent->GetResourceAddress(Symbol("nowhere.scene")), ResourceAddress::sEmpty);
}

TEST(ResourceLogicalLocation, LocationWithoutChildrenAnswersTrueAndNothing)
{
    auto empty = MakeLogical("<empty>");
    ResourceNameSet names;
    ResourceAddressMap addresses;
    ResourceFileNameSet files;
    EXPECT_TRUE(empty->GetResourceNames(names, nullptr));
    EXPECT_TRUE(empty->GetResourceAddresses(addresses, nullptr));
    EXPECT_TRUE(empty->GetResourceFileNames(files, nullptr));
    EXPECT_TRUE(names.empty() && addresses.empty() && files.empty());
    EXPECT_EQ(empty->LocateResource(Symbol("a.scene")).Get(), nullptr);
}

TEST(ResourceLogicalLocation, MappingIntoAnEnabledParentEnablesTheSubtree)
{
    HeldNamesLocation leaf("<leaf>");
    auto middle = MakeLogical("<middle>");
    auto parent = MakeLogical("<parent>");
    ASSERT_TRUE(middle->AddChild(Symbol("set"), 0, &leaf));

    ASSERT_TRUE(parent->AddChild(Symbol("set"), 0, middle.get()));
    EXPECT_FALSE(middle->IsEnabled()); // a disabled parent changes nothing
    EXPECT_FALSE(leaf.IsEnabled());

    parent->RemoveChild(Symbol("set"), middle.get());
    parent->Enable();
    ASSERT_TRUE(parent->AddChild(Symbol("set"), 0, middle.get()));
    EXPECT_TRUE(middle->IsEnabled());
    EXPECT_TRUE(leaf.IsEnabled());

    parent->Disable();
    EXPECT_FALSE(middle->IsEnabled());
    EXPECT_FALSE(leaf.IsEnabled());
}

TEST(ResourceLogicalLocation, RemoveChildTakesOneMatchingMapping)
{
    HeldNamesLocation child("<child>");
    auto parent = MakeLogical("<parent>");
    parent->Enable();
    ASSERT_TRUE(parent->AddChild(Symbol("set"), 0, &child));
    ASSERT_TRUE(parent->AddChild(Symbol("set"), 5, &child));

    parent->RemoveChild(Symbol("other set"), &child);
    EXPECT_EQ(ChildOrder(*parent).size(), 2u);
    EXPECT_TRUE(child.IsEnabled());

    parent->RemoveChild(Symbol("set"), &child);
    EXPECT_EQ(ChildOrder(*parent).size(), 1u);
    EXPECT_TRUE(child.IsEnabled()); // still mapped once

    parent->RemoveChild(Symbol("set"), &child);
    EXPECT_TRUE(ChildOrder(*parent).empty());
    EXPECT_FALSE(child.IsEnabled());
}

TEST(ResourceLogicalLocation, ChildMappedByAnotherParentStaysEnabledWhenUnmapped)
{
    HeldNamesLocation child("<shared child>");
    auto first = MakeLogical("<first parent>");
    auto second = MakeLogical("<second parent>");
    first->Enable();
    second->Enable();
    ASSERT_TRUE(first->AddChild(Symbol("a"), 0, &child));
    ASSERT_TRUE(second->AddChild(Symbol("b"), 0, &child));

    first->RemoveChild(Symbol("a"), &child);
    EXPECT_TRUE(child.IsEnabled());
    EXPECT_EQ(second->LocateResource(Symbol("x")).Get(), nullptr);
    child.Hold("x");
    EXPECT_EQ(second->LocateResource(Symbol("x")).Get(), &child);

    second->RemoveChild(Symbol("b"), &child);
    EXPECT_FALSE(child.IsEnabled());
}

TEST(ResourceLogicalLocation, MappingALocationIntoItselfIsRefused)
{
    HeldNamesLocation concrete("<concrete>");
    auto a = MakeLogical("<a>");
    auto b = MakeLogical("<b>");
    auto c = MakeLogical("<c>");
    ASSERT_TRUE(a->AddChild(Symbol("s"), 0, b.get()));
    ASSERT_TRUE(b->AddChild(Symbol("s"), 0, c.get()));
    ASSERT_TRUE(c->AddChild(Symbol("s"), 0, &concrete));

    struct Case
    {
        const char* what;
        ResourceLogicalLocation* parent;
        ResourceLogicalLocation* child;
    };
    const Case refused[] = {
        {"itself", a.get(), a.get()},
        {"its parent", b.get(), a.get()},
        {"through two others", c.get(), a.get()},
        {"concrete into itself", &concrete, &concrete},
        {"concrete above its parent", &concrete, b.get()},
    };
    for (const Case& r : refused)
    {
        SCOPED_TRACE(r.what);
        const size_t before = ChildOrder(*r.parent).size();
        EXPECT_FALSE(r.parent->AddChild(Symbol("s"), 0, r.child));
        EXPECT_EQ(ChildOrder(*r.parent).size(), before);
    }
    EXPECT_FALSE(a->AddChild(Symbol("s"), 0, LogicalPtr()));
    // The same child twice (no cycle) is allowed.
    EXPECT_TRUE(a->AddChild(Symbol("t"), 0, c.get()));
    a->Enable(); // ends: no cycle to run around
    EXPECT_TRUE(concrete.IsEnabled());
}

TEST(ResourceLogicalLocation, FindAnswersTheNewestOfThatNameConcreteOnesIncluded)
{
    auto older = MakeLogical("<twice>");
    auto newer = MakeLogical("<twice>");
    HeldNamesLocation concrete("<found concrete>");
    EXPECT_EQ(ResourceLogicalLocation::Find(Symbol("<twice>")).Get(), newer.get());
    EXPECT_EQ(ResourceLogicalLocation::Find(Symbol("<found concrete>")).Get(), &concrete);
    EXPECT_EQ(ResourceLogicalLocation::Find(Symbol("<no such location>")).Get(), nullptr);
    ResourceNameSet names;
    ResourceLogicalLocation::GetAllNames(names);
    EXPECT_EQ(names.count(Symbol("<twice>")), 1u);
    EXPECT_EQ(names.count(Symbol("<found concrete>")), 1u);
    newer.reset();
    EXPECT_EQ(ResourceLogicalLocation::Find(Symbol("<twice>")).Get(), older.get());
}

TEST(ResourceLogicalLocation, QueriesWorkOnASnapshotOfTheChildren)
{
    HeldNamesLocation child("<snapshot child>");
    child.Hold("a.scene");
    auto parent = MakeLogical("<snapshot parent>");
    ASSERT_TRUE(parent->AddChild(Symbol("s"), 0, &child));
    // A child that unmaps itself while being asked does not disturb the walk.
    class Unmapping : public HeldNamesLocation
    {
    public:
        Unmapping(ResourceLogicalLocation* parent) : HeldNamesLocation("<unmapping>"), mpParent(parent) {}
        bool GetResourceNames(ResourceNameSet& out, const String* pattern) override
        {
            mpParent->RemoveChild(Symbol("s"), this);
            return HeldNamesLocation::GetResourceNames(out, pattern);
        }
        ResourceLogicalLocation* mpParent;
    } unmapping(parent.get());
    unmapping.Hold("b.scene");
    ASSERT_TRUE(parent->AddChild(Symbol("s"), 1, &unmapping));
    ResourceNameSet names;
    EXPECT_TRUE(parent->GetResourceNames(names, nullptr));
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(ChildOrder(*parent).size(), 1u);
}
} // namespace

namespace
{
TEST(ResourceLogicalLocation, DeletedChildIsUnmappedFromItsParents)
{
    auto parent = MakeLogical("<parent of deleted>");
    auto child = std::make_unique<HeldNamesLocation>("<deleted child>");
    child->Hold("gone.scene");
    ASSERT_TRUE(parent->AddChild(Symbol("s"), 0, child.get()));
    ASSERT_TRUE(parent->AddChild(Symbol("t"), 3, child.get()));
    EXPECT_EQ(parent->LocateResource(Symbol("gone.scene")).Get(), child.get());
    child.reset();
    EXPECT_TRUE(ChildOrder(*parent).empty());
    EXPECT_EQ(parent->LocateResource(Symbol("gone.scene")).Get(), nullptr);
}
} // namespace

#include "support/ConsoleCapture.h"

namespace
{
TEST(ResourceLogicalLocation, PrintTreeWritesEveryMappingDepthFirst)
{
    HeldNamesLocation leaf("<print leaf>");
    HeldNamesLocation other("<print other>");
    auto middle = MakeLogical("<print middle>");
    auto top = MakeLogical("<print top>");
    ASSERT_TRUE(middle->AddChild(Symbol("inner"), 0, &leaf));
    ASSERT_TRUE(top->AddChild(Symbol("a"), 1, middle.get()));
    ASSERT_TRUE(top->AddChild(Symbol("b"), 0, &other));
    ConsoleCapture capture;
    leaf.PrintTree();
    EXPECT_TRUE(capture.Lines().empty()); // no children: nothing
    top->PrintTree();
    // top; "a" middle; middle; "inner" leaf; "b" other.
    EXPECT_EQ(capture.Lines().size(), 5u);
}
} // namespace
