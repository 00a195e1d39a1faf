#pragma once

// Conditions that decide when a dialog moves on by itself: a rule condition holds while its
// game-logic rule holds, a time condition once a scaled time has passed, an input condition once
// the scripts set its input state. A DlgConditionSet (a base of choices and wait nodes) owns an
// ordered array of them and stores them by class name, like the nodes of a dialog.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/object/WeakPtr.h"
#include "dlg/DlgObjIDOwner.h"
#include "scene/logic/Rules.h"

class DlgConditionInstance;

class DlgCondition : public WeakPointerID, public DlgObjIDOwner
{
public:
    DlgCondition() = default;
    DlgCondition(const DlgCondition&) = default;
    DlgCondition& operator=(const DlgCondition&) = delete;

    // A new run-time instance owned by the caller, referring to this condition weakly.
    virtual DlgConditionInstance* CreateInstance() = 0;
};

class DlgConditionRule final : public DlgCondition
{
public:
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }
    DlgConditionInstance* CreateInstance() override;

    Rule mRule;
};

class DlgConditionTime final : public DlgCondition
{
public:
    enum DurationClass : int32_t
    {
        eTimed = 1,
        eIndefinitely = 2,
    };

    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }
    DlgConditionInstance* CreateInstance() override;

    int32_t mDurationClass = eTimed;
    float mSeconds = 1.0f;
};

class DlgConditionInput final : public DlgCondition
{
public:
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }
    DlgConditionInstance* CreateInstance() override;
};

class DlgConditionSet
{
public:
    DlgConditionSet() = default;
    // The copy owns clones of the source's conditions (made through their own descriptions).
    DlgConditionSet(const DlgConditionSet& other);
    DlgConditionSet& operator=(const DlgConditionSet& other);
    virtual ~DlgConditionSet() { Clear(); }

    virtual MetaClassDescription* GetMetaClassDescription();
    virtual void* GetObjectPointer() { return this; }

    // Deletes every condition.
    void Clear();
    DlgCondition* FindCondition(const DlgObjID& id) const;
    // Appends a condition the set takes over.
    void AddCondition(DlgCondition* pCondition) { mConditions.Push(pCondition); }
    int32_t GetNumConditions() const { return mConditions.GetSize(); }
    DlgCondition* GetCondition(int32_t index) const { return mConditions[index]; }

    DCArray<DlgCondition*> mConditions;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgCondition>)
{
    return "DlgCondition";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgConditionRule>)
{
    return "DlgConditionRule";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgConditionTime>)
{
    return "DlgConditionTime";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgConditionInput>)
{
    return "DlgConditionInput";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgConditionSet>)
{
    return "DlgConditionSet";
}
template <>
MetaClassDescription* GetMetaClassDescription<DlgCondition>();
template <>
MetaClassDescription* GetMetaClassDescription<DlgConditionRule>();
template <>
MetaClassDescription* GetMetaClassDescription<DlgConditionTime>();
template <>
MetaClassDescription* GetMetaClassDescription<DlgConditionInput>();
template <>
MetaClassDescription* GetMetaClassDescription<DlgConditionSet>();
