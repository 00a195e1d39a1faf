#include "dlg/DlgConditionInstance.h"

#include "containers/Map.h"
#include "core/diag/EngineClock.h"
#include "core/thread/FrameTimer.h"
#include "scene/Scene.h"

namespace
{
Map<int, bool>& DlgInputStates()
{
    static Map<int, bool> sStates;
    return sStates;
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
    DlgInputStates()[miUniqueID] = false;
}

DlgConditionInstanceInput::~DlgConditionInstanceInput()
{
    RemoveDlgInputConditionID(miUniqueID);
}

bool DlgConditionInstanceInput::Evaluate(DlgContext*)
{
    if (!mbActive)
        return false;
    Map<int, bool>& states = DlgInputStates();
    auto found = states.find(miUniqueID);
    return found != states.end() && found->second;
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
        if (auto* input = dynamic_cast<DlgConditionInstanceInput*>(mInstances[i]))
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
    Map<int, bool>& states = DlgInputStates();
    auto found = states.find(id);
    if (found != states.end())
        found->second = state;
}

void CollectDlgInputConditionIDs(DCArray<int32_t>& out, bool state)
{
    out.Truncate(0);
    for (const auto& [id, value] : DlgInputStates())
    {
        if (value == state)
            out.Push(id);
    }
}

void RemoveDlgInputConditionID(int32_t id)
{
    DlgInputStates().erase(id);
}
