#include "scene/logic/LogicGroup.h"

#include "containers/Set.h"
#include "core/diag/Diagnostics.h"
#include "meta/ComparisonOperations.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "scene/agent/Agent.h"

namespace
{
const char* const kGameLogicItemName = "Game Logic";
const Symbol kExecutionCountKey("Execution Count");

DialogNodeExecutionCountHook gDialogNodeExecutionCountHook = nullptr;

// The execution count the dialog system keeps for a node; 0 while no dialog manager answers.
int32_t DialogNodeExecutionCount(const Symbol& nodeID)
{
    return gDialogNodeExecutionCountHook != nullptr ? gDialogNodeExecutionCountHook(nodeID) : 0;
}

// Names of missing agents already reported, so that each is warned about once.
Set<Symbol>& WarnedAgentNames()
{
    static Set<Symbol> sNames;
    return sNames;
}

bool IsGameLogicName(const String& name)
{
    return name.empty() || name == kGameLogicItemName;
}

// What an item reads and writes.
struct LogicTarget
{
    PropertySet* mpSet = nullptr;   // the set values are read from (null for a dialog node)
    PropertySet* mpWrite = nullptr; // the set values are written to
    bool mbDialogNode = false;
    int32_t mExecutionCount = 0;
};

LogicTarget ResolveTarget(const String& name, const Handle<PropertySet>& hProps)
{
    LogicTarget target;
    PropertySet* given = hProps.GetObject();
    target.mpSet = given;
    target.mpWrite = given;
    if (IsGameLogicName(name))
        return target;
    if (LogicGroup::LogicItem::IsGuidName(name))
    {
        target.mbDialogNode = true;
        target.mpSet = nullptr;
        target.mExecutionCount = DialogNodeExecutionCount(Symbol(name.c_str()));
        return target;
    }
    const Symbol agentName(name.c_str());
    if (Agent* agent = Agent::FindAgent(agentName))
    {
        target.mpSet = agent->mhAgentProps.GetObject();
        target.mpWrite = target.mpSet;
        return target;
    }
    if (WarnedAgentNames().insert(agentName).second)
        EngineLog(LogLevel::Ordinary, nullptr, "Logic item names agent %s, which does not exist: using the given set\n",
                  name.c_str());
    return target;
}

// The addressed value of one key and its type, or false when there is none.
bool FindActual(LogicTarget& target, Symbol key, void*& pValue, MetaClassDescription*& pType)
{
    if (target.mbDialogNode)
    {
        if (key != kExecutionCountKey)
            return false;
        pValue = &target.mExecutionCount;
        pType = GetMetaClassDescription<int32_t>();
        return true;
    }
    if (!target.mpSet)
        return false;
    PropertySet::KeyInfo* info = target.mpSet->FindKeyInfo(key, PropertySet::eFind_WithParents);
    if (!info || info->mValue.IsEmpty())
        return false;
    pValue = info->mValue.GetValuePtr();
    pType = info->mValue.GetType();
    return true;
}

bool ValuesEqual(void* pA, void* pB, MetaClassDescription* pType)
{
    MetaOperationEquivalence record{false, pB};
    PerformMetaOperation(pA, pType, nullptr, eMetaOpId_Equivalence, &MetaOperation_Equivalence_Default, &record);
    return record.mbEqual;
}

// The relation of a comparison code after negation; codes outside 0-4 stay as they are.
int32_t NegatedRelation(int32_t code)
{
    static const int32_t kNegated[] = {0, 4, 3, 2, 1};
    return code >= 1 && code <= 4 ? kNegated[code] : code;
}

bool TestKey(void* pActual, MetaClassDescription* pType, void* pExpected, int32_t code, bool negate)
{
    if (code == 0)
        return ValuesEqual(pActual, pExpected, pType) != negate;
    const int32_t relation = negate ? NegatedRelation(code) : code;
    if (relation < 1 || relation > 4)
        return false;
    MetaOperationComparison record;
    record.mpOther = pExpected;
    if (PerformMetaOperation(pActual, pType, nullptr, eMetaOpId_Comparison, &MetaOperation_Comparison_Default,
                             &record) != eMetaOp_Succeed)
        return false;
    return ComparisonHolds(record, relation);
}

template <class V>
V ListValue(const Map<Symbol, V>& list, Symbol key, V fallback)
{
    auto it = list.find(key);
    return it == list.end() ? fallback : it->second;
}
} // namespace

void SetDialogNodeExecutionCountHook(DialogNodeExecutionCountHook hook)
{
    gDialogNodeExecutionCountHook = hook;
}

// --- LogicItem ------------------------------------------------------------------------------------

LogicGroup::LogicItem::LogicItem()
{
    mPropertyFlags.Set(kItemPropertyFlag);
}

LogicGroup::LogicItem::LogicItem(const String& name) : mName(name)
{
    mPropertyFlags.Set(kItemPropertyFlag);
}

LogicGroup::LogicItem::LogicItem(const LogicItem& other)
    : PropertySet(), mName(other.mName), mKeyNegateList(other.mKeyNegateList),
      mKeyComparisonList(other.mKeyComparisonList), mKeyActionList(other.mKeyActionList)
{
    mPropertyFlags.Set(kItemPropertyFlag);
    ImportKeyValues(const_cast<LogicItem&>(other), false, false, Handle<PropertySet>(), true);
}

LogicGroup::LogicItem& LogicGroup::LogicItem::operator=(const LogicItem& other)
{
    if (this == &other)
        return *this;
    ClearKeys(false);
    ImportKeyValues(const_cast<LogicItem&>(other), false, false, Handle<PropertySet>(), true);
    mName = other.mName;
    mKeyNegateList = other.mKeyNegateList;
    mKeyComparisonList = other.mKeyComparisonList;
    mKeyActionList = other.mKeyActionList;
    return *this;
}

bool LogicGroup::LogicItem::IsGuidName(const String& name)
{
    if (name.size() != 38 || name[0] != '{' || name[37] != '}')
        return false;
    for (size_t dash : {9u, 14u, 19u, 24u})
    {
        if (name[dash] != '-')
            return false;
    }
    return true;
}

void LogicGroup::LogicItem::ImportKeys(PropertySet& keys)
{
    ImportKeyValues(keys, false, false, Handle<PropertySet>(), true);
    for (const PropertySet::KeyEntry& entry : keys.GetKeyMap())
    {
        const Symbol key = entry.mpInfo->mKeyName;
        mKeyNegateList[key] = false;
        mKeyComparisonList[key] = 0;
        mKeyActionList[key] = eAction_Set;
    }
}

bool LogicGroup::LogicItem::Evaluate(const Handle<PropertySet>& hProps, int32_t op)
{
    LogicTarget target = ResolveTarget(mName, hProps);
    bool result = false;
    for (const PropertySet::KeyEntry& entry : GetKeyMap())
    {
        const KeyInfo* own = entry.mpInfo;
        void* actual = nullptr;
        MetaClassDescription* type = nullptr;
        if (!FindActual(target, own->mKeyName, actual, type))
            return false;
        // Values of different types are never alike: comparing them would read one as the other.
        if (own->mValue.GetType() != type)
            result = false;
        else
            result = TestKey(actual, type, own->mValue.GetValuePtr(), ListValue(mKeyComparisonList, own->mKeyName, 0),
                             ListValue(mKeyNegateList, own->mKeyName, false));
        if ((op == eOp_All && !result) || (op == eOp_Any && result))
            break;
    }
    return result;
}

bool LogicGroup::LogicItem::PerformActions(const Handle<PropertySet>& hProps)
{
    LogicTarget target = ResolveTarget(mName, hProps);
    bool result = true;
    for (const PropertySet::KeyEntry& entry : GetKeyMap())
    {
        const KeyInfo* own = entry.mpInfo;
        void* actual = nullptr;
        MetaClassDescription* actualType = nullptr;
        if (!FindActual(target, own->mKeyName, actual, actualType) || !target.mpWrite)
        {
            result = false;
            continue;
        }
        MetaClassDescription* type = own->mValue.GetType();
        void* expected = own->mValue.GetValuePtr();
        const int32_t action = ListValue(mKeyActionList, own->mKeyName, 0);
        const bool sameType = actualType == type;
        PropertyValue computed;
        void* next = expected;
        if (action == eAction_Add || action == eAction_Subtract)
        {
            // Arithmetic needs both operands of the item's type and a type that has it; otherwise the
            // key keeps its value.
            MetaOperationArithmetic record;
            record.mOperation =
                action == eAction_Add ? MetaOperationArithmetic::eAdd : MetaOperationArithmetic::eSubtract;
            record.mpOther = expected;
            if (!sameType || !computed.SetType(nullptr, type))
            {
                result = false;
                continue;
            }
            record.mpResult = computed.GetValuePtr();
            if (PerformMetaOperation(actual, type, nullptr, eMetaOpId_Arithmetic, &MetaOperation_Arithmetic_Default,
                                     &record) != eMetaOp_Succeed)
            {
                result = false;
                continue;
            }
            next = computed.GetValuePtr();
        }
        else if (action != eAction_Set)
        {
            result = false;
            continue;
        }
        if (sameType && ValuesEqual(next, actual, type))
            continue;
        PropertySet* owner = nullptr;
        KeyInfo* info = target.mpWrite->FindKeyInfo(own->mKeyName, eFind_Create, &owner);
        if (!info)
        {
            result = false;
            continue;
        }
        info->SetValue(owner ? owner : target.mpWrite, next, type);
    }
    return result;
}

// --- LogicGroup -----------------------------------------------------------------------------------

LogicGroup::LogicGroup() : mName("0")
{
    Clear();
}

LogicGroup::LogicGroup(int32_t op, int32_t type) : mOperator(op), mGroupOperator(op), mType(type), mName("0") {}

void LogicGroup::Clear()
{
    mOperator = eOp_All;
    mGroupOperator = eOp_All;
    mType = eType_Condition;
    mItems.clear();
    mLogicGroups.ClearElements();
}

int32_t LogicGroup::GetDepth() const
{
    int32_t deepest = 0;
    for (int32_t i = 0; i < mLogicGroups.GetSize(); ++i)
    {
        const int32_t depth = mLogicGroups[i].GetDepth();
        deepest = depth > deepest ? depth : deepest;
    }
    return deepest + 1;
}

bool LogicGroup::IsEmpty() const
{
    return IsEmptyAt(1);
}

bool LogicGroup::IsEmptyAt(int32_t depth) const
{
    if (!mItems.empty())
        return false;
    // Groups past the limit are never looked at: their parent counts as holding something.
    if (depth >= kMaxDepth)
        return mLogicGroups.GetSize() == 0;
    for (int32_t i = 0; i < mLogicGroups.GetSize(); ++i)
    {
        if (!mLogicGroups[i].IsEmptyAt(depth + 1))
            return false;
    }
    return true;
}

bool LogicGroup::Evaluate(const Handle<PropertySet>& hProps)
{
    if (hProps.GetObject() == nullptr)
        return false;
    if (IsEmpty())
        return true;
    return GroupValue(hProps, 1);
}

bool LogicGroup::GroupValue(const Handle<PropertySet>& hProps, int32_t depth)
{
    bool result = false;
    if (!mItems.empty())
    {
        for (auto& [name, item] : mItems)
        {
            result = item.Evaluate(hProps, mOperator);
            if ((mOperator == eOp_All && !result) || (mOperator == eOp_Any && result))
                break;
        }
        return result;
    }
    if (depth >= kMaxDepth)
        return false;
    for (int32_t i = 0; i < mLogicGroups.GetSize(); ++i)
    {
        result = mLogicGroups[i].GroupValue(hProps, depth + 1);
        if ((mGroupOperator == eOp_All && !result) || (mGroupOperator == eOp_Any && result))
            break;
    }
    return result;
}

bool LogicGroup::PerformActions(const Handle<PropertySet>& hProps)
{
    return PerformAt(hProps, 1);
}

bool LogicGroup::PerformAt(const Handle<PropertySet>& hProps, int32_t depth)
{
    bool all = true;
    if (!mItems.empty())
    {
        for (auto& [name, item] : mItems)
            all = item.PerformActions(hProps) && all;
        return all;
    }
    if (depth >= kMaxDepth)
        return mLogicGroups.GetSize() == 0;
    for (int32_t i = 0; i < mLogicGroups.GetSize(); ++i)
        all = mLogicGroups[i].PerformAt(hProps, depth + 1) && all;
    return all;
}

void LogicGroup::SetGameLogicProps(const Handle<PropertySet>& hProps)
{
    SetGameLogicPropsAt(hProps, 1);
}

void LogicGroup::ClearGameLogicProps()
{
    SetGameLogicPropsAt(Handle<PropertySet>(), 1);
}

void LogicGroup::SetGameLogicPropsAt(const Handle<PropertySet>& hProps, int32_t depth)
{
    auto it = mItems.find(String(kGameLogicItemName));
    if (it != mItems.end())
    {
        it->second.ClearParents(0);
        if (hProps.GetObject() != nullptr)
            it->second.AddParent(hProps, false, true, false, false);
        return;
    }
    if (depth >= kMaxDepth)
        return;
    for (int32_t i = 0; i < mLogicGroups.GetSize(); ++i)
        mLogicGroups[i].SetGameLogicPropsAt(hProps, depth + 1);
}

void LogicGroup::DropChildrenOfItemGroups(bool& dropped)
{
    DropAt(dropped, 1);
}

void LogicGroup::DropAt(bool& dropped, int32_t depth)
{
    if (depth < kMaxDepth)
    {
        for (int32_t i = 0; i < mLogicGroups.GetSize(); ++i)
            mLogicGroups[i].DropAt(dropped, depth + 1);
    }
    if (!mItems.empty() && mLogicGroups.GetSize() > 0)
    {
        mLogicGroups.ClearElements();
        dropped = true;
    }
}

LogicGroup::LogicItem* LogicGroup::FindItem(const String& name, bool create)
{
    const String key = name.empty() ? String(kGameLogicItemName) : name;
    auto it = mItems.find(key);
    if (it != mItems.end())
        return &it->second;
    if (!create)
        return nullptr;
    auto [inserted, ok] = mItems.emplace(key, LogicItem(key));
    return ok ? &inserted->second : nullptr;
}

void LogicGroup::AddItemKeys(PropertySet& keys, const String& name)
{
    if (keys.GetKeyMap().empty())
        return;
    if (LogicItem* item = FindItem(name, true))
        item->ImportKeys(keys);
}

bool LogicGroup::HasGameLogicKeys(PropertySet& props)
{
    return HasGameLogicKeysAt(props, 1);
}

bool LogicGroup::HasGameLogicKeysAt(PropertySet& props, int32_t depth)
{
    if (!mItems.empty())
    {
        auto it = mItems.find(String(kGameLogicItemName));
        if (it == mItems.end())
            return true;
        for (const PropertySet::KeyEntry& entry : it->second.GetKeyMap())
        {
            if (!props.ExistKey(entry.mpInfo->mKeyName, true))
                return false;
        }
        return true;
    }
    if (depth >= kMaxDepth)
        return true;
    for (int32_t i = 0; i < mLogicGroups.GetSize(); ++i)
    {
        if (!mLogicGroups[i].HasGameLogicKeysAt(props, depth + 1))
            return false;
    }
    return true;
}
