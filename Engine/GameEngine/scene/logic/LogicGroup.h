#pragma once

// Logic groups: trees of conditions or actions over property sets. A leaf (LogicItem) is a property
// set whose keys name the values to test or to write, with per-key negation, comparison and action
// codes; a group combines its items, or else its child groups, with "all" or "any".
//
// What an item addresses, by its name: "Game Logic" or empty, the set the caller gives; a dialog
// node id in GUID form, that node's execution count; any other name, the property set of the agent
// of that name (the given set when there is none, with one warning per name).
//
// Groups nest at most kMaxDepth deep: deeper groups are never evaluated, performed or dropped, and a
// stored form that nests deeper does not read. Main thread only.

#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/memory/PooledAllocation.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class LogicGroup
{
public:
    enum : int32_t
    {
        eOp_All = 1,
        eOp_Any = 2,
    };
    enum : int32_t
    {
        eType_Condition = 1,
        eType_Action = 2,
    };
    enum : int32_t
    {
        eAction_Set = 0,
        eAction_Add = 1,
        eAction_Subtract = 2,
    };
    static constexpr int32_t kMaxDepth = 64;
    // Flag that a new item's property set carries.
    static constexpr uint32_t kItemPropertyFlag = 0x20;

    // Items are made from the property sets' pool, as the sets they are.
    class LogicItem : public PropertySet
    {
    public:
        POOLED_ALLOCATION("PropertySet")

        LogicItem();
        explicit LogicItem(const String& name);
        LogicItem(const LogicItem& other);
        LogicItem& operator=(const LogicItem& other);

        // Imports the keys of `keys`, each with negate false, comparison 0 and action 0.
        void ImportKeys(PropertySet& keys);
        bool Evaluate(const Handle<PropertySet>& hProps, int32_t op);
        bool PerformActions(const Handle<PropertySet>& hProps);

        // The dialog node id this item names, when its name has GUID form.
        static bool IsGuidName(const String& name);

        String mName;
        Map<Symbol, bool> mKeyNegateList;
        Map<Symbol, int> mKeyComparisonList;
        Map<Symbol, int> mKeyActionList;
    };

    LogicGroup();
    LogicGroup(int32_t op, int32_t type);

    void Clear();
    bool IsEmpty() const;
    bool Evaluate(const Handle<PropertySet>& hProps);
    bool PerformActions(const Handle<PropertySet>& hProps);
    void SetGameLogicProps(const Handle<PropertySet>& hProps);
    void ClearGameLogicProps();
    void DropChildrenOfItemGroups(bool& dropped);
    LogicItem* FindItem(const String& name, bool create);
    void AddItemKeys(PropertySet& keys, const String& name);
    bool HasGameLogicKeys(PropertySet& props);
    // Levels of nesting below and including this group (1 for a group without children).
    int32_t GetDepth() const;

    int32_t mOperator = eOp_All;
    Map<String, LogicItem> mItems;
    DCArray<LogicGroup> mLogicGroups;
    int32_t mGroupOperator = eOp_All;
    int32_t mType = eType_Condition;
    String mName;

private:
    bool GroupValue(const Handle<PropertySet>& hProps, int32_t depth);
    bool IsEmptyAt(int32_t depth) const;
    bool PerformAt(const Handle<PropertySet>& hProps, int32_t depth);
    void SetGameLogicPropsAt(const Handle<PropertySet>& hProps, int32_t depth);
    void DropAt(bool& dropped, int32_t depth);
    bool HasGameLogicKeysAt(PropertySet& props, int32_t depth);
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LogicGroup>)
{
    return "LogicGroup";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<LogicGroup::LogicItem>)
{
    return "LogicGroup::LogicItem";
}
template <>
MetaClassDescription* GetMetaClassDescription<LogicGroup>();
template <>
MetaClassDescription* GetMetaClassDescription<LogicGroup::LogicItem>();

// How many times the dialog system has run a dialog node (its id as a Symbol), for logic items that
// name a node: the dialog manager fills the slot while it exists (main thread only); empty: 0.
using DialogNodeExecutionCountHook = int32_t (*)(const Symbol& nodeID);
void SetDialogNodeExecutionCountHook(DialogNodeExecutionCountHook hook);
