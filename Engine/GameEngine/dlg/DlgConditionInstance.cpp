#include "dlg/DlgConditionInstance.h"

#include <algorithm>
#include <vector>

#include "core/diag/EngineClock.h"
#include "core/memory/StdAllocator.h"
#include "core/thread/FrameTimer.h"
#include "scene/Scene.h"

namespace
{
// One live input instance's state. The table is kept in id order: ids are handed out rising, so
// a new instance's entry goes at the end, and a lookup is a binary search of a few entries.
struct DlgInputState
{
    int32_t mID;
    bool mbState;
};
using DlgInputStateTable = std::vector<DlgInputState, StdAllocator<DlgInputState>>;

DlgInputStateTable& DlgInputStates()
{
    static DlgInputStateTable sStates;
    return sStates;
}

// Where the id's entry is or would go.
DlgInputStateTable::iterator DlgInputStateAt(int32_t id)
{
    DlgInputStateTable& states = DlgInputStates();
    return std::lower_bound(states.begin(), states.end(), id,
                            [](const DlgInputState& state, int32_t key) { return state.mID < key; });
}

DlgInputState* FindDlgInputState(int32_t id)
{
    auto at = DlgInputStateAt(id);
    return at != DlgInputStates().end() && at->mID == id ? &*at : nullptr;
}

UID::Generator& DlgInputIDs()
{
    static UID::Generator sGenerator;
    return sGenerator;
}
} // namespace

bool DlgConditionInstanceRule::Evaluate(DlgContext*)
{
    auto* condition = static_cast<DlgConditionRule*>(mpCondition.Get());
    return condition != nullptr && condition->mRule.Evaluate();
}

DlgConditionInstanceTime::DlgConditionInstanceTime(DlgCondition* pCondition)
    : DlgConditionInstance(pCondition, false), mLastStamp(GetPerformanceCounter())
{
}

bool DlgConditionInstanceTime::Evaluate(DlgContext*)
{
    if (!mbActive || mbPaused)
        return false;
    auto* condition = static_cast<DlgConditionTime*>(mpCondition.Get());
    if (condition == nullptr || condition->mDurationClass == DlgConditionTime::eIndefinitely)
        return false;
    const uint64_t now = GetPerformanceCounter();
    float elapsed = static_cast<float>(static_cast<double>(now - mLastStamp) * GetSecondsPerCycle());
    mLastStamp = now;
    elapsed *= FrameTimer::GetTimeScale();
    if (Scene* scene = Scene::GetBottomScene())
        elapsed *= scene->IsActive() ? scene->GetTimeScale() : 0.0f;
    mAccumulatedSeconds += elapsed;
    return mAccumulatedSeconds >= condition->mSeconds;
}

void DlgConditionInstanceTime::SetActive(bool active)
{
    mbActive = active;
    if (active)
    {
        mLastStamp = GetPerformanceCounter();
        mAccumulatedSeconds = 0.0f;
    }
}

void DlgConditionInstanceTime::Pause()
{
    Evaluate(nullptr);
    mbPaused = true;
}

void DlgConditionInstanceTime::Resume()
{
    mbPaused = false;
    mLastStamp = GetPerformanceCounter();
}

float DlgConditionInstanceTime::GetSecondsRemaining() const
{
    auto* condition = static_cast<DlgConditionTime*>(mpCondition.Get());
    if (condition == nullptr)
        return 0.0f;
    if (condition->mDurationClass == DlgConditionTime::eIndefinitely)
        return 10000.0f;
    return condition->mSeconds - mAccumulatedSeconds;
}

float DlgConditionInstanceTime::GetSecondsTotal() const
{
    auto* condition = static_cast<DlgConditionTime*>(mpCondition.Get());
    if (condition == nullptr || condition->mDurationClass == DlgConditionTime::eIndefinitely)
        return -1.0f;
    return condition->mSeconds;
}

DlgConditionInstanceInput::DlgConditionInstanceInput(DlgCondition* pCondition)
    : DlgConditionInstance(pCondition), UID::Owner(DlgInputIDs())
{
    if (DlgInputState* known = FindDlgInputState(miUniqueID))
        known->mbState = false;
    else
        DlgInputStates().insert(DlgInputStateAt(miUniqueID), DlgInputState{miUniqueID, false});
}

DlgConditionInstanceInput::~DlgConditionInstanceInput()
{
    RemoveDlgInputConditionID(miUniqueID);
}

bool DlgConditionInstanceInput::Evaluate(DlgContext*)
{
    if (!mbActive)
        return false;
    const DlgInputState* state = FindDlgInputState(miUniqueID);
    return state != nullptr && state->mbState;
}

DlgConditionSetInstance::DlgConditionSetInstance(DlgConditionSet* pSet)
{
    if (pSet == nullptr)
        return;
    for (int32_t i = 0; i < pSet->GetNumConditions(); ++i)
    {
        DlgConditionInstance* instance = pSet->GetCondition(i)->CreateInstance();
        if (instance == nullptr)
            continue;
        instance->SetActive(true);
        mInstances.Push(instance);
    }
}

DlgConditionSetInstance::~DlgConditionSetInstance()
{
    for (int32_t i = 0; i < mInstances.GetSize(); ++i)
        delete mInstances[i];
}

bool DlgConditionSetInstance::EvaluateAll(DlgContext* pContext)
{
    for (int32_t i = 0; i < mInstances.GetSize(); ++i)
    {
        if (!mInstances[i]->Evaluate(pContext))
            return false;
    }
    return true;
}

bool DlgConditionSetInstance::FindInputCondition(int32_t& id) const
{
    id = -1;
    bool found = false;
    for (int32_t i = 0; i < mInstances.GetSize(); ++i)
    {
        if (DlgConditionInstanceInput* input = mInstances[i]->AsInput())
        {
            id = input->miUniqueID;
            found = true;
        }
    }
    return found;
}

bool DlgConditionSetInstance::GetTimeCondition(int32_t& id, float& remaining, float& total) const
{
    bool found = false;
    for (int32_t i = 0; i < mInstances.GetSize(); ++i)
    {
        if (auto* time = dynamic_cast<DlgConditionInstanceTime*>(mInstances[i]))
        {
            remaining = time->GetSecondsRemaining();
            total = time->GetSecondsTotal();
            id = time->miUniqueID;
            found = true;
        }
    }
    return found;
}

void DlgConditionSetInstance::PauseAll()
{
    for (int32_t i = 0; i < mInstances.GetSize(); ++i)
        mInstances[i]->Pause();
}

void DlgConditionSetInstance::ResumeAll()
{
    for (int32_t i = 0; i < mInstances.GetSize(); ++i)
        mInstances[i]->Resume();
}

void SetDlgInputConditionState(int32_t id, bool state)
{
    if (DlgInputState* known = FindDlgInputState(id))
        known->mbState = state;
}

void CollectDlgInputConditionIDs(DCArray<int32_t>& out, bool state)
{
    out.Truncate(0);
    for (const DlgInputState& entry : DlgInputStates())
    {
        if (entry.mbState == state)
            out.Push(entry.mID);
    }
}

void RemoveDlgInputConditionID(int32_t id)
{
    auto at = DlgInputStateAt(id);
    if (at != DlgInputStates().end() && at->mID == id)
        DlgInputStates().erase(at);
}
