// Rules: evaluation with the runtime "Inactive" key, run-once rules, else actions, the named
// collection, and the stored form of a rule and of a collection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "scene/RuntimePropertySets.h"
#include "scene/logic/Rules.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
const Symbol kDoor("door");
const Symbol kCount("count");
const Symbol kInactive("Inactive");

LogicGroup::LogicItem RuleIntItem(Symbol key, int32_t value, int action = 0)
{
    LogicGroup::LogicItem item{String("Game Logic")};
    item.SetKeyValue<int32_t>(key, value);
    item.mKeyActionList[key] = action;
    return item;
}

// A rule over `hLogic`: when door == 1, count += 1; else count = 100.
void MakeCountingRule(Rule& rule, const Handle<PropertySet>& hLogic, const char* runtimeName)
{
    rule.mName = "counting";
    rule.mRuntimePropName = runtimeName;
    rule.mConditions.mItems.emplace(String("Game Logic"), RuleIntItem(kDoor, 1));
    rule.mActions.mItems.emplace(String("Game Logic"), RuleIntItem(kCount, 1, LogicGroup::eAction_Add));
    rule.mElse.mItems.emplace(String("Game Logic"), RuleIntItem(kCount, 100));
    rule.SetGameLogicProps(hLogic);
}

int32_t ReadWithFlags(const Bytes& bytes, void* pObject, MetaClassDescription* pType, uint32_t* pFlags)
{
    ByteSource source(bytes);
    MetaStream stream;
    if (!stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()))
        return -1;
    const int32_t result = MetaSerializeObject(&stream, pObject, pType);
    *pFlags = stream.GetStreamFlags();
    return result;
}

class RulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        mhLogic = GetOrCreateCachePropertySet(Symbol("rules_test_logic.prop"));
        mpLogic = mhLogic.GetObject();
        ASSERT_NE(mpLogic, nullptr);
        mpLogic->ClearKeys(true);
        mpLogic->SetKeyValue<int32_t>(kDoor, 1);
        mpLogic->SetKeyValue<int32_t>(kCount, 4);
    }
    // A runtime set emptied for the test.
    Handle<PropertySet> FreshRuntime(const char* name)
    {
        Handle<PropertySet> h = GetOrCreateCachePropertySet(Symbol(name));
        h.GetObject()->ClearKeys(true);
        return h;
    }
    int32_t Count() { return *mpLogic->GetKeyValue<int32_t>(kCount); }

    Handle<PropertySet> mhLogic;
    PropertySet* mpLogic = nullptr;
};

TEST_F(RulesTest, NewRulesHaveFlagsThreeAndActionGroups)
{
    Rule rule;
    EXPECT_EQ(rule.mFlags.mFlags, 3u);
    EXPECT_EQ(rule.mConditions.mType, LogicGroup::eType_Condition);
    EXPECT_EQ(rule.mActions.mType, LogicGroup::eType_Action);
    EXPECT_EQ(rule.mElse.mType, LogicGroup::eType_Action);
    EXPECT_TRUE(rule.IsEmpty());
    EXPECT_TRUE(rule.IsActive());
    rule.ToggleRunOnce();
    EXPECT_TRUE(rule.mFlags.Test(Rule::eFlag_RunOnce));
    rule.ToggleRunOnce();
    EXPECT_FALSE(rule.mFlags.Test(Rule::eFlag_RunOnce));
}

TEST_F(RulesTest, ExecuteRunsActionsWhenTheConditionHoldsAndElseActionsOtherwise)
{
    Rule rule;
    MakeCountingRule(rule, mhLogic, "rules_test_runtime_a");
    EXPECT_FALSE(rule.IsEmpty());
    EXPECT_TRUE(rule.Evaluate());
    EXPECT_TRUE(rule.Execute());
    EXPECT_EQ(Count(), 5);
    mpLogic->SetKeyValue<int32_t>(kDoor, 0);
    EXPECT_FALSE(rule.Evaluate());
    EXPECT_TRUE(rule.Execute());
    EXPECT_EQ(Count(), 100);
}

TEST_F(RulesTest, RunOnceRulesActOnceThenStayInactiveUntilTheKeyIsCleared)
{
    Rule rule;
    MakeCountingRule(rule, mhLogic, "rules_test_runtime_b");
    rule.mFlags.Set(Rule::eFlag_RunOnce);
    rule.mhRuleRuntimeProps = FreshRuntime("rules_test_runtime_b");
    EXPECT_TRUE(rule.Execute());
    EXPECT_EQ(Count(), 5);
    PropertySet* runtime = rule.mhRuleRuntimeProps.GetObject();
    ASSERT_NE(runtime->GetKeyValue<bool>(kInactive), nullptr);
    EXPECT_TRUE(*runtime->GetKeyValue<bool>(kInactive));
    EXPECT_FALSE(rule.IsActive());
    EXPECT_FALSE(rule.Evaluate());
    EXPECT_TRUE(rule.PerformActions());
    EXPECT_TRUE(rule.PerformElseActions());
    rule.Execute();
    EXPECT_EQ(Count(), 5);
    runtime->SetKeyValue<bool>(kInactive, false);
    EXPECT_TRUE(rule.Evaluate());
    rule.Execute();
    EXPECT_EQ(Count(), 6);
}

TEST_F(RulesTest, CopiesCarryEveryMember)
{
    Rule rule;
    MakeCountingRule(rule, mhLogic, "rules_test_runtime_c");
    rule.mAgentCategory = "guards";
    rule.mFlags.Set(0x100);
    Rule copy(rule);
    Rule assigned;
    assigned = rule;
    for (Rule* r : {&copy, &assigned})
    {
        EXPECT_EQ(r->mName, rule.mName);
        EXPECT_EQ(r->mRuntimePropName, rule.mRuntimePropName);
        EXPECT_EQ(r->mAgentCategory, rule.mAgentCategory);
        EXPECT_EQ(r->mFlags.mFlags, rule.mFlags.mFlags);
        EXPECT_EQ(r->mConditions.mItems.size(), 1u);
        EXPECT_EQ(r->mActions.mItems.size(), 1u);
        EXPECT_EQ(r->mElse.mItems.size(), 1u);
        EXPECT_TRUE(r->Evaluate());
    }
}

TEST_F(RulesTest, CollectionsAddRemoveRenameAndRunEveryRuleEvenWhenInactive)
{
    Rules rules;
    EXPECT_TRUE(rules.mFlags.Test(Rules::eFlag_Inactive));
    rules.SetLogicProps(mhLogic);
    Rule* first = rules.AddRule(String("first"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(rules.AddRule(String("first")), first);
    MakeCountingRule(*first, mhLogic, "rules_test_runtime_d");
    first->mName = "first";
    Rule* second = rules.AddRule(String("second"));
    second->mActions.mItems.emplace(String("Game Logic"), RuleIntItem(kCount, 10, LogicGroup::eAction_Add));

    rules.Execute();
    EXPECT_EQ(Count(), 15);

    EXPECT_FALSE(rules.RenameRule(String("first"), String("second")));
    EXPECT_EQ(rules.FindRule(String("first")), first);
    EXPECT_EQ(rules.FindRule(String("second")), second);
    EXPECT_FALSE(rules.RenameRule(String("missing"), String("third")));
    EXPECT_TRUE(rules.RenameRule(String("first"), String("third")));
    EXPECT_EQ(rules.FindRule(String("third")), first);
    EXPECT_EQ(first->mName, String("third"));
    EXPECT_EQ(rules.FindRule(String("first")), nullptr);

    rules.ToggleRuleRunOnce(String("third"));
    EXPECT_TRUE(first->mFlags.Test(Rule::eFlag_RunOnce));
    rules.RemoveRule(String("missing"));
    rules.RemoveRule(String("second"));
    EXPECT_EQ(rules.mRuleMap.size(), 1u);
    rules.SetActive(true);
    EXPECT_FALSE(rules.mFlags.Test(Rules::eFlag_Inactive));
    rules.SetActive(false);
    EXPECT_TRUE(rules.mFlags.Test(Rules::eFlag_Inactive));
}

TEST_F(RulesTest, TheDescriptionStoresTheAgentCategoryLast)
{
    MetaClassDescription* d = GetMetaClassDescription<Rule>();
    std::vector<std::string> names;
    for (MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
        names.push_back(m->mpName);
    const std::vector<std::string> expected = {"mName", "mRuntimePropName", "mFlags", "mConditions", "mActions",
                                               "mElse", "mAgentCategory"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(d->mFlags & 0x804u, 0x804u);

    // The written bytes end with the category, after the groups.
    Rule rule;
    rule.mAgentCategory = "zzcategory";
    const Bytes written = DefaultSection(WriteObject(rule));
    const std::string text(written.begin(), written.end());
    const size_t category = text.rfind("zzcategory");
    ASSERT_NE(category, std::string::npos);
    EXPECT_EQ(category + 10, text.size());
}

TEST_F(RulesTest, StoredRulesReadBackWithTheirRuntimeSet)
{
    Rule rule;
    MakeCountingRule(rule, mhLogic, "rules_test_runtime_e");
    rule.mAgentCategory = "guards";
    rule.mFlags.Set(Rule::eFlag_RunOnce);
    FreshRuntime("rules_test_runtime_e");
    int32_t result = 0;
    const Bytes written = WriteObject(rule, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);

    Rule back;
    uint32_t flags = 0;
    ASSERT_EQ(ReadWithFlags(written, &back, GetMetaClassDescription<Rule>(), &flags), eMetaOp_Succeed);
    EXPECT_EQ(flags & eMetaStreamFlag_Converted, 0u);
    EXPECT_EQ(back.mName, rule.mName);
    EXPECT_EQ(back.mAgentCategory, String("guards"));
    EXPECT_EQ(back.mFlags.mFlags, rule.mFlags.mFlags);
    ASSERT_EQ(back.mActions.mItems.size(), 1u);
    const LogicGroup::LogicItem& item = back.mActions.mItems.begin()->second;
    EXPECT_EQ(*const_cast<LogicGroup::LogicItem&>(item).GetKeyValue<int32_t>(kCount), 1);
    PropertySet* runtime = back.mhRuleRuntimeProps.GetObject();
    ASSERT_NE(runtime, nullptr);
    ASSERT_NE(runtime->GetKeyValue<bool>(kInactive), nullptr);
    EXPECT_FALSE(*runtime->GetKeyValue<bool>(kInactive));

    back.SetGameLogicProps(mhLogic);
    back.Execute();
    EXPECT_EQ(Count(), 5);
    EXPECT_FALSE(back.Evaluate());

    // Without a runtime set the rule is always active.
    rule.mFlags.Set(Rule::eFlag_NoRuntimeProps);
    Rule free;
    ASSERT_EQ(ReadObject(WriteObject(rule), free), eMetaOp_Succeed);
    EXPECT_EQ(free.mhRuleRuntimeProps.GetHandleObjectInfo(), nullptr);
    EXPECT_TRUE(free.IsActive());
}

TEST_F(RulesTest, GroupsWithItemsLoseTheirChildGroupsOnLoad)
{
    Rule rule;
    rule.mFlags.Set(Rule::eFlag_NoRuntimeProps);
    rule.mConditions.mItems.emplace(String("Game Logic"), RuleIntItem(kDoor, 1));
    rule.mConditions.mLogicGroups.Push(LogicGroup());
    Rule back;
    uint32_t flags = 0;
    ASSERT_EQ(ReadWithFlags(WriteObject(rule), &back, GetMetaClassDescription<Rule>(), &flags), eMetaOp_Succeed);
    EXPECT_EQ(flags & eMetaStreamFlag_Converted, uint32_t{eMetaStreamFlag_Converted});
    EXPECT_EQ(back.mConditions.mLogicGroups.GetSize(), 0);
    EXPECT_EQ(back.mConditions.mItems.size(), 1u);
}

// A rule's groups are levels of the stream's object nesting: as deep as it allows they round-trip,
// deeper they fail cleanly, written or read.
TEST_F(RulesTest, StoredGroupsNestedPastTheStreamsLimitFailCleanly)
{
    const int32_t fits = MetaStream::kMaxNesting - 1; // the rule itself is one level
    for (int32_t levels : {fits, fits + 1, LogicGroup::kMaxDepth + 10})
    {
        SCOPED_TRACE(levels);
        Rule rule;
        rule.mFlags.Set(Rule::eFlag_NoRuntimeProps);
        LogicGroup chain;
        for (int32_t i = 1; i < levels; ++i)
        {
            LogicGroup parent;
            parent.mLogicGroups.Push(chain);
            chain = parent;
        }
        rule.mConditions = chain;
        int32_t written = 0;
        const Bytes bytes = WriteObject(rule, &written);
        Rule back;
        const int32_t read = ReadObject(bytes, back);
        EXPECT_EQ(written == eMetaOp_Succeed, levels <= fits);
        EXPECT_EQ(read == eMetaOp_Succeed, levels <= fits);
        if (read == eMetaOp_Succeed)
        {
            EXPECT_EQ(back.mConditions.GetDepth(), levels);
        }
    }
}

TEST_F(RulesTest, StoredCollectionsHoldEveryRuleByName)
{
    Rules rules;
    rules.SetLogicProps(mhLogic);
    for (const char* name : {"beta", "alpha", "gamma"})
    {
        Rule* rule = rules.AddRule(String(name));
        rule->mAgentCategory = String(name) + "-category";
        rule->mFlags.Set(Rule::eFlag_NoRuntimeProps);
    }
    rules.SetActive(true);
    int32_t result = 0;
    const Bytes written = WriteObject(rules, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    Rules back;
    back.SetActive(true);
    ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
    EXPECT_TRUE(back.mFlags.Test(Rules::eFlag_Inactive));
    ASSERT_EQ(back.mRuleMap.size(), 3u);
    for (auto& [name, rule] : back.mRuleMap)
    {
        EXPECT_EQ(rule->mName, name);
        EXPECT_EQ(rule->mAgentCategory, name + "-category");
    }
    // Names come in ascending order in the stored form.
    const std::string text(written.begin(), written.end());
    EXPECT_LT(text.find("alpha-category"), text.find("beta-category"));
    EXPECT_LT(text.find("beta-category"), text.find("gamma-category"));
}
} // namespace
