// Descriptions of the logic and rule types, stored member by member:
//
//   type                    members (stored order)                                     operations
//   LogicGroup::LogicItem   Baseclass_PropertySet (0x10), mName, mKeyNegateList,        none
//                           mKeyComparisonList, mKeyActionList
//   LogicGroup              mOperator, mItems, mLogicGroups, mGroupOperator, mType,    none
//                           mName
//   Rule (flags 0x804)      mName, mRuntimePropName, mFlags, mConditions, mActions,    serialise, second
//                           mElse, mAgentCategory                                      pass, script lock
//   Rules ("rules")         mFlags, mhLogicProps, mRuleMap (0x1: stored by Rules)      serialise, name
//   ResourceGroups (0x20)   mGroups                                                    operation 4
//
// Every group is one level of the meta stream's object nesting, which ends a stored form nested
// deeper than the stream allows: such a rule neither writes nor reads.

#include <cstddef>

#include "scene/logic/ResourceGroups.h"
#include "scene/logic/Rules.h"

#include "meta/ContainerInstantiations.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/HandleTypeSupport.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

constexpr const char* MetaTypeNameOf(MetaTypeTag<Rule*>)
{
    return "Rule*";
}

#define CONTAINER_LIST "scene/logic/LogicContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterLogicContainers
#include "streams/ContainerListDefinitions.inl"

namespace
{

int32_t RuleSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    return static_cast<Rule*>(pObj)->Serialize(*static_cast<MetaStream*>(pUserData));
}

int32_t RuleSerializeComplete(void* pObj, MetaClassDescription* pDescription, MetaMemberDescription* pContext,
                              void* pUserData)
{
    return MetaOperation_SerializeCompleteDefault(pObj, pDescription, pContext, pUserData);
}

int32_t RuleScriptLock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    ++static_cast<Rule*>(pObj)->mScriptLockCount;
    return eMetaOp_Succeed;
}

int32_t RuleScriptUnlock(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    --static_cast<Rule*>(pObj)->mScriptLockCount;
    return eMetaOp_Succeed;
}

int32_t RulesSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    return static_cast<Rules*>(pObj)->Serialize(*static_cast<MetaStream*>(pUserData));
}

int32_t RulesNothingToDo(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeLogicItem(MetaClassDescription* d)
{
    using Item = LogicGroup::LogicItem;
    static MetaMemberDescription sMembers[5];
    BeginDescription<Item>(d, "LogicGroup::LogicItem");
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_PropertySet", 0, &GetMetaClassDescription<PropertySet>, MetaMemberDescription::eFlag_BaseClass},
            {"mName", offsetof(Item, mName), &GetMetaClassDescription<String>},
            {"mKeyNegateList", offsetof(Item, mKeyNegateList), &GetMetaClassDescription<Map<Symbol, bool>>},
            {"mKeyComparisonList", offsetof(Item, mKeyComparisonList), &GetMetaClassDescription<Map<Symbol, int>>},
            {"mKeyActionList", offsetof(Item, mKeyActionList), &GetMetaClassDescription<Map<Symbol, int>>},
        });
}

void DescribeLogicGroup(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[6];
    BeginDescription<LogicGroup>(d, "LogicGroup");
    AddMemberRows(
        d, sMembers,
        {
            {"mOperator", offsetof(LogicGroup, mOperator), &GetMetaClassDescription<int32_t>},
            {"mItems", offsetof(LogicGroup, mItems), &GetMetaClassDescription<Map<String, LogicGroup::LogicItem>>},
            {"mLogicGroups", offsetof(LogicGroup, mLogicGroups), &GetMetaClassDescription<DCArray<LogicGroup>>},
            {"mGroupOperator", offsetof(LogicGroup, mGroupOperator), &GetMetaClassDescription<int32_t>},
            {"mType", offsetof(LogicGroup, mType), &GetMetaClassDescription<int32_t>},
            {"mName", offsetof(LogicGroup, mName), &GetMetaClassDescription<String>},
        });
}

void DescribeRule(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[7];
    static MetaOperationDescription sOperations[4];
    BeginDescription<Rule>(d, "Rule", 0x804);
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(Rule, mName), &GetMetaClassDescription<String>},
                      {"mRuntimePropName", offsetof(Rule, mRuntimePropName), &GetMetaClassDescription<String>},
                      {"mFlags", offsetof(Rule, mFlags), &GetMetaClassDescription<Flags>},
                      {"mConditions", offsetof(Rule, mConditions), &GetMetaClassDescription<LogicGroup>},
                      {"mActions", offsetof(Rule, mActions), &GetMetaClassDescription<LogicGroup>},
                      {"mElse", offsetof(Rule, mElse), &GetMetaClassDescription<LogicGroup>},
                      {"mAgentCategory", offsetof(Rule, mAgentCategory), &GetMetaClassDescription<String>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &RuleSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &RuleSerializeComplete, nullptr},
                         {eMetaOpId_ScriptLock, &RuleScriptLock, nullptr},
                         {eMetaOpId_ScriptUnlock, &RuleScriptUnlock, nullptr},
                     });
}

void DescribeRules(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sOperations[2];
    BeginDescription<Rules>(d, "Rules");
    d->mpExt = "rules";
    AddMemberRows(d, sMembers,
                  {
                      {"mFlags", offsetof(Rules, mFlags), &GetMetaClassDescription<Flags>},
                      {"mhLogicProps", offsetof(Rules, mhLogicProps), &GetMetaClassDescription<Handle<PropertySet>>},
                      {"mRuleMap", offsetof(Rules, mRuleMap), &GetMetaClassDescription<Map<String, Rule*>>,
                       MetaMemberDescription::eFlag_NotSerialised},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &RulesSerialize, nullptr},
                         {eMetaOpId_SetObjectName, &RulesNothingToDo, nullptr},
                     });
}
#pragma GCC diagnostic pop
// The resource groups' type flag 0x20 (the tables give it; nothing reads it).
constexpr uint32_t kResourceGroupsTypeFlags = 0x20;

// The rules answer operation 4 of the resource groups: nothing to do.
int32_t ResourceGroupsNoName4(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeResourceGroups(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    BeginDescription<ResourceGroups>(d, "ResourceGroups", kResourceGroupsTypeFlags);
    AddMemberRows(d, sMembers,
                  {{"mGroups", offsetof(ResourceGroups, mGroups), &GetMetaClassDescription<Map<String, float>>}});
    AddOperationRows(d, sOperations, {{eMetaOpId_NoName4, &ResourceGroupsNoName4, nullptr}});
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(ResourceGroups, &DescribeResourceGroups)
META_DESCRIPTION_GETTER(LogicGroup::LogicItem, &DescribeLogicItem)
META_DESCRIPTION_GETTER(LogicGroup, &DescribeLogicGroup)
META_DESCRIPTION_GETTER(Rule, &DescribeRule)
META_DESCRIPTION_GETTER(Rules, &DescribeRules)

void RegisterLogicTypes()
{
    RegisterLogicContainers();
    GetMetaClassDescription<LogicGroup>();
    GetMetaClassDescription<Rule>();
    GetMetaClassDescription<Rules>();
    GetMetaClassDescription<Handle<Rule>>();
    GetMetaClassDescription<Handle<Rules>>();
}
