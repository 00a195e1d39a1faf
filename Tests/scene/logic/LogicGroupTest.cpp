// Logic groups: item tests with comparison and negation codes, how groups combine, what items
// address, and actions with their callbacks.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../SceneTestSupport.h"
#include "core/object/FunctionBase.h"
#include "scene/RuntimePropertySets.h"
#include "scene/logic/LogicGroup.h"

namespace
{
using Item = LogicGroup::LogicItem;

const Symbol kX("x");
const Symbol kY("y");

// A fresh in-memory set per test under a test name.
Handle<PropertySet> FreshLogicSet(const char* name)
{
    Handle<PropertySet> h = GetOrCreateCachePropertySet(Symbol(name));
    h.GetObject()->ClearKeys(true);
    h.GetObject()->ClearParents(0);
    return h;
}

// An item of `name` testing or writing one int key.
Item IntItem(const char* name, Symbol key, int32_t value, int comparison = 0, bool negate = false, int action = 0)
{
    Item item{String(name)};
    item.SetKeyValue<int32_t>(key, value);
    item.mKeyComparisonList[key] = comparison;
    item.mKeyNegateList[key] = negate;
    item.mKeyActionList[key] = action;
    return item;
}

struct IntCallbackCounter
{
    void OnInt(int value) { mCalls.push_back(value); }
    std::vector<int> mCalls;
};

class LogicGroupTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        mhLogic = FreshLogicSet("logic_group_test.prop");
        mpLogic = mhLogic.GetObject();
        ASSERT_NE(mpLogic, nullptr);
    }
    Handle<PropertySet> mhLogic;
    PropertySet* mpLogic = nullptr;
};

TEST_F(LogicGroupTest, ComparisonCodesAndTheirNegations)
{
    struct Case
    {
        int32_t actual;
        int32_t expected;
        int comparison;
        bool negate;
        bool result;
    };
    const Case cases[] = {
        {3, 3, 0, false, true},  {3, 4, 0, false, false}, {3, 3, 0, true, false}, {3, 4, 0, true, true},
        {2, 3, 1, false, true},  {3, 3, 1, false, false}, {3, 3, 1, true, true},  {2, 3, 1, true, false},
        {4, 3, 2, false, true},  {3, 3, 2, false, false}, {3, 3, 2, true, true},  {4, 3, 2, true, false},
        {3, 3, 3, false, true},  {4, 3, 3, false, false}, {4, 3, 3, true, true},  {3, 3, 3, true, false},
        {3, 3, 4, false, true},  {2, 3, 4, false, false}, {2, 3, 4, true, true},  {3, 3, 4, true, false},
        {3, 3, 5, false, false}, {3, 3, -1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.actual << " vs " << c.expected << " code " << c.comparison
                                        << (c.negate ? " negated" : ""));
        mpLogic->SetKeyValue<int32_t>(kX, c.actual);
        Item item = IntItem("Game Logic", kX, c.expected, c.comparison, c.negate);
        EXPECT_EQ(item.Evaluate(mhLogic, LogicGroup::eOp_All), c.result);
    }
}

TEST_F(LogicGroupTest, MissingKeysValuesOfAnotherTypeAndKeylessItemsAreFalse)
{
    mpLogic->SetKeyValue<int32_t>(kX, 3);
    mpLogic->SetKeyValue<float>(kY, 3.0f);
    EXPECT_FALSE(IntItem("", Symbol("missing"), 3).Evaluate(mhLogic, LogicGroup::eOp_Any));
    EXPECT_FALSE(IntItem("", kY, 3).Evaluate(mhLogic, LogicGroup::eOp_Any));
    EXPECT_FALSE(Item(String("Game Logic")).Evaluate(mhLogic, LogicGroup::eOp_All));
    EXPECT_TRUE(IntItem("", kX, 3).Evaluate(mhLogic, LogicGroup::eOp_All));
    EXPECT_FALSE(IntItem("", kX, 3).Evaluate(Handle<PropertySet>(), LogicGroup::eOp_All));
}

TEST_F(LogicGroupTest, OperatorsCombineItemsAndChildGroups)
{
    mpLogic->SetKeyValue<int32_t>(kX, 1);
    struct Case
    {
        int op;
        bool first;
        bool second;
        bool result;
    };
    const Case cases[] = {
        {LogicGroup::eOp_All, true, true, true},
        {LogicGroup::eOp_All, false, true, false},
        {LogicGroup::eOp_All, true, false, false},
        {LogicGroup::eOp_Any, true, false, true},
        {LogicGroup::eOp_Any, false, true, true},
        {LogicGroup::eOp_Any, false, false, false},
        {7, true, false, false},
        {7, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "op " << c.op << " " << c.first << c.second);
        // Items run in name order: "A" then "B".
        LogicGroup items(c.op, LogicGroup::eType_Condition);
        items.mItems.emplace(String("B"), IntItem("", kX, c.second ? 1 : 2));
        items.mItems.emplace(String("A"), IntItem("", kX, c.first ? 1 : 2));
        EXPECT_EQ(items.Evaluate(mhLogic), c.result);

        LogicGroup groups(c.op, LogicGroup::eType_Condition);
        for (bool value : {c.first, c.second})
        {
            LogicGroup child;
            child.mItems.emplace(String("Game Logic"), IntItem("", kX, value ? 1 : 2));
            groups.mLogicGroups.Push(child);
        }
        EXPECT_EQ(groups.Evaluate(mhLogic), c.result);
    }
}

TEST_F(LogicGroupTest, AMissingKeyIsFalseEvenInAnAnyGroupWhichGoesOn)
{
    mpLogic->SetKeyValue<int32_t>(kX, 1);
    LogicGroup group(LogicGroup::eOp_Any, LogicGroup::eType_Condition);
    group.mItems.emplace(String("A"), IntItem("", Symbol("missing"), 1));
    EXPECT_FALSE(group.Evaluate(mhLogic));
    group.mItems.emplace(String("B"), IntItem("", kX, 1));
    EXPECT_TRUE(group.Evaluate(mhLogic));
}

TEST_F(LogicGroupTest, EmptyGroupsAreTrueOnTopAndFalseBelow)
{
    mpLogic->SetKeyValue<int32_t>(kX, 1);
    LogicGroup empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Evaluate(mhLogic));
    EXPECT_FALSE(empty.Evaluate(Handle<PropertySet>()));
    empty.mLogicGroups.Push(LogicGroup());
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Evaluate(mhLogic));

    LogicGroup group;
    LogicGroup holds;
    holds.mItems.emplace(String("Game Logic"), IntItem("", kX, 1));
    group.mLogicGroups.Push(holds);
    EXPECT_TRUE(group.Evaluate(mhLogic));
    group.mLogicGroups.Push(LogicGroup());
    EXPECT_FALSE(group.IsEmpty());
    EXPECT_FALSE(group.Evaluate(mhLogic));
}

TEST_F(LogicGroupTest, ConstructorsAndClearSetTheOperatorsAndType)
{
    LogicGroup plain;
    EXPECT_EQ(plain.mOperator, 1);
    EXPECT_EQ(plain.mGroupOperator, 1);
    EXPECT_EQ(plain.mType, 1);
    EXPECT_EQ(plain.mName, String("0"));
    LogicGroup actions(LogicGroup::eOp_Any, LogicGroup::eType_Action);
    EXPECT_EQ(actions.mOperator, 2);
    EXPECT_EQ(actions.mGroupOperator, 2);
    EXPECT_EQ(actions.mType, 2);
    actions.mItems.emplace(String("A"), IntItem("", kX, 1));
    actions.mLogicGroups.Push(LogicGroup());
    actions.Clear();
    EXPECT_EQ(actions.mOperator, 1);
    EXPECT_EQ(actions.mGroupOperator, 1);
    EXPECT_EQ(actions.mType, 1);
    EXPECT_TRUE(actions.mItems.empty());
    EXPECT_EQ(actions.mLogicGroups.GetSize(), 0);
    EXPECT_TRUE(Item(String("n")).mPropertyFlags.Test(LogicGroup::kItemPropertyFlag));
}

TEST_F(LogicGroupTest, ActionsSetAddAndSubtractFiringCallbacksOnlyOnChange)
{
    struct Case
    {
        int action;
        int32_t before;
        int32_t value;
        int32_t after;
        bool result;
    };
    const Case cases[] = {
        {LogicGroup::eAction_Set, 4, 2, 2, true},
        {LogicGroup::eAction_Add, 4, 2, 6, true},
        {LogicGroup::eAction_Subtract, 4, 2, 2, true},
        {LogicGroup::eAction_Subtract, 4, 5, -1, true},
        {LogicGroup::eAction_Set, 4, 4, 4, true},
        {LogicGroup::eAction_Add, 4, 0, 4, true},
        {3, 4, 2, 4, false},
        {-1, 4, 2, 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " on " << c.before << " with " << c.value);
        mpLogic->SetKeyValue<int32_t>(kX, c.before);
        PropertySet::ProcessModifiedSets();
        IntCallbackCounter counter;
        mpLogic->AddKeyCallback(kX, NewMethodDelegate<IntCallbackCounter, int>(&counter, &IntCallbackCounter::OnInt));
        LogicGroup group(LogicGroup::eOp_All, LogicGroup::eType_Action);
        group.mItems.emplace(String("Game Logic"), IntItem("", kX, c.value, 0, false, c.action));
        EXPECT_EQ(group.PerformActions(mhLogic), c.result);
        PropertySet::ProcessModifiedSets();
        ASSERT_NE(mpLogic->GetKeyValue<int32_t>(kX), nullptr);
        EXPECT_EQ(*mpLogic->GetKeyValue<int32_t>(kX), c.after);
        EXPECT_EQ(counter.mCalls, c.after != c.before ? std::vector<int>{c.after} : std::vector<int>{});
        mpLogic->ClearKeys(true);
    }
}

TEST_F(LogicGroupTest, ActionsOnMissingKeysOrTypesWithoutArithmeticFailButOtherKeysAreSet)
{
    mpLogic->SetKeyValue<int32_t>(kX, 1);
    mpLogic->SetKeyValue<String>(kY, String("old"));
    Item item = IntItem("", kX, 9);
    item.SetKeyValue<int32_t>(Symbol("missing"), 5);
    item.SetKeyValue<String>(kY, String("new"));
    item.mKeyActionList[kY] = LogicGroup::eAction_Add;
    LogicGroup group;
    group.mItems.emplace(String("Game Logic"), item);
    EXPECT_FALSE(group.PerformActions(mhLogic));
    EXPECT_EQ(*mpLogic->GetKeyValue<int32_t>(kX), 9);
    EXPECT_EQ(*mpLogic->GetKeyValue<String>(kY), String("old"));
    EXPECT_FALSE(mpLogic->ExistKey(Symbol("missing"), true));
    EXPECT_TRUE(LogicGroup().PerformActions(mhLogic));
}

TEST_F(LogicGroupTest, ItemsAddressAgentsTheGivenSetOrADialogNode)
{
    Scene* scene = mScenes.Make("logic_test_scene");
    Agent* hero = scenetest::SceneHolder::AddAgent(scene, "LogicHero");
    ASSERT_NE(hero, nullptr);
    PropertySet* heroProps = hero->mhAgentProps.GetObject();
    ASSERT_NE(heroProps, nullptr);
    heroProps->SetKeyValue<int32_t>(kX, 7);
    mpLogic->SetKeyValue<int32_t>(kX, 1);

    EXPECT_TRUE(IntItem("LogicHero", kX, 7).Evaluate(mhLogic, LogicGroup::eOp_All));
    EXPECT_TRUE(IntItem("Game Logic", kX, 1).Evaluate(mhLogic, LogicGroup::eOp_All));
    EXPECT_TRUE(IntItem("Nobody Here", kX, 1).Evaluate(mhLogic, LogicGroup::eOp_All));
    EXPECT_TRUE(IntItem("Nobody Here", kX, 1).Evaluate(mhLogic, LogicGroup::eOp_All));

    LogicGroup actions;
    actions.mItems.emplace(String("LogicHero"), IntItem("LogicHero", kX, 8));
    EXPECT_TRUE(actions.PerformActions(mhLogic));
    EXPECT_EQ(*heroProps->GetKeyValue<int32_t>(kX), 8);
    EXPECT_EQ(*mpLogic->GetKeyValue<int32_t>(kX), 1);

    const char* node = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    ASSERT_TRUE(Item::IsGuidName(String(node)));
    EXPECT_TRUE(IntItem(node, Symbol("Execution Count"), 0).Evaluate(mhLogic, LogicGroup::eOp_All));
    EXPECT_FALSE(IntItem(node, Symbol("Execution Count"), 1).Evaluate(mhLogic, LogicGroup::eOp_All));
    EXPECT_FALSE(IntItem(node, kX, 1).Evaluate(mhLogic, LogicGroup::eOp_All));
    for (const char* notGuid : {"{01234567-89AB-CDEF-0123-456789ABCDE}", "(01234567-89AB-CDEF-0123-456789ABCDEF)",
                                "{01234567089AB-CDEF-0123-456789ABCDEF}"})
        EXPECT_FALSE(Item::IsGuidName(String(notGuid))) << notGuid;
}

TEST_F(LogicGroupTest, ItemsNamingAMissingAgentWriteTheGivenSet)
{
    mpLogic->SetKeyValue<int32_t>(kY, 1);
    LogicGroup actions;
    actions.mItems.emplace(String("Nobody Here"), IntItem("Nobody Here", kY, 3, 0, false, LogicGroup::eAction_Add));
    EXPECT_TRUE(actions.PerformActions(mhLogic));
    EXPECT_EQ(*mpLogic->GetKeyValue<int32_t>(kY), 4);
}

TEST_F(LogicGroupTest, CopiesAndImportsCarryKeysAndLists)
{
    Item item = IntItem("A", kX, 5, 2, true, 1);
    Item copy(item);
    EXPECT_EQ(copy.mName, String("A"));
    ASSERT_NE(copy.GetKeyValue<int32_t>(kX), nullptr);
    EXPECT_EQ(*copy.GetKeyValue<int32_t>(kX), 5);
    EXPECT_EQ(copy.mKeyComparisonList[kX], 2);
    EXPECT_TRUE(copy.mKeyNegateList[kX]);
    EXPECT_EQ(copy.mKeyActionList[kX], 1);

    mpLogic->SetKeyValue<int32_t>(kY, 2);
    LogicGroup group;
    group.AddItemKeys(*mpLogic, String());
    LogicGroup::LogicItem* found = group.FindItem(String("Game Logic"), false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found->GetKeyValue<int32_t>(kY), 2);
    EXPECT_EQ(found->mKeyComparisonList[kY], 0);
    EXPECT_FALSE(found->mKeyNegateList[kY]);
    EXPECT_EQ(found->mKeyActionList[kY], 0);
    EXPECT_EQ(group.FindItem(String("Other"), false), nullptr);
    PropertySet none;
    group.AddItemKeys(none, String("Other"));
    EXPECT_EQ(group.FindItem(String("Other"), false), nullptr);
}

TEST_F(LogicGroupTest, ACopyOwnsItsNestedGroupsAndItemsAndEitherSideMayGoFirst)
{
    for (bool sourceFirst : {true, false})
    {
        SCOPED_TRACE(sourceFirst ? "source destroyed first" : "copy destroyed first");
        auto source = std::make_unique<LogicGroup>(LogicGroup::eOp_Any, LogicGroup::eType_Condition);
        LogicGroup child;
        child.mName = "child";
        child.mItems.emplace(String("inner"), IntItem("inner", kY, 4));
        LogicGroup grandChild;
        grandChild.mName = "grandchild";
        child.mLogicGroups.Push(grandChild);
        source->mLogicGroups.Push(child);
        source->mItems.emplace(String("outer"), IntItem("outer", kX, 3));

        // Through the description, as containers and streams copy groups.
        MetaClassDescription* d = GetMetaClassDescription<LogicGroup>();
        auto* copy = static_cast<LogicGroup*>(d->New());
        ASSERT_NE(copy, nullptr);
        copy->~LogicGroup();
        d->CopyConstruct(copy, source.get());
        ASSERT_EQ(copy->mLogicGroups.GetSize(), 1);
        EXPECT_NE(&copy->mLogicGroups[0], &source->mLogicGroups[0]);
        ASSERT_EQ(copy->mLogicGroups[0].mLogicGroups.GetSize(), 1);
        EXPECT_EQ(copy->mLogicGroups[0].mLogicGroups[0].mName, String("grandchild"));
        EXPECT_EQ(copy->mOperator, LogicGroup::eOp_Any);

        // Changing one side leaves the other as it was.
        copy->mLogicGroups[0].mName = "changed";
        EXPECT_EQ(source->mLogicGroups[0].mName, String("child"));

        LogicGroup* survivor = sourceFirst ? copy : source.get();
        if (sourceFirst)
            source.reset();
        else
            d->Delete(copy);
        ASSERT_EQ(survivor->mLogicGroups.GetSize(), 1);
        LogicGroup::LogicItem& inner = survivor->mLogicGroups[0].mItems.find(String("inner"))->second;
        ASSERT_NE(inner.GetKeyValue<int32_t>(kY), nullptr);
        EXPECT_EQ(*inner.GetKeyValue<int32_t>(kY), 4);
        EXPECT_EQ(*survivor->mItems.find(String("outer"))->second.GetKeyValue<int32_t>(kX), 3);
        if (sourceFirst)
            d->Delete(copy);
    }
}

TEST_F(LogicGroupTest, ItemsMadeByTheirDescriptionAreNewItems)
{
    MetaClassDescription* d = GetMetaClassDescription<LogicGroup::LogicItem>();
    auto* item = static_cast<LogicGroup::LogicItem*>(d->New());
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->mName.empty());
    EXPECT_TRUE(item->mPropertyFlags.Test(LogicGroup::kItemPropertyFlag));
    EXPECT_TRUE(item->mKeyNegateList.empty());
    d->Delete(item);
}

TEST_F(LogicGroupTest, GameLogicItemsTakeTheSetAsTheirOnlyParent)
{
    mpLogic->SetKeyValue<int32_t>(kX, 1);
    LogicGroup top;
    LogicGroup child;
    child.mItems.emplace(String("Game Logic"), IntItem("Game Logic", kX, 1));
    top.mLogicGroups.Push(child);
    top.SetGameLogicProps(mhLogic);
    LogicGroup::LogicItem* item = top.mLogicGroups[0].FindItem(String(), false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetParentList().size(), 1u);
    EXPECT_TRUE(top.HasGameLogicKeys(*mpLogic));
    PropertySet empty;
    EXPECT_FALSE(top.HasGameLogicKeys(empty));
    top.ClearGameLogicProps();
    EXPECT_TRUE(item->GetParentList().empty());
}

TEST_F(LogicGroupTest, DroppingRemovesChildrenOfGroupsThatHoldItems)
{
    LogicGroup top;
    LogicGroup mixed;
    mixed.mItems.emplace(String("A"), IntItem("", kX, 1));
    mixed.mLogicGroups.Push(LogicGroup());
    top.mLogicGroups.Push(mixed);
    bool dropped = false;
    top.DropChildrenOfItemGroups(dropped);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(top.mLogicGroups.GetSize(), 1);
    EXPECT_EQ(top.mLogicGroups[0].mLogicGroups.GetSize(), 0);
    dropped = false;
    top.DropChildrenOfItemGroups(dropped);
    EXPECT_FALSE(dropped);
}

// Groups nested past the limit are never looked at: the chain holds something, but nothing that
// can be true or performed.
TEST_F(LogicGroupTest, NestingPastTheLimitIsNotFollowed)
{
    mpLogic->SetKeyValue<int32_t>(kX, 1);
    for (int32_t levels : {LogicGroup::kMaxDepth, LogicGroup::kMaxDepth + 1, 500})
    {
        SCOPED_TRACE(levels);
        LogicGroup chain;
        chain.mItems.emplace(String("Game Logic"), IntItem("", kX, 1));
        for (int32_t i = 1; i < levels; ++i)
        {
            LogicGroup parent;
            parent.mLogicGroups.Push(chain);
            chain = parent;
        }
        EXPECT_EQ(chain.GetDepth(), levels);
        const bool reached = levels <= LogicGroup::kMaxDepth;
        EXPECT_FALSE(chain.IsEmpty());
        EXPECT_EQ(chain.Evaluate(mhLogic), reached);
        EXPECT_EQ(chain.PerformActions(mhLogic), reached);
        bool dropped = false;
        chain.DropChildrenOfItemGroups(dropped);
        EXPECT_FALSE(dropped);
    }
}
} // namespace
