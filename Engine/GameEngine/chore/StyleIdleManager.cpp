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

// The fade record's name, the empty one.
constexpr Symbol kFadeDataName;

StyleIdleManager::FadeData* FadeDataOf(const PlaybackController* controller)
{
    // Looked up several times in every idle change: the description is fetched once.
    static MetaClassDescription* const sFadeDataType = GetMetaClassDescription<StyleIdleManager::FadeData>();
    if (controller == nullptr)
        return nullptr;
    return static_cast<StyleIdleManager::FadeData*>(controller->GetObjData(sFadeDataType, kFadeDataName));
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

// The first current entry, in key order, that holds the controller becomes null; answers the
// current controller of `slot` afterwards, found in the same walk.
PlaybackController* ClearFirstCurrent(StyleIdleManager::ControllerMap& current, const PlaybackController* controller,
                                      Symbol slot)
{
    bool cleared = false;
    PlaybackController* slotController = nullptr;
    for (auto& [key, held] : current)
    {
        if (!cleared && held.Get() == controller)
        {
            held = nullptr;
            cleared = true;
        }
        if (key == slot)
            slotController = held.Get();
    }
    return slotController;
}

// The records of a slot's current and outgoing controllers stop naming the controller, which is
// leaving the slot's outgoing list.
void ForgetPrevious(const PlaybackController* current, const DCArray<Ptr<PlaybackController>>* outgoing,
                    const PlaybackController* controller)
{
    if (StyleIdleManager::FadeData* fade = FadeDataOf(current); fade != nullptr && fade->mpPrevController == controller)
    {
        fade->mpPrevController = nullptr;
        return; // the idle that replaced it is the current one
    }
    for (int32_t i = 0; outgoing != nullptr && i < outgoing->GetSize(); ++i)
        if (StyleIdleManager::FadeData* fade = FadeDataOf((*outgoing)[i].Get());
            fade != nullptr && fade->mpPrevController == controller)
            fade->mpPrevController = nullptr;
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

bool StyleIdleManager::KeepSpareDelegate(FunctionBase* pDelegate)
{
    // Only the manager's own kind is kept: its target is this manager, and its method is set again
    // when it is reused. The type records are compared by address, without the name comparison: a
    // delegate that comparison would have matched is only deleted instead of kept.
    if (mSpareDelegateCount >= kMaxSpareDelegates || &typeid(*pDelegate) != &typeid(ManagerDelegate))
        return false;
    pDelegate->mpNext = mpSpareDelegates;
    mpSpareDelegates = pDelegate;
    ++mSpareDelegateCount;
    return true;
}

void StyleIdleManager::KeepOrDeleteDelegates(FunctionBase* pDetached)
{
    // The usual case, a single delegate of the manager's kind with room among the spares, stays
    // out of the loop below.
    if (pDetached == nullptr || (pDetached->mpNext == nullptr && KeepSpareDelegate(pDetached)))
        return;
    KeepOrDeleteChain(pDetached);
}

void StyleIdleManager::KeepOrDeleteChain(FunctionBase* pDetached)
{
    while (pDetached != nullptr)
    {
        FunctionBase* delegate = pDetached;
        pDetached = delegate->mpNext;
        delegate->mpNext = nullptr;
        if (!KeepSpareDelegate(delegate))
            delete delegate;
    }
}

void StyleIdleManager::AddManagerDelegate(Callbacks& ring, void (StyleIdleManager::*method)(PlaybackController*))
{
    // No search for an equal one: a search compares the delegate with every other one of the ring,
    // the animation manager's among them, each through a type check.
    auto* spare = static_cast<ManagerDelegate*>(mpSpareDelegates);
    if (spare == nullptr)
    {
        AddNewManagerDelegate(ring, method);
        return;
    }
    mpSpareDelegates = spare->mpNext;
    --mSpareDelegateCount;
    spare->mpNext = nullptr;
    spare->mpMethod = method;
    ring.AddCallback(spare); // belongs to no ring, so it is taken
}

void StyleIdleManager::AddNewManagerDelegate(Callbacks& ring, void (StyleIdleManager::*method)(PlaybackController*))
{
    FunctionBase* delegate = NewMethodDelegate<StyleIdleManager, PlaybackController*>(this, method);
    if (delegate != nullptr && !ring.AddCallback(delegate))
        delete delegate;
}

void StyleIdleManager::DetachManagerDelegates(Callbacks& ring)
{
    // A replaced idle's fade-done ring is usually empty by the time the idle stops.
    if (!ring.IsEmpty())
        KeepOrDeleteDelegates(ring.DetachCallbacksOfObject(this));
}

void StyleIdleManager::Unhook(PlaybackController* controller)
{
    DetachManagerDelegates(controller->GetFadeDoneCallbacks());
    DetachManagerDelegates(controller->GetStoppedCallbacks());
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
    Ptr<PlaybackController> controller;
    auto current = mCurrentControllers.find(slot);
    if (current != mCurrentControllers.end() && current->second)
    {
        // The stopped ring still runs OnIdleStopped during the kill, which clears the entry.
        controller = current->second;
        controller->Stop();
        controller->Kill();
        Unhook(controller.Get());
    }
    auto outgoing = mOutgoingControllers.find(slot);
    if (outgoing != mOutgoingControllers.end())
    {
        DCArray<Ptr<PlaybackController>> doomed = outgoing->second;
        for (int32_t i = 0; i < doomed.GetSize(); ++i)
            if (doomed[i])
                UnhookStopAndKill(doomed[i].Get());
        // Looked up again: the kills' callbacks may have touched the map.
        mOutgoingControllers[slot].Truncate(0);
    }
    // The outgoing list no longer holds what the killed idle replaced, so its record lets go of it
    // (a holder of the killed idle may outlive them).
    if (FadeData* fade = FadeDataOf(controller.Get()))
        fade->mpPrevController = nullptr;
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
    // The slot's entry, found once here for SetIdleController too.
    const auto entry = mCurrentControllers.find(slot);
    const PlaybackController* replaced = entry != mCurrentControllers.end() ? entry->second.Get() : nullptr;
    const Symbol current = replaced != nullptr ? replaced->mName : Symbol();
    // The idle's name as AnimOrChore::GetName gives it; the animation's also names its controller.
    const Symbol animationName = idle.mhAnim.GetObjectName();
    if (current == (animationName.IsEmpty() ? idle.mhChore.GetObjectName() : animationName))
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
        // Already the priority SetIdleController gives it above the idle it replaces: the mixer
        // entries the animation adds below then need no second telling.
        controller->SetPriority(replaced != nullptr ? replaced->mPriority + 1 : priority);
        if (manager != nullptr)
            manager->ApplyAnimation(controller, animation, kApplyFlags, hTransitionMap);
        appliedAnimation = true;
        controller->SetName(animationName);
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
    SetIdleController(slot, entry, controller, syncTime, pTransitions);
    return controller;
}

void StyleIdleManager::SetIdleController(Symbol slot, ControllerMap::iterator found,
                                         const Ptr<PlaybackController>& controller, bool syncTime,
                                         StyleIdleTransitionsResInst* pTransitions)
{
    // Read again through the entry: the idle's start may have run callbacks that changed it.
    Ptr<PlaybackController>& entry = found != mCurrentControllers.end() ? found->second : mCurrentControllers[slot];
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
        DetachManagerDelegates(old->GetFadeDoneCallbacks());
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
        if (controller->mPriority != old->mPriority + 1) // PlayIdle usually gave it already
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
    PlaybackController* const previous = fade->mpPrevController;
    if (previous == nullptr)
        return; // nothing left to fade out
    // The records let go first; the fade-outs' callbacks may then stop either controller. Both
    // stay valid meanwhile: the outgoing list holds them, and only the frame update deletes.
    fade->mpPrevController = nullptr;
    if (FadeData* previousFade = FadeDataOf(previous); previousFade != nullptr && previousFade->mpPrevController)
    {
        PlaybackController* const older = previousFade->mpPrevController;
        previousFade->mpPrevController = nullptr;
        older->FadeOut(kQuickFadeOutTime, kLinearFade);
    }
    previous->FadeOut(kQuickFadeOutTime, kLinearFade);
}

void StyleIdleManager::OnIdleStopped(PlaybackController* controller)
{
    // The controller whose ring calls this outlives the call without a count of ours (only the
    // frame update deletes controllers), whichever holders the bookkeeping below lets go.
    if (const FadeData* fade = FadeDataOf(controller))
    {
        const Symbol slot = fade->mSlot;
        auto found = mOutgoingControllers.find(slot);
        DCArray<Ptr<PlaybackController>>* outgoing = found != mOutgoingControllers.end() ? &found->second : nullptr;
        if (outgoing != nullptr)
            RemoveFirst(*outgoing, controller);
        PlaybackController* current = ClearFirstCurrent(mCurrentControllers, controller, slot);
        ForgetPrevious(current, outgoing, controller);
        if ((outgoing == nullptr || outgoing->GetSize() == 0) && current != nullptr)
            current->SetPriority(kBaseIdlePriority);
        auto transitions = mTransitions.find(slot);
        if (transitions != mTransitions.end() && transitions->second)
            transitions->second->OnIdleControllerStopped(controller);
    }
    else
    {
        for (auto& [slot, list] : mOutgoingControllers)
        {
            RemoveFirst(list, controller);
            ForgetPrevious(GetIdleController(slot), &list, controller);
        }
        ClearFirstCurrent(mCurrentControllers, controller, Symbol());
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
