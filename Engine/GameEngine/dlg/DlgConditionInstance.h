#pragma once

// Run-time instances of conditions: one per condition of a running choice or wait node, held by a
// DlgConditionSetInstance. Each refers to its condition weakly (a reloaded dialog makes it false).
// Input instances take ids from their own generator and keep their state in one process-wide
// table, which the scripts set; time instances read the engine clock, scaled by the global time
// scale and the bottom scene's. Main thread only.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/object/WeakPtr.h"
#include "dlg/DlgCondition.h"
#include "meta/UID.h"

class DlgContext;
class DlgConditionInstanceInput;

class DlgConditionInstance
{
public:
    explicit DlgConditionInstance(DlgCondition* pCondition, bool active = true)
        : mbActive(active), mpCondition(pCondition)
    {
    }
    virtual ~DlgConditionInstance() = default;
    DlgConditionInstance(const DlgConditionInstance&) = delete;
    DlgConditionInstance& operator=(const DlgConditionInstance&) = delete;

    virtual bool Evaluate(DlgContext* pContext) = 0;
    virtual void SetActive(bool active) { mbActive = active; }
    virtual void Pause() {}
    virtual void Resume() {}
    // This instance as an input instance (null for other kinds): every offer asks each choice,
    // without a cast through the type information.
    virtual DlgConditionInstanceInput* AsInput() { return nullptr; }

    bool mbActive;
    WeakPtr<DlgCondition> mpCondition;
};

class DlgConditionInstanceRule final : public DlgConditionInstance
{
public:
    using DlgConditionInstance::DlgConditionInstance;
    bool Evaluate(DlgContext* pContext) override;
};

class DlgConditionInstanceTime final : public DlgConditionInstance, public UID::Owner
{
public:
    explicit DlgConditionInstanceTime(DlgCondition* pCondition);

    bool Evaluate(DlgContext* pContext) override;
    // Activating restarts the clock.
    void SetActive(bool active) override;
    // Banks the time so far, then stops counting until Resume.
    void Pause() override;
    void Resume() override;
    // Seconds left (10000 when indefinite), and the whole duration (-1 when indefinite); a gone
    // condition answers 0 and -1.
    float GetSecondsRemaining() const;
    float GetSecondsTotal() const;

    uint64_t mLastStamp;
    float mAccumulatedSeconds = 0.0f;
    bool mbPaused = false;
};

class DlgConditionInstanceInput final : public DlgConditionInstance, public UID::Owner
{
public:
    // Takes the next input id and enters it in the state table as false.
    explicit DlgConditionInstanceInput(DlgCondition* pCondition);
    // Erases its id from the table.
    ~DlgConditionInstanceInput() override;

    bool Evaluate(DlgContext* pContext) override;
    DlgConditionInstanceInput* AsInput() override { return this; }
};

class DlgConditionSetInstance
{
public:
    // One active instance per condition of the set, in order (an empty set instance for null).
    explicit DlgConditionSetInstance(DlgConditionSet* pSet);
    ~DlgConditionSetInstance();
    DlgConditionSetInstance(const DlgConditionSetInstance&) = delete;
    DlgConditionSetInstance& operator=(const DlgConditionSetInstance&) = delete;

    // Every instance in order until one is false; true for an empty set.
    bool EvaluateAll(DlgContext* pContext);
    // The last input instance's id (-1 when none); true when there is one.
    bool FindInputCondition(int32_t& id) const;
    // The last time instance's figures; true when there is one.
    bool GetTimeCondition(int32_t& id, float& remaining, float& total) const;
    void PauseAll();
    void ResumeAll();

    DCArray<DlgConditionInstance*> mInstances;
};

// The input state table.
void SetDlgInputConditionState(int32_t id, bool state);
// Empties out, then appends in ascending order every id whose state equals the given one.
void CollectDlgInputConditionIDs(DCArray<int32_t>& out, bool state);
void RemoveDlgInputConditionID(int32_t id);
