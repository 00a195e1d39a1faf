// A playing line's lip-sync record: binding to the line, the table controllers that play the
// phoneme chores under the lip controller, their cross-fades (ordinary and during style
// transitions) and the reset when the lip controller stops. The chore itself is built in
// language/LipSync2PhonemeChore.cpp.

#include <cmath>

#include "animation/TransitionMap.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/Chore.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreResource.h"
#include "chore/StyleIdlePrefs.h"
#include "core/object/FunctionBase.h"
#include "core/thread/FrameTimer.h"
#include "language/LipSync2.h"
#include "language/LipSync2StyleIdle.h"
#include "language/PhonemeTable.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"

namespace
{
// Fades of table controllers ease over the frame time they accumulate.
constexpr int32_t kTableFadeMode = 2;

bool IsPhonemeTableLoadable(const Handle<PhonemeTable>& table)
{
    return !table.IsEmpty() && table.GetObject() != nullptr;
}

bool UsesNewStyleIdles()
{
    return StyleIdlePrefBool(PropertyKeys::UseNewStyleIdles, false);
}

// The table cross-fade, or the agent's style idle override of it (a negative or NaN override
// keeps the usual time).
float TableFadeTime(const Ptr<Agent>& agent)
{
    if (!UsesNewStyleIdles())
        return LipSync2::kTableFadeTime;
    PropertySet* entry = LipSync2StyleIdleEntry(agent);
    const float* override =
        entry != nullptr ? entry->GetKeyValue<float>(PropertyKeys::StyleIdleEntryTransitionTimeOverride) : nullptr;
    if (override == nullptr)
        return LipSync2::kTableFadeTime;
    return *override < 0.0f || std::isnan(*override) ? LipSync2::kTableFadeTime : *override;
}

// A table controller at rest: the contribution given, its mixer entries refreshed, the base
// priority, activated paused.
void SettleTableController(PlaybackController& controller, float contribution)
{
    controller.SetContribution(contribution);
    controller.RefreshMixerValueInfos(Handle<TransitionMap>());
    controller.SetPriority(LipSync2::kTableControllerPriority);
    controller.Pause();
}
} // namespace

void LipSync2::PhonemeAnimationData::Init(const Ptr<Agent>& agent, const Ptr<PlaybackController>& lineController,
                                          const Ptr<PlaybackController>& lipController,
                                          const Handle<Animation>& lineAnimation, const AttachToControllerInfo& context)
{
    mpLipController = lipController;
    mpLineController = lineController;
    if (mpLipController)
    {
        auto* reset = NewMethodDelegate<PhonemeAnimationData, PlaybackController*>(this, &PhonemeAnimationData::Reset);
        if (reset != nullptr && !mpLipController->GetStoppedCallbacks().AddCallback(reset))
            delete reset;
    }
    if (mpAgent)
        return;
    mpAgent = agent;
    mhLineAnimation = lineAnimation;
    mpChoreAgentInst = context.mpAgentInst;
    if (context.mpResource != nullptr && context.mpResource->mBlocks.GetSize() > 0)
        mfLineStartTime = context.mpResource->mBlocks[0].mStartTime;
}

PlaybackController* LipSync2::PhonemeAnimationData::FindTableController(const Handle<PhonemeTable>& table) const
{
    auto found = mTableControllers.find(table);
    return found != mTableControllers.end() ? found->second.Get() : nullptr;
}

void LipSync2::PhonemeAnimationData::WatchFade(PlaybackController& controller)
{
    controller.GetFadeDoneCallbacks().RemoveCallbacksOfObject(this);
    auto* done = NewMethodDelegate<PhonemeAnimationData, PlaybackController*>(this, &PhonemeAnimationData::OnFadeDone);
    if (done != nullptr && !controller.GetFadeDoneCallbacks().AddCallback(done))
        delete done;
}

void LipSync2::PhonemeAnimationData::SwitchTable(const Handle<PhonemeTable>& from, const Handle<PhonemeTable>& to)
{
    if (!mpLipController)
        return;
    float fadeTime = TableFadeTime(mpAgent);
    int32_t priority = kTableControllerPriority;
    if (PlaybackController* outgoing = FindTableController(from))
    {
        priority = outgoing->mPriority;
        WatchFade(*outgoing);
        outgoing->FadeTo(fadeTime, outgoing->mContribution, 0.0f, true, kTableFadeMode);
    }
    else
        fadeTime = 0.0f;
    PlaybackController* incoming = FindTableController(to);
    if (incoming == nullptr && IsPhonemeTableLoadable(to))
        incoming = CreateTableController(to).Get();
    if (incoming == nullptr)
        return;
    if (UsesNewStyleIdles())
        incoming->SetPriority(priority + 1);
    WatchFade(*incoming);
    incoming->FadeTo(fadeTime, incoming->mContribution, 1.0f, true, kTableFadeMode);
}

void LipSync2::PhonemeAnimationData::SwitchTableInTransition(const Handle<PhonemeTable>& from, float outgoing,
                                                             const Handle<PhonemeTable>& to, float incoming)
{
    if (!mpLipController)
        return;
    int32_t priority = kTableControllerPriority;
    if (PlaybackController* previous = FindTableController(from))
    {
        priority = previous->mPriority;
        previous->mFlags.Clear(PlaybackController::kFadeBits);
        previous->GetFadeDoneCallbacks().RemoveCallbacksOfObject(this);
        previous->SetContribution(std::fmin(outgoing, previous->mContribution));
    }
    PlaybackController* current = FindTableController(to);
    if (current == nullptr)
        current = CreateTableController(to).Get();
    if (current == nullptr)
        return;
    current->SetPriority(priority + 1);
    current->mFlags.Clear(PlaybackController::kFadeBits);
    current->GetFadeDoneCallbacks().RemoveCallbacksOfObject(this);
    current->SetContribution(std::fmax(incoming, current->mContribution));
}

void LipSync2::PhonemeAnimationData::UpdateFades()
{
    const float delta = FrameTimer::GetFrameDelta();
    for (auto& [table, controller] : mTableControllers)
        if (controller && controller->mFlags.Test(PlaybackController::eController_Fading))
            controller->UpdateFade(controller->mTime, delta);
}

void LipSync2::PhonemeAnimationData::ApplyTransitionContributions(const Handle<PhonemeTable>& previous, float outgoing,
                                                                  const Handle<PhonemeTable>& current, float incoming)
{
    UpdateFades();
    if (PlaybackController* rising = FindTableController(current))
        rising->SetContribution(std::fmax(incoming, rising->mContribution));
    if (PlaybackController* falling = FindTableController(previous))
        falling->SetContribution(std::fmin(outgoing, falling->mContribution));
}

void LipSync2::PhonemeAnimationData::FinishTransition(const Handle<PhonemeTable>& previous,
                                                      const Handle<PhonemeTable>& current)
{
    if (IsPhonemeTableLoadable(previous))
        if (PlaybackController* controller = FindTableController(previous))
            SettleTableController(*controller, 0.0f);
    if (IsPhonemeTableLoadable(current))
        if (PlaybackController* controller = FindTableController(current))
            SettleTableController(*controller, 1.0f);
}

void LipSync2::PhonemeAnimationData::OnFadeDone(PlaybackController* controller)
{
    if (controller == nullptr)
        return;
    controller->GetFadeDoneCallbacks().RemoveCallbacksOfObject(this);
    controller->RefreshMixerValueInfos(Handle<TransitionMap>());
    controller->SetPriority(kTableControllerPriority);
}

Ptr<PlaybackController> LipSync2::PhonemeAnimationData::CreateTableController(const Handle<PhonemeTable>& table)
{
    if (!IsPhonemeTableLoadable(table) || !mpAgent)
        return nullptr;
    Map<String, String> agentNames;
    const Handle<Chore> hChore = BuildPhonemeChore(table, agentNames);
    Chore* chore = hChore.IsEmpty() ? nullptr : hChore.GetObject();
    if (chore == nullptr)
        return nullptr;
    if (agentNames.empty())
        agentNames[String("default")] = mpAgent->mName;
    Ptr<PlaybackController> controller(PlaybackController::New());
    if (!controller)
        return nullptr;
    controller->SetParent(mpLipController);
    controller->SyncTimeToParent();
    controller->SetContribution(0.0f);
    Handle<TransitionMap> transitionMap;
    if (UsesNewStyleIdles())
        if (PropertySet* entry = LipSync2StyleIdleEntry(mpAgent))
            if (const auto* map = entry->GetKeyValue<Handle<TransitionMap>>(PropertyKeys::StyleIdleEntryTransitionMap))
                transitionMap = *map;
    Ptr<ChoreInst> inst;
    chore->CreateInstance(inst, mpAgent->GetScene(), kTableControllerPriority, &agentNames, controller, false, false,
                          transitionMap);
    mTableControllers[table] = controller;
    return controller;
}

void LipSync2::PhonemeAnimationData::Reset(PlaybackController*)
{
    for (auto& [table, controller] : mTableControllers)
    {
        if (!controller)
            continue;
        controller->GetFadeDoneCallbacks().RemoveCallbacksOfObject(this);
        RemoveChoreInst(*controller);
    }
    mTableControllers.clear();
    mContributionCurve.mSamples.Truncate(0);
    mTimeCurve.mSamples.Truncate(0);
    if (mpChoreAgentInst != nullptr && mpLipController)
    {
        mpChoreAgentInst->RemoveTimeSync(mpLipController);
        mpChoreAgentInst->RemoveContributionSync(mpLipController);
    }
    if (mpLipController)
    {
        MethodOptimizedImpl<PhonemeAnimationData, PlaybackController*> pattern(this, &PhonemeAnimationData::Reset);
        mpLipController->GetStoppedCallbacks().RemoveCallback(&pattern);
        mpLipController = nullptr;
    }
    mpLineController = nullptr;
    mpChoreAgentInst = nullptr;
}
