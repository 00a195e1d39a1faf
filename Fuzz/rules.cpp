// libFuzzer target of stored rules: the first byte picks a single rule or a rule collection, the
// rest is read as its binary meta stream. What reads is run against a logic set (conditions, actions
// and else actions on whatever keys and types the data holds), then must write and read back with
// the same names, categories and group shapes.
// With RULES_FUZZ_SEEDS=<folder> set, seeds are first written there by the engine's writer: rules
// with items of every comparison and action code in all three groups, items naming agents and
// dialog nodes, groups holding both items and child groups, groups nested as deep as a rule may
// be stored, and a collection of several rules.

#include "scene/logic/Rules.h"
#include "FuzzSupport.h"
#include "scene/RuntimePropertySets.h"
#include "scene/SceneStartUp.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
enum : uint8_t
{
    eKind_Rule,
    eKind_Rules,
    eKind_Count,
};

template <class T>
std::vector<uint8_t> WriteStored(T& object, bool mustWrite)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("fuzz_write.rules"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    const bool written = stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()) &&
                         MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>()) == eMetaOp_Succeed;
    if (!written && mustWrite)
        std::abort();
    stream.Close();
    return written ? StreamBytes(target) : std::vector<uint8_t>();
}

template <class T>
bool ReadStored(const uint8_t* data, size_t size, T& object)
{
    if (size == 0)
        return false;
    std::vector<uint8_t> bytes(data, data + size);
    Ptr<DataStream> source = CreateBufferStream(
        ResourceAddress(Symbol("fuzz_read.rules"), ResourceAddress::eScheme_Memory), bytes.data(), bytes.size());
    MetaStream stream;
    return stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()) &&
           MetaSerializeObject(&stream, &object, GetMetaClassDescription<T>()) == eMetaOp_Succeed;
}

Handle<PropertySet> FuzzLogicSet()
{
    Handle<PropertySet> h = GetOrCreateCachePropertySet(Symbol("fuzz_rules_logic.prop"));
    PropertySet* set = h.GetObject();
    if (!set)
        std::abort();
    set->ClearKeys(true);
    set->SetKeyValue<int32_t>(Symbol("x"), 3);
    set->SetKeyValue<float>(Symbol("f"), 1.5f);
    set->SetKeyValue<String>(Symbol("s"), String("text"));
    set->SetKeyValue<bool>(Symbol("b"), true);
    return h;
}

void Exercise(Rule& rule, const Handle<PropertySet>& hLogic)
{
    rule.SetGameLogicProps(hLogic);
    rule.Evaluate();
    rule.Execute();
    rule.PerformElseActions();
    rule.IsEmpty();
    rule.mConditions.HasGameLogicKeys(*hLogic.GetObject());
}

// The shape of a group: depth and item names.
std::string Shape(const LogicGroup& group)
{
    std::string text = "(" + std::to_string(group.mOperator) + ":";
    for (const auto& [name, item] : group.mItems)
        text += std::string(name.c_str()) + "=" + std::to_string(item.GetKeyMap().size()) + ",";
    for (int32_t i = 0; i < group.mLogicGroups.GetSize(); ++i)
        text += Shape(group.mLogicGroups[i]);
    return text + ")";
}

std::string Shape(const Rule& rule)
{
    return std::string(rule.mName.c_str()) + "|" + rule.mAgentCategory.c_str() + "|" + Shape(rule.mConditions) +
           Shape(rule.mActions) + Shape(rule.mElse);
}

void CheckRule(const uint8_t* data, size_t size, const Handle<PropertySet>& hLogic)
{
    Rule rule;
    if (!ReadStored(data, size, rule))
        return;
    const std::string shape = Shape(rule);
    const std::vector<uint8_t> bytes = WriteStored(rule, true);
    Rule back;
    if (!ReadStored(bytes.data(), bytes.size(), back) || Shape(back) != shape)
        std::abort();
    Exercise(back, hLogic);
}

void CheckRules(const uint8_t* data, size_t size, const Handle<PropertySet>& hLogic)
{
    Rules rules;
    if (!ReadStored(data, size, rules))
        return;
    std::vector<std::string> shapes;
    for (auto& [name, rule] : rules.mRuleMap)
        shapes.push_back(Shape(*rule));
    const std::vector<uint8_t> bytes = WriteStored(rules, true);
    Rules back;
    if (!ReadStored(bytes.data(), bytes.size(), back) || back.mRuleMap.size() != shapes.size())
        std::abort();
    size_t i = 0;
    for (auto& [name, rule] : back.mRuleMap)
    {
        if (Shape(*rule) != shapes[i++])
            std::abort();
    }
    back.SetLogicProps(hLogic);
    back.Execute();
}

LogicGroup::LogicItem SeedItem(const char* name, const char* key, int32_t value, int comparison, bool negate,
                               int action)
{
    LogicGroup::LogicItem item{String(name)};
    const Symbol symbol(key);
    item.SetKeyValue<int32_t>(symbol, value);
    item.mKeyComparisonList[symbol] = comparison;
    item.mKeyNegateList[symbol] = negate;
    item.mKeyActionList[symbol] = action;
    return item;
}

void WithKind(std::vector<uint8_t>& bytes, uint8_t kind)
{
    bytes.insert(bytes.begin(), kind);
}

void WriteSeeds(const char* folder)
{
    int seed = 0;
    Rule full;
    full.mName = "seed rule";
    full.mRuntimePropName = "fuzz_seed_rule_runtime";
    full.mAgentCategory = "category";
    for (int code = 0; code < 6; ++code)
    {
        const std::string name = "item" + std::to_string(code);
        full.mConditions.mItems.emplace(String(name.c_str()), SeedItem(name.c_str(), "x", code, code, code % 2, 0));
        full.mActions.mItems.emplace(String(name.c_str()), SeedItem("Game Logic", "x", code, 0, false, code % 4));
    }
    full.mElse.mItems.emplace(String("{01234567-89AB-CDEF-0123-456789ABCDEF}"),
                              SeedItem("{01234567-89AB-CDEF-0123-456789ABCDEF}", "Execution Count", 0, 0, false, 1));
    full.mElse.mItems.emplace(String("Hero"), SeedItem("Hero", "s", 1, 2, true, 2));
    std::vector<uint8_t> bytes = WriteStored(full, true);
    WithKind(bytes, eKind_Rule);
    WriteSeedBytes(folder, seed++, ".bin", bytes);

    Rule mixed;
    mixed.mFlags.Set(Rule::eFlag_RunOnce | Rule::eFlag_NoRuntimeProps);
    mixed.mConditions.mItems.emplace(String("Game Logic"), SeedItem("Game Logic", "x", 3, 0, false, 0));
    mixed.mConditions.mLogicGroups.Push(LogicGroup(LogicGroup::eOp_Any, LogicGroup::eType_Condition));
    bytes = WriteStored(mixed, true);
    WithKind(bytes, eKind_Rule);
    WriteSeedBytes(folder, seed++, ".bin", bytes);

    // As deep as the stream lets a rule's groups nest; a fuzzed count or copy goes past it.
    Rule deep;
    LogicGroup chain;
    for (int32_t i = 1; i < MetaStream::kMaxNesting - 1; ++i)
    {
        LogicGroup parent(LogicGroup::eOp_All, LogicGroup::eType_Condition);
        parent.mLogicGroups.Push(chain);
        chain = parent;
    }
    deep.mConditions = chain;
    bytes = WriteStored(deep, true);
    WithKind(bytes, eKind_Rule);
    WriteSeedBytes(folder, seed++, ".bin", bytes);

    Rules rules;
    for (const char* name : {"gamma", "alpha", "beta"})
    {
        Rule* rule = rules.AddRule(String(name));
        *rule = full;
        rule->mName = name;
    }
    bytes = WriteStored(rules, true);
    WithKind(bytes, eKind_Rules);
    WriteSeedBytes(folder, seed++, ".bin", bytes);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToScene);
    if (const char* folder = std::getenv("RULES_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const Handle<PropertySet> hLogic = FuzzLogicSet();
    const uint8_t kind = data[0] % eKind_Count;
    if (kind == eKind_Rule)
        CheckRule(data + 1, size - 1, hLogic);
    else
        CheckRules(data + 1, size - 1, hLogic);
    return 0;
}
