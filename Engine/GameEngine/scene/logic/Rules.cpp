#include "scene/logic/Rules.h"

#include "containers/Set.h"
#include "core/diag/Diagnostics.h"
#include "meta/ContainerInstantiations.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "scene/RuntimePropertySets.h"
#include "scene/logic/GameLogic.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
const Symbol kInactiveKey("Inactive");

// The loaded object of a handle, without loading it.
PropertySet* LoadedSet(const Handle<PropertySet>& hSet)
{
    HandleObjectInfo* record = hSet.GetHandleObjectInfo();
    return record != nullptr ? static_cast<PropertySet*>(record->GetObject()) : nullptr;
}
} // namespace

// --- Rule -----------------------------------------------------------------------------------------

Rule::Rule()
{
    mFlags.Set(eFlag_Default);
    SetGameLogicProps(GetGameLogicProps());
}

Rule::Rule(const Rule& other)
    : mhGameLogicProps(other.mhGameLogicProps), mName(other.mName), mRuntimePropName(other.mRuntimePropName),
      mAgentCategory(other.mAgentCategory), mFlags(other.mFlags), mScriptLockCount(other.mScriptLockCount),
      mhRuleRuntimeProps(other.mhRuleRuntimeProps), mConditions(other.mConditions), mActions(other.mActions),
      mElse(other.mElse)
{
}

Rule& Rule::operator=(const Rule& other)
{
    if (this == &other)
        return *this;
    mhGameLogicProps = other.mhGameLogicProps;
    mName = other.mName;
    mRuntimePropName = other.mRuntimePropName;
    mAgentCategory = other.mAgentCategory;
    mFlags = other.mFlags;
    mScriptLockCount = other.mScriptLockCount;
    mhRuleRuntimeProps = other.mhRuleRuntimeProps;
    mConditions = other.mConditions;
    mActions = other.mActions;
    mElse = other.mElse;
    return *this;
}

void Rule::SetGameLogicProps(const Handle<PropertySet>& hProps)
{
    mhGameLogicProps = hProps;
    mConditions.SetGameLogicProps(hProps);
    mActions.SetGameLogicProps(hProps);
}

bool Rule::IsActive()
{
    PropertySet* runtime = LoadedSet(mhRuleRuntimeProps);
    if (runtime == nullptr)
        return true;
    const bool* inactive = runtime->GetKeyValue<bool>(kInactiveKey);
    return inactive == nullptr || !*inactive;
}

void Rule::SetInactive()
{
    if (PropertySet* runtime = LoadedSet(mhRuleRuntimeProps))
        runtime->SetKeyValue<bool>(kInactiveKey, true);
}

bool Rule::Evaluate()
{
    return IsActive() && mConditions.Evaluate(mhGameLogicProps);
}

bool Rule::PerformGroup(LogicGroup& group, bool runOnce)
{
    if (!IsActive())
        return true;
    const bool result = group.PerformActions(mhGameLogicProps);
    if (!result)
        return false;
    EngineLog(LogLevel::Report, nullptr, "Rule %s performed its actions\n", mName.c_str());
    if (runOnce && mFlags.Test(eFlag_RunOnce))
    {
        SetInactive();
        EngineLog(LogLevel::Report, nullptr, "Rule %s runs once: now inactive\n", mName.c_str());
    }
    return true;
}

bool Rule::PerformActions()
{
    return PerformGroup(mActions, true);
}

bool Rule::PerformElseActions()
{
    return PerformGroup(mElse, true);
}

bool Rule::Execute()
{
    if (Evaluate())
        return PerformActions();
    return PerformElseActions();
}

bool Rule::IsEmpty() const
{
    return mActions.IsEmpty() && mConditions.IsEmpty();
}

void Rule::Clear()
{
    mConditions.Clear();
    mActions.Clear();
}

void Rule::ToggleRunOnce()
{
    if (mFlags.Test(eFlag_RunOnce))
        mFlags.Clear(eFlag_RunOnce);
    else
        mFlags.Set(eFlag_RunOnce);
}

int32_t Rule::Serialize(MetaStream& stream)
{
    mConditions.ClearGameLogicProps();
    mActions.ClearGameLogicProps();
    const int32_t members = MetaOperation_SerializeDefault(this, GetMetaClassDescription<Rule>(), nullptr, &stream);
    if (members != eMetaOp_Succeed)
        return members;
    for (LogicGroup* group : {&mConditions, &mActions})
    {
        bool dropped = false;
        group->DropChildrenOfItemGroups(dropped);
        if (dropped)
        {
            stream.SetStreamFlag(eMetaStreamFlag_Converted);
            EngineLog(LogLevel::Ordinary, nullptr, "Rule %s: groups holding items lost their child groups\n",
                      mName.c_str());
        }
    }
    if (stream.IsRead() && !mFlags.Test(eFlag_NoRuntimeProps))
    {
        mhRuleRuntimeProps = GetOrCreateCachePropertySet(Symbol(mRuntimePropName.c_str()));
        PropertySet* runtime = mhRuleRuntimeProps.GetObject();
        if (runtime != nullptr && !runtime->ExistKey(kInactiveKey, true))
        {
            const bool inactive = false;
            runtime->SetKeyValue<bool>(kInactiveKey, inactive);
        }
    }
    SetGameLogicProps(GetGameLogicProps());
    return eMetaOp_Succeed;
}

// --- Rules ----------------------------------------------------------------------------------------

Rules::Rules()
{
    SetLogicProps(GetGameLogicProps());
    mFlags.Set(eFlag_Inactive);
}

Rules::~Rules()
{
    DestroyAll();
}

void Rules::DestroyAll()
{
    for (auto& [name, rule] : mRuleMap)
        delete rule;
    mRuleMap.clear();
}

void Rules::SetLogicProps(const Handle<PropertySet>& hProps)
{
    mhLogicProps = hProps;
    for (auto& [name, rule] : mRuleMap)
        rule->SetGameLogicProps(hProps);
}

void Rules::SetActive(bool active)
{
    if (active)
        mFlags.Clear(eFlag_Inactive);
    else
        mFlags.Set(eFlag_Inactive);
}

void Rules::Execute()
{
    for (auto& [name, rule] : mRuleMap)
    {
        if (rule->Evaluate())
            rule->PerformActions();
        else
            rule->PerformElseActions();
    }
}

Rule* Rules::FindRule(const String& name)
{
    auto it = mRuleMap.find(name);
    return it == mRuleMap.end() ? nullptr : it->second;
}

Rule* Rules::AddRule(const String& name)
{
    if (Rule* existing = FindRule(name))
    {
        EngineLog(LogLevel::Ordinary, nullptr, "Rules: a rule named %s exists already\n", name.c_str());
        return existing;
    }
    Rule* rule = new (std::nothrow) Rule();
    if (rule == nullptr)
        return nullptr;
    rule->mName = name;
    rule->SetGameLogicProps(mhLogicProps);
    mRuleMap[name] = rule;
    return rule;
}

void Rules::RemoveRule(const String& name)
{
    auto it = mRuleMap.find(name);
    if (it == mRuleMap.end())
    {
        EngineLog(LogLevel::Ordinary, nullptr, "Rules: there is no rule named %s to remove\n", name.c_str());
        return;
    }
    delete it->second;
    mRuleMap.erase(it);
}

bool Rules::RenameRule(const String& oldName, const String& newName)
{
    auto it = mRuleMap.find(oldName);
    if (it == mRuleMap.end())
        return false;
    if (oldName == newName)
        return true;
    if (mRuleMap.find(newName) != mRuleMap.end())
    {
        EngineLog(LogLevel::Ordinary, nullptr, "Rules: cannot rename %s to %s, which is taken\n", oldName.c_str(),
                  newName.c_str());
        return false;
    }
    Rule* rule = it->second;
    mRuleMap.erase(it);
    rule->mName = newName;
    mRuleMap[newName] = rule;
    return true;
}

void Rules::ToggleRuleRunOnce(const String& name)
{
    if (Rule* rule = FindRule(name))
        rule->ToggleRunOnce();
}

int32_t Rules::Serialize(MetaStream& stream)
{
    const int32_t members = MetaOperation_SerializeDefault(this, GetMetaClassDescription<Rules>(), nullptr, &stream);
    if (members != eMetaOp_Succeed)
        return members;
    if (stream.IsRead())
        DestroyAll();
    stream.BeginBlock();
    Set<String> names;
    if (!stream.IsRead())
    {
        for (auto& [name, rule] : mRuleMap)
            names.insert(name);
    }
    int32_t result = PerformMetaOperation(&names, GetMetaClassDescription<Set<String>>(), nullptr, eMetaOpId_Serialize,
                                          &MetaOperation_SerializeDefault, &stream);
    for (const String& name : names)
    {
        if (result != eMetaOp_Succeed)
            break;
        Rule* rule = nullptr;
        if (stream.IsRead())
        {
            rule = new (std::nothrow) Rule();
            if (rule == nullptr)
            {
                result = eMetaOp_OutOfMemory;
                break;
            }
            mRuleMap[name] = rule;
        }
        else
        {
            rule = mRuleMap[name];
        }
        result = rule->Serialize(stream);
    }
    stream.EndBlock();
    mFlags.Set(eFlag_Inactive);
    return result;
}
