#include "chore/StyleIdleManager.h"

#include <cmath>
#include <typeinfo>
#include <utility>

#include "address/ResourceAddressString.h"
#include "animation/AnimOrChore.h"
#include "animation/AnimationManager.h"
#include "animation/TransitionMap.h"
#include "chore/AgentMap.h"
#include "chore/ChoreInst.h"
#include "chore/IdleAgentRemap.h"
#include "chore/ProjectAgentMap.h"
#include "chore/Style.h"
#include "chore/StyleIdlePrefs.h"
#include "chore/StyleIdleTransitionsResInst.h"
#include "core/object/FunctionBase.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"

namespace
{
using ManagerDelegate = MethodOptimizedImpl<StyleIdleManager, PlaybackController*>;

// Every idle takes a fade-done and a stopped delegate, and the idle it replaces gives its own back:
// two spares cover a change.
constexpr int32_t kMaxSpareDelegates = 2;

StyleIdleManager::FadeData* FadeDataOf(const PlaybackController* controller)
{
    return controller != nullptr ? controller->GetObjData<StyleIdleManager::FadeData>(Symbol()) : nullptr;
}

bool HasTransitionProperties(const StyleIdleTransitionsResInst* transitions)
{
    return transitions != nullptr && transitions->GetTransitionProperties() != nullptr;
}

bool IsEmptyIdleName(const String& name)
{
    return name.empty() || name == " ";
}

// Removes the first occurrence of the controller, keeping the order of the others.
void RemoveFirst(DCArray<Ptr<PlaybackController>>& list, const PlaybackController* controller)
{
    for (int32_t i = 0; i < list.GetSize(); ++i)
        if (list[i].Get() == controller)
        {
            list.RemoveElement(i);
            return;
        }
}

// The first current entry, in key order, that holds the controller becomes null.
void ClearFirstCurrent(StyleIdleManager::ControllerMap& current, const PlaybackController* controller)
{
    for (auto& [slot, held] : current)
        if (held.Get() == controller)
        {
            held = nullptr;
            return;
        }
}

// The style idle property set of the agent for the slot kind (none for kinds past 2, or without
// an agent or a project agent map).
PropertySet* StyleIdleSetOf(int32_t kind, const Agent* pAgent)
{
    if (pAgent == nullptr || (kind != 1 && kind != 2))
        return nullptr;
    Handle<AgentMap> hMap = GetProjectAgentMap();
    const AgentMap* map = hMap.GetObject();
    if (map == nullptr)
        return nullptr;
    Handle<PropertySet> hSet = kind == 1 ? map->GetStyleIdles(pAgent->mName) : map->GetBodyStyleIdles(pAgent->mName);
    return hSet.GetObject();
}
} // namespace

StyleIdleManager::StyleIdleManager(const StyleIdleManager& other)
    : Periodic(other), mCurrentControllers(other.mCurrentControllers), mOutgoingControllers(other.mOutgoingControllers),
      mTransitions(other.mTransitions), mpStyle(other.mpStyle)
{
}

StyleIdleManager::~StyleIdleManager()
{
    // Hooks go before the kills, so the kills' stopped rings never call back into a dying manager.
    DCArray<Ptr<PlaybackController>> doomed;
    for (auto& [slot, controller] : mCurrentControllers)
        if (controller)
            doomed.Push(controller);
    for (auto& [slot, list] : mOutgoingControllers)
    {
        for (int32_t i = 0; i < list.GetSize(); ++i)
            if (list[i])
                doomed.Push(list[i]);
        list.Truncate(0);
    }
    for (int32_t i = 0; i < doomed.GetSize(); ++i)
        UnhookStopAndKill(doomed[i].Get());
    DCArray<StyleIdleTransitionsResInst*> attached;
    for (auto& [slot, instance] : mTransitions)
        if (instance)
            attached.Push(instance.Get());
    for (int32_t i = 0; i < attached.GetSize(); ++i)
        attached[i]->Detach();
    mCurrentControllers.clear();
    mOutgoingControllers.clear();
    mTransitions.clear();
    Callbacks::DeleteChain(mpSpareDelegates);
    mpSpareDelegates = nullptr;
    mSpareDelegateCount = 0;
}

Symbol StyleIdleManager::SlotOfKind(int32_t kind)
{
    if (kind == 1)
        return PropertyKeys::StyleGuide;
    if (kind == 2)
        return PropertyKeys::StyleGuide2;
    return Symbol();
}

Agent* StyleIdleManager::StyleAgent() const
{
    return mpStyle != nullptr ? mpStyle->GetAgent() : nullptr;
}

void StyleIdleManager::KeepOrDeleteDelegates(FunctionBase* pDetached)
{
    while (pDetached != nullptr)
    {
        FunctionBase* delegate = pDetached;
        pDetached = delegate->mpNext;
        // Only the manager's own kind is kept: its target is this manager, and its method is set
        // again when it is reused.
        if (mSpareDelegateCount < kMaxSpareDelegates && typeid(*delegate) == typeid(ManagerDelegate))
        {
            delegate->mpNext = mpSpareDelegates;
            mpSpareDelegates = delegate;
            ++mSpareDelegateCount;
        }
        else
        {
            delegate->mpNext = nullptr;
            delete delegate;
        }
    }
}

void StyleIdleManager::AddManagerDelegate(Callbacks& ring, void (StyleIdleManager::*method)(PlaybackController*))
{
    // No search for an equal one: a search compares the delegate with every other one of the ring,
    // the animation manager's among them, each through a type check.
    FunctionBase* delegate = nullptr;
    if (mpSpareDelegates != nullptr)
    {
        auto* spare = static_cast<ManagerDelegate*>(mpSpareDelegates);
        mpSpareDelegates = spare->mpNext;
        --mSpareDelegateCount;
        spare->mpNext = nullptr;
        spare->mpMethod = method;
        delegate = spare;
    }
    else
        delegate = NewMethodDelegate<StyleIdleManager, PlaybackController*>(this, method);
    if (delegate != nullptr && !ring.AddCallback(delegate))
        delete delegate;
}

void StyleIdleManager::Unhook(PlaybackController* controller)
{
    KeepOrDeleteDelegates(controller->GetFadeDoneCallbacks().DetachCallbacksOfObject(this));
    KeepOrDeleteDelegates(controller->GetStoppedCallbacks().DetachCallbacksOfObject(this));
}

void StyleIdleManager::UnhookStopAndKill(PlaybackController* controller)
{
    const Ptr<PlaybackController> hold(controller);
    Unhook(controller);
    controller->Stop();
    controller->Kill();
}

// ---- Playing ------------------------------------------------------------------------------------

void StyleIdleManager::ClearSlot(Symbol slot)
{
    auto current = mCurrentControllers.find(slot);
    if (current != mCurrentControllers.end() && current->second)
    {
        // The stopped ring still runs OnIdleStopped during the kill, which clears the entry.
        const Ptr<PlaybackController> controller = current->second;
        controller->Stop();
        controller->Kill();
        Unhook(controller.Get());
    }
    auto outgoing = mOutgoingControllers.find(slot);
    if (outgoing == mOutgoingControllers.end())
        return;
    DCArray<Ptr<PlaybackController>> doomed = outgoing->second;
    for (int32_t i = 0; i < doomed.GetSize(); ++i)
        if (doomed[i])
            UnhookStopAndKill(doomed[i].Get());
    // Looked up again: the kills' callbacks may have touched the map.
    mOutgoingControllers[slot].Truncate(0);
}

bool StyleIdleManager::PlayStyleIdle(int32_t kind, const String& name, Agent* pAgent, float fadeTime,
                                     StyleIdleTransitionsResInst* pTransitions)
{
    if (pTransitions != nullptr && pTransitions->mTransitioning)
        return false;
    const Symbol slot = SlotOfKind(kind);
    PropertySet* styleSet = StyleIdleSetOf(kind, pAgent);
    if (IsEmptyIdleName(name))
        ClearSlot(slot);

    const String extension = name.Extension();
    MetaClassDescription* type = extension.empty() ? nullptr : FindMetaClassDescriptionByExtension(extension.c_str());

    float time = kDefaultFadeTime;
    int32_t fadeMode = kLinearFade;
    Handle<TransitionMap> hTransitionMap;
    PropertySet* entry = nullptr;
    if (styleSet != nullptr)
    {
        entry = styleSet->GetKeyValue<PropertySet>(Symbol(name.c_str()));
        if (fadeTime >= kFadeTimeNotGiven)
            time = fadeTime;
        else if (entry != nullptr)
            GetTransitionTime(*entry, time);
        if (entry != nullptr)
        {
            if (const auto* map = entry->GetKeyValue<Handle<TransitionMap>>(PropertyKeys::StyleIdleEntryTransitionMap))
                hTransitionMap = *map;
            if (const int32_t* transitionKind = entry->GetKeyValue<int32_t>(PropertyKeys::StyleIdleEntryTransitionKind))
                fadeMode = *transitionKind != 1 ? kEasedFade : kLinearFade;
        }
    }
    if (pAgent != nullptr)
        AnimationManager::GetOrCreate(pAgent);

    if (type != nullptr && (type == GetMetaClassDescription<Chore>() || type == GetMetaClassDescription<Animation>()))
    {
        AnimOrChore idle;
        idle.SetFromAddressString(ResourceAddressString(name));
        PlayIdle(idle, kBaseIdlePriority, pAgent, time, fadeMode, hTransitionMap, slot, false, pTransitions);
        return true;
    }
    if (entry == nullptr)
        return false;
    const AnimOrChore* moodIdle = entry->GetKeyValue<AnimOrChore>(PropertyKeys::StyleIdleEntryMoodIdle);
    if (moodIdle == nullptr)
        return false;
    PlayIdle(*moodIdle, kBaseIdlePriority, pAgent, time, fadeMode, hTransitionMap, slot, true, pTransitions);
    if (pAgent != nullptr)
        if (PropertySet* props = pAgent->GetAgentProps())
        {
            const AnimOrChore none;
            const AnimOrChore* talking = entry->GetKeyValue<AnimOrChore>(PropertyKeys::StyleIdleEntryTalkingIdle);
            const AnimOrChore* mumble = entry->GetKeyValue<AnimOrChore>(PropertyKeys::StyleIdleEntryMumblemouth);
            props->SetKeyValue(PropertyKeys::TalkingIdle, talking != nullptr ? *talking : none);
            props->SetKeyValue(PropertyKeys::MumbleMouthAnimation, mumble != nullptr ? *mumble : none);
        }
    return true;
}

void StyleIdleManager::GetTransitionTime(PropertySet& entry, float& time)
{
    const float* override = entry.GetKeyValue<float>(PropertyKeys::StyleIdleEntryTransitionTimeOverride);
    if (override == nullptr || std::isnan(*override))
        return;
    float x = *override;
    if (x < 0.0f)
    {
        const float preference = StyleIdlePrefFloat(PropertyKeys::StyleIdleTransitionTime, NAN);
        if (!std::isnan(preference))
            x = preference;
    }
    time = x;
}

Ptr<PlaybackController> StyleIdleManager::PlayIdle(const AnimOrChore& idle, int32_t priority, Agent* pAgent,
                                                   float fadeTime, int32_t fadeMode,
                                                   const Handle<TransitionMap>& hTransitionMap, Symbol slot,
                                                   bool syncTime, StyleIdleTransitionsResInst* pTransitions)
{
    const Symbol current = GetIdleName(slot);
    if (current == idle.GetName())
        return nullptr;
    AnimationManager* manager = pAgent != nullptr ? AnimationManager::GetOrCreate(pAgent) : nullptr;
    constexpr int32_t kApplyFlags = -3; // everything but the mover

    Ptr<PlaybackController> controller;
    bool appliedAnimation = false;
    if (Animation* animation = idle.mhAnim.GetObject())
    {
        controller = PlaybackController::New();
        if (!controller)
            return nullptr;
        controller->SetLength(animation->mLength);
        controller->SetPriority(priority);
        if (manager != nullptr)
            manager->ApplyAnimation(controller, animation, kApplyFlags, hTransitionMap);
        appliedAnimation = true;
        controller->SetName(idle.mhAnim.GetObjectName());
    }
    else if (Chore* chore = idle.mhChore.GetObject())
    {
        const Map<String, String> remap = WalkAwareIdleAgentRemap(pAgent);
        controller = PlaybackController::New();
        if (!controller)
            return nullptr;
        Ptr<ChoreInst> inst;
        chore->CreateInstance(inst, pAgent != nullptr ? pAgent->GetScene() : nullptr, priority, &remap, controller,
                              true, false, hTransitionMap, kApplyFlags);
    }
    else
        return nullptr;

    controller->Play();
    controller->mFlags.Set(PlaybackController::eController_Looping);
    // ApplyAnimation has just put the one removal delegate on the new controller's stopped ring; a
    // chore's controller gets it here, once.
    if (manager != nullptr && !appliedAnimation)
    {
        Callbacks& stopped = controller->GetStoppedCallbacks();
        const MethodOptimizedImpl<AnimationManager, PlaybackController*> pattern(manager,
                                                                                 &AnimationManager::RemoveController);
        stopped.RemoveCallback(&pattern);
        FunctionBase* delegate =
            NewMethodDelegate<AnimationManager, PlaybackController*>(manager, &AnimationManager::RemoveController);
        if (delegate != nullptr && !stopped.AddCallback(delegate))
            delete delegate;
    }
    if (HasTransitionProperties(pTransitions))
        pTransitions->SetIncomingController(controller);
    else
    {
        // A first idle in an empty slot starts at full contribution.
        static const Symbol sNoIdle(" ");
        const bool emptySlot = current.IsEmpty() || current == sNoIdle;
        controller->FadeIn(emptySlot ? 0.0f : fadeTime, fadeMode);
    }
    SetIdleController(slot, controller, syncTime, pTransitions);
    return controller;
}

void StyleIdleManager::SetIdleController(Symbol slot, const Ptr<PlaybackController>& controller, bool syncTime,
                                         StyleIdleTransitionsResInst* pTransitions)
{
    // The slot's entry, found once: nothing below adds or erases entries of the current map.
    Ptr<PlaybackController>& entry = mCurrentControllers[slot];
    // The replaced idle needs no count of its own here: only the frame update deletes controllers,
    // so it stays valid whatever the callbacks below do to its holders, and each count taken or
    // given back is an atomic operation on the change's path.
    PlaybackController* const old = entry.Get();
    if (old)
    {
        // The entry's reference moves to the outgoing list (the entry takes the new controller
        // below), so the change costs the old idle no count of its own.
        if (Ptr<PlaybackController>* outgoing = mOutgoingControllers[slot].AddDefault())
            *outgoing = std::move(entry);
        // Its fade-in counts as done: the manager's fade-done delegate goes (with any other of the
        // manager's on that ring), and the idles before it fade out.
        KeepOrDeleteDelegates(old->GetFadeDoneCallbacks().DetachCallbacksOfObject(this));
        FadeOutPrevious(old);
        // A fade in progress stops where it is.
        old->mFlags.Clear(PlaybackController::kFadeBits);
        if (syncTime && old->mLength > 0.0f)
            controller->SetTimePercent(old->mEffectiveTime / old->mLength);
    }
    auto* fade = new FadeData();
    if (fade != nullptr)
    {
        fade->mpPrevController = old;
        fade->mSlot = slot;
        if (!controller->AddObjData<FadeData>(Symbol(), fade))
            delete fade;
    }
    if (old)
    {
        controller->SetPriority(old->mPriority + 1);
        if (HasTransitionProperties(pTransitions))
        {
            old->SetContribution(pTransitions->mfOutgoingContribution);
            pTransitions->SetOutgoingController(Ptr<PlaybackController>(old));
        }
    }
    else if (pTransitions != nullptr)
        pTransitions->SetOutgoingController(nullptr);
    if (pTransitions == nullptr)
        AddManagerDelegate(controller->GetFadeDoneCallbacks(), &StyleIdleManager::OnIdleFadeDone);
    AddManagerDelegate(controller->GetStoppedCallbacks(), &StyleIdleManager::OnIdleStopped);
    entry = controller;
}

void StyleIdleManager::OnIdleFadeDone(PlaybackController* controller)
{
    const ManagerDelegate pattern(this, &StyleIdleManager::OnIdleFadeDone);
    controller->GetFadeDoneCallbacks().RemoveCallback(&pattern);
    FadeOutPrevious(controller);
}

void StyleIdleManager::FadeOutPrevious(PlaybackController* controller)
{
    FadeData* fade = FadeDataOf(controller);
    if (fade == nullptr)
        return;
    if (!fade->mpPrevController)
        return; // nothing left to fade out, and no callback ran that could have touched the record
    // Uncounted: only the frame update deletes controllers, so it outlives the fade-outs' callbacks.
    PlaybackController* const previous = fade->mpPrevController.Get();
    if (FadeData* previousFade = FadeDataOf(previous); previousFade != nullptr && previousFade->mpPrevController)
    {
        const Ptr<PlaybackController> older = std::move(previousFade->mpPrevController);
        older->FadeOut(kQuickFadeOutTime, kLinearFade);
    }
    previous->FadeOut(kQuickFadeOutTime, kLinearFade);
    // Looked up again: the fade-outs may have stopped controllers and run their callbacks.
    if (FadeData* again = FadeDataOf(controller))
        again->mpPrevController = nullptr;
}

void StyleIdleManager::OnIdleStopped(PlaybackController* controller)
{
    // The controller whose ring calls this outlives the call without a count of ours (only the
    // frame update deletes controllers), whichever holders the bookkeeping below lets go.
    if (const FadeData* fade = FadeDataOf(controller))
    {
        const Symbol slot = fade->mSlot;
        auto outgoing = mOutgoingControllers.find(slot);
        if (outgoing != mOutgoingControllers.end())
            RemoveFirst(outgoing->second, controller);
        ClearFirstCurrent(mCurrentControllers, controller);
        const bool noOutgoing = outgoing == mOutgoingControllers.end() || outgoing->second.GetSize() == 0;
        auto current = mCurrentControllers.find(slot);
        if (noOutgoing && current != mCurrentControllers.end() && current->second)
            current->second->SetPriority(kBaseIdlePriority);
        auto transitions = mTransitions.find(slot);
        if (transitions != mTransitions.end() && transitions->second)
            transitions->second->OnIdleControllerStopped(controller);
    }
    else
    {
        for (auto& [slot, list] : mOutgoingControllers)
            RemoveFirst(list, controller);
        ClearFirstCurrent(mCurrentControllers, controller);
        for (auto& [slot, instance] : mTransitions)
            if (instance)
                instance->OnIdleControllerStopped(controller);
    }
    Unhook(controller);
}

// ---- Frame and transitions ----------------------------------------------------------------------

void StyleIdleManager::Update()
{
    // Entries of mTransitions are never erased while the manager lives, so the walk survives
    // whatever the kills' callbacks do to the other maps.
    for (auto& [slot, instance] : mTransitions)
    {
        if (!instance || !instance->mTransitioning || !HasTransitionProperties(instance.Get()))
            continue;
        auto outgoing = mOutgoingControllers.find(instance->GetGuideSymbol());
        if (outgoing == mOutgoingControllers.end() || outgoing->second.GetSize() == 0)
            continue;
        const Ptr<PlaybackController> first = outgoing->second[0];
        if (!first)
            continue;
        const float contribution = first->mEffectiveContribution;
        if (contribution >= -kZeroContribution && contribution <= kZeroContribution)
        {
            first->Stop();
            first->Kill();
        }
    }
}

void StyleIdleManager::PlayTransitionIdle(Symbol slot, const String& name)
{
    auto found = mTransitions.find(slot);
    if (found == mTransitions.end() || !found->second)
        return;
    StyleIdleTransitionsResInst* instance = found->second.Get();
    int32_t kind = 0;
    if (slot == PropertyKeys::StyleGuide)
        kind = 1;
    else if (slot == PropertyKeys::StyleGuide2)
        kind = 2;
    if (kind == 0)
    {
        instance->mTransitioning = false;
        return;
    }
    instance->mTransitioning = PlayStyleIdle(kind, name, StyleAgent(), -1.0f, instance);
}

void StyleIdleManager::StopTransition(Symbol slot)
{
    auto found = mTransitions.find(slot);
    if (found == mTransitions.end() || !found->second || !found->second->mTransitioning)
        return;
    StyleIdleTransitionsResInst* instance = found->second.Get();
    instance->mTransitioning = false;
    if (PlaybackController* current = GetIdleController(slot))
        current->SetContribution(1.0f);
    instance->SetIncomingController(nullptr);
    DCArray<Ptr<PlaybackController>> kept;
    if (auto outgoing = mOutgoingControllers.find(slot); outgoing != mOutgoingControllers.end())
    {
        kept = outgoing->second;
        outgoing->second.Truncate(0);
    }
    for (int32_t i = 0; i < kept.GetSize(); ++i)
        if (kept[i])
            UnhookStopAndKill(kept[i].Get());
    for (int32_t i = 0; i < kept.GetSize(); ++i)
        if (kept[i])
            OnIdleStopped(kept[i].Get());
}

void StyleIdleManager::EndTransition(StyleIdleTransitionsResInst* pInstance)
{
    Agent* agent = StyleAgent();
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return;
    const Symbol key(pInstance->GetKeyName("Transition").c_str());
    if (!props->ExistKey(key, true))
        return;
    String value = pInstance->GetTransitionIdleName();
    value.append(StyleIdleTransitionsResInst::kEndMark);
    if (PropertySet::KeyInfo* info = props->FindKeyInfo(key, PropertySet::eFind_Local | PropertySet::eFind_Create))
        info->SetValue(props, &value, GetMetaClassDescription<String>());
}

void StyleIdleManager::DetachTransitions(Symbol slot)
{
    auto found = mTransitions.find(slot);
    if (found == mTransitions.end() || !found->second)
        return;
    StyleIdleTransitionsResInst* instance = found->second.Get();
    if (instance->mTransitioning)
        EndTransition(instance);
    instance->ClearManager();
}

void StyleIdleManager::SetTransitions(Symbol slot, StyleIdleTransitionsResInst* pInstance)
{
    DetachTransitions(slot);
    mTransitions[slot] = pInstance;
    if (pInstance != nullptr)
        pInstance->SetManager(this);
}

void StyleIdleManager::ClearTransitions(Symbol slot)
{
    DetachTransitions(slot);
    if (auto found = mTransitions.find(slot); found != mTransitions.end())
        found->second = nullptr;
}

StyleIdleTransitionsResInst* StyleIdleManager::GetTransitions(Symbol slot) const
{
    auto found = mTransitions.find(slot);
    return found != mTransitions.end() ? found->second.Get() : nullptr;
}

void StyleIdleManager::ReleasePropertySetTransitions(PropertySet* pProps)
{
    if (pProps == nullptr)
        return;
    for (auto& [slot, instance] : mTransitions)
        if (instance && instance->GetTransitionProperties() == pProps)
            instance->ReleaseTransitionProperties();
}

// ---- Lookups ------------------------------------------------------------------------------------

Symbol StyleIdleManager::GetIdleName(Symbol slot) const
{
    const PlaybackController* controller = GetIdleController(slot);
    return controller != nullptr ? controller->mName : Symbol();
}

PlaybackController* StyleIdleManager::GetIdleController(Symbol slot) const
{
    auto found = mCurrentControllers.find(slot);
    return found != mCurrentControllers.end() ? found->second.Get() : nullptr;
}

const DCArray<Ptr<PlaybackController>>* StyleIdleManager::GetOutgoingControllers(Symbol slot) const
{
    auto found = mOutgoingControllers.find(slot);
    return found != mOutgoingControllers.end() ? &found->second : nullptr;
}
