#pragma once

// Rules: a condition over game logic values with the actions to write when it holds and when it
// does not. A rule's active state lives in its runtime property set (the in-memory set named by
// mRuntimePropName), as the bool key "Inactive"; a run-once rule sets it after its actions ran.
// Rules is a named, owned collection of rules, stored as a resource.
//
// Main thread only.

#include <cstdint>

#include "containers/Map.h"
#include "core/object/Flags.h"
#include "core/text/String.h"
#include "resources/Handle.h"
#include "scene/logic/LogicGroup.h"

class MetaStream;

class Rule
{
public:
    enum : uint32_t
    {
        eFlag_Default = 0x3,
        eFlag_RunOnce = 0x20,
        eFlag_NoRuntimeProps = 0x40,
    };

    Rule();
    Rule(const Rule& other);
    Rule& operator=(const Rule& other);
    ~Rule() = default;

    void SetGameLogicProps(const Handle<PropertySet>& hProps);
    bool IsActive();
    void SetInactive();
    bool Evaluate();
    bool PerformActions();
    bool PerformElseActions();
    bool Execute();
    bool IsEmpty() const;
    void Clear();
    void ToggleRunOnce();

    // The stored form's first pass: parent links are not stored, groups that hold both items and
    // child groups lose the children (the stream is marked changed), a read rule gets its runtime
    // set. False when the members do not serialise.
    int32_t Serialize(MetaStream& stream);

    Handle<PropertySet> mhGameLogicProps;
    String mName;
    String mRuntimePropName;
    String mAgentCategory;
    Flags mFlags;
    int32_t mScriptLockCount = 0;
    Handle<PropertySet> mhRuleRuntimeProps;
    LogicGroup mConditions;
    LogicGroup mActions{LogicGroup::eOp_All, LogicGroup::eType_Action};
    LogicGroup mElse{LogicGroup::eOp_All, LogicGroup::eType_Action};

private:
    bool PerformGroup(LogicGroup& group, bool runOnce);
};

class Rules
{
public:
    enum : uint32_t
    {
        eFlag_Inactive = 0x1,
    };

    Rules();
    ~Rules();
    Rules(const Rules&) = delete;
    Rules& operator=(const Rules&) = delete;

    void SetLogicProps(const Handle<PropertySet>& hProps);
    void SetActive(bool active);
    void Execute();
    // The new rule, or the existing one of that name (with a console report).
    Rule* AddRule(const String& name);
    void RemoveRule(const String& name);
    // Refused (false) when the old name is missing or the new one is taken.
    bool RenameRule(const String& oldName, const String& newName);
    void ToggleRuleRunOnce(const String& name);
    Rule* FindRule(const String& name);
    void DestroyAll();

    // The stored form: the described members, then one block of the name set and one rule per name.
    int32_t Serialize(MetaStream& stream);

    Flags mFlags;
    Handle<PropertySet> mhLogicProps;
    Map<String, Rule*> mRuleMap;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Rule>)
{
    return "Rule";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<Rules>)
{
    return "Rules";
}
template <>
MetaClassDescription* GetMetaClassDescription<Rule>();
template <>
MetaClassDescription* GetMetaClassDescription<Rules>();

// Registers the logic and rule descriptions and their containers.
void RegisterLogicTypes();
