#include "chore/IdleInstance.h"

#include "chore/Chore.h"
#include "chore/ChoreInst.h"
#include "core/object/Callbacks.h"
#include "core/object/FunctionBase.h"
#include "core/text/String.h"
#include "playback/PlaybackController.h"

namespace
{
constexpr char kIdleBackgroundSlotText[] = "Idle Defaults: Background Slot";
constexpr int32_t kIdleSlotKeyCount = IdleInstance::kLastSlotWithDefaults - IdleInstance::kBackgroundSlot;

// The ten idle slots' keys (the prefix below and the slot's number), as constant text: building
// them as Strings took ten heap blocks in a static constructor before main.
constexpr const char* kIdleSlotKeys[kIdleSlotKeyCount] = {
    "Idle Defaults: Idle Slot 1",  "Idle Defaults: Idle Slot 2", "Idle Defaults: Idle Slot 3",
    "Idle Defaults: Idle Slot 4",  "Idle Defaults: Idle Slot 5", "Idle Defaults: Idle Slot 6",
    "Idle Defaults: Idle Slot 7",  "Idle Defaults: Idle Slot 8", "Idle Defaults: Idle Slot 9",
    "Idle Defaults: Idle Slot 10",
};

// The key text of a slot that has defaults; null for any other slot.
const char* IdleSlotKeyText(int32_t slot)
{
    if (slot == IdleInstance::kBackgroundSlot)
        return kIdleBackgroundSlotText;
    if (slot > IdleInstance::kBackgroundSlot && slot <= IdleInstance::kLastSlotWithDefaults)
        return kIdleSlotKeys[slot - IdleInstance::kBackgroundSlot - 1];
    return nullptr;
}

// The fade modes of a controller: linear, eased.
constexpr int32_t kIdleLinearFadeMode = 0;
constexpr int32_t kIdleEasedFadeMode = 1;

// Times within this of -1 mean "the slot's transition time"; within it of 0, "at once".
constexpr float kIdleTimeTolerance = 0.000001f;

bool IdleTimeNearUnset(float time)
{
    return time >= -1.0f - kIdleTimeTolerance && time <= -1.0f + kIdleTimeTolerance;
}

bool IdleTimeNearZero(float time)
{
    return time >= -kIdleTimeTolerance && time <= kIdleTimeTolerance;
}

// The list's controllers, the list emptied: stopping and killing them runs callbacks, which may
// play or stop in the same slot.
DCArray<Ptr<PlaybackController>> TakeAllIdleControllers(DCArray<Ptr<PlaybackController>>& list)
{
    DCArray<Ptr<PlaybackController>> taken(list);
    list.Truncate(0);
    return taken;
}

// A slot value: the instance's own when set, else the slot defaults' when there are some and it is
// set there, else the built-in one.
template <class Read, class T>
T ResolveIdleSlotValue(const IdleSlotDefaults& own, const IdleSlotDefaults* defaults, Read read, T unset, T builtIn)
{
    if (read(own) != unset)
        return read(own);
    if (defaults != nullptr && read(*defaults) != unset)
        return read(*defaults);
    return builtIn;
}

void StopAndKillIdleController(PlaybackController* controller)
{
    if (controller == nullptr)
        return;
    controller->Stop();
    controller->Kill();
}
} // namespace

const String kIdleBackgroundSlotKey(kIdleBackgroundSlotText);
const String kIdleSlotKeyPrefix("Idle Defaults: Idle Slot ");

String IdleSlotDefaultsKey(int32_t slot)
{
    const char* text = IdleSlotKeyText(slot);
    return text != nullptr ? String(text) : String();
}

IdleInstance::IdleInstance(int32_t slot) : mOverrides(IdleSlotDefaults::MakeUnset()), miSlot(slot)
{
    miNextPriority = ResolveBasePriority();
}

IdleInstance::~IdleInstance()
{
    StopAll();
}

IdleSlotDefaults* IdleInstance::GetSlotDefaults() const
{
    const char* key = IdleSlotKeyText(miSlot);
    return key == nullptr ? nullptr : FindIdleSlotDefaults(Symbol(key));
}

float IdleInstance::ResolveTransitionTime(IdleTransitionSettings IdleSlotDefaults::*which) const
{
    return ResolveIdleSlotValue(
        mOverrides, GetSlotDefaults(), [which](const IdleSlotDefaults& d) { return (d.*which).mTransitionTime; },
        IdleTransitionSettings::kUnsetTime, IdleTransitionSettings::kDefaultTime);
}

int32_t IdleInstance::ResolveTransitionStyle(IdleTransitionSettings IdleSlotDefaults::*which) const
{
    return ResolveIdleSlotValue(
        mOverrides, GetSlotDefaults(), [which](const IdleSlotDefaults& d) { return (d.*which).mTransitionStyle; },
        static_cast<int32_t>(IdleTransitionSettings::eStyle_UseDefault),
        static_cast<int32_t>(IdleTransitionSettings::eStyle_Ease));
}

int32_t IdleInstance::ResolveBasePriority() const
{
    return ResolveIdleSlotValue(
        mOverrides, GetSlotDefaults(), [](const IdleSlotDefaults& d) { return d.mBasePriority; },
        IdleSlotDefaults::kUnsetBasePriority, IdleSlotDefaults::kDefaultBasePriority);
}

bool IdleInstance::IsActive() const
{
    return mpCurrentController || mFadingInControllers.GetSize() > 0 || mFadingOutControllers.GetSize() > 0;
}

void IdleInstance::RemoveDelegatesFrom(const DCArray<Ptr<PlaybackController>>& controllers)
{
    for (int32_t i = 0; i < controllers.GetSize(); ++i)
        if (PlaybackController* controller = controllers[i].Get())
            controller->GetFadeDoneCallbacks().RemoveCallbacksOfObject(this);
}

void IdleInstance::AddFadeDoneDelegate(PlaybackController& controller,
                                       void (IdleInstance::*method)(PlaybackController*))
{
    FunctionBase* delegate = NewMethodDelegate<IdleInstance, PlaybackController*>(this, method);
    if (delegate != nullptr && !controller.GetFadeDoneCallbacks().AddCallback(delegate))
        delete delegate;
}

Ptr<PlaybackController> IdleInstance::StartIdleController(Chore& chore)
{
    Ptr<PlaybackController> controller(PlaybackController::New());
    if (!controller)
        return controller;
    const int32_t priority = miNextPriority++;
    Ptr<ChoreInst> inst;
    chore.CreateInstance(inst, nullptr, priority, nullptr, controller);
    return controller;
}

void IdleInstance::Play(const Handle<Chore>& hIdle, int32_t style, float time)
{
    Chore* chore = hIdle.IsEmpty() ? nullptr : hIdle.GetObject();
    if (chore == nullptr)
    {
        Stop(style, time);
        return;
    }
    // Whether the slot plays is asked before anything changes.
    IdleTransitionSettings IdleSlotDefaults::*transition =
        IsActive() ? &IdleSlotDefaults::mTransitionDefault : &IdleSlotDefaults::mTransitionInDefault;
    if (style == IdleTransitionSettings::eStyle_UseDefault)
        style = ResolveTransitionStyle(transition);
    if (IdleTimeNearZero(time))
        style = IdleTransitionSettings::eStyle_Immediate;
    if (IdleTimeNearUnset(time))
        time = ResolveTransitionTime(transition);

    // An idle still fading in is no longer promoted when its fade ends; the newest one is.
    RemoveDelegatesFrom(mFadingInControllers);

    if (style == IdleTransitionSettings::eStyle_Immediate)
    {
        Ptr<PlaybackController> controller = StartIdleController(*chore);
        if (!controller)
            return;
        controller->Play();
        controller->mFlags.Set(PlaybackController::eController_Looping);
        OnControllerFadeDone(controller.Get());
        return;
    }
    if (style != IdleTransitionSettings::eStyle_Linear && style != IdleTransitionSettings::eStyle_Ease)
        return;
    Ptr<PlaybackController> controller = StartIdleController(*chore);
    if (!controller)
        return;
    mFadingInControllers.Push(controller);
    AddFadeDoneDelegate(*controller, &IdleInstance::OnControllerFadeDone);
    controller->FadeIn(time, style == IdleTransitionSettings::eStyle_Ease ? kIdleEasedFadeMode : kIdleLinearFadeMode);
    controller->mFlags.Set(PlaybackController::eController_Looping);
}

void IdleInstance::OnControllerFadeDone(PlaybackController* controller)
{
    if (controller == nullptr)
        return;
    // Held here: the lists below may hold the last reference of this instance.
    const Ptr<PlaybackController> promoted(controller);
    controller->GetFadeDoneCallbacks().RemoveCallbacksOfObject(this);

    Ptr<PlaybackController> previous = mpCurrentController;
    if (previous && previous.Get() != controller)
    {
        mpCurrentController = nullptr;
        StopAndKillIdleController(previous.Get());
    }
    // Taken out of the list first: killing a controller runs callbacks that may play in this slot.
    const DCArray<Ptr<PlaybackController>> fadingIn = TakeAllIdleControllers(mFadingInControllers);
    for (int32_t i = 0; i < fadingIn.GetSize(); ++i)
        if (fadingIn[i].Get() != controller)
            StopAndKillIdleController(fadingIn[i].Get());

    mpCurrentController = promoted;
    const int32_t basePriority = ResolveBasePriority();
    controller->SetPriority(basePriority);
    miNextPriority = basePriority + 1;
}

void IdleInstance::Stop(int32_t style, float time)
{
    if (style == IdleTransitionSettings::eStyle_UseDefault)
        style = ResolveTransitionStyle(&IdleSlotDefaults::mTransitionOutDefault);
    if (style == IdleTransitionSettings::eStyle_Immediate)
        time = 0.0f;
    else if (IdleTimeNearUnset(time))
        time = ResolveTransitionTime(&IdleSlotDefaults::mTransitionOutDefault);

    RemoveDelegatesFrom(mFadingInControllers);

    if (time > kIdleTimeTolerance)
    {
        int32_t mode = 0;
        if (style == IdleTransitionSettings::eStyle_Linear)
            mode = kIdleLinearFadeMode;
        else if (style == IdleTransitionSettings::eStyle_Ease)
            mode = kIdleEasedFadeMode;
        else
            return;
        if (mpCurrentController)
        {
            mFadingInControllers.Push(mpCurrentController);
            mpCurrentController = nullptr;
        }
        const DCArray<Ptr<PlaybackController>> ending = TakeAllIdleControllers(mFadingInControllers);
        for (int32_t i = 0; i < ending.GetSize(); ++i)
        {
            PlaybackController* controller = ending[i].Get();
            controller->FadeOut(time, mode);
            // A controller with nothing to fade (its contribution still 0) ends at once without a
            // fade-done call, so it would never leave the list: it is not kept.
            if (!controller->mFlags.Test(PlaybackController::eController_FadingOut))
                continue;
            AddFadeDoneDelegate(*controller, &IdleInstance::OnFadeOutDone);
            mFadingOutControllers.Push(ending[i]);
        }
        return;
    }
    const Ptr<PlaybackController> current = mpCurrentController;
    mpCurrentController = nullptr;
    const DCArray<Ptr<PlaybackController>> ending = TakeAllIdleControllers(mFadingInControllers);
    StopAndKillIdleController(current.Get());
    for (int32_t i = 0; i < ending.GetSize(); ++i)
        StopAndKillIdleController(ending[i].Get());
}

void IdleInstance::OnFadeOutDone(PlaybackController* controller)
{
    if (controller == nullptr)
        return;
    controller->GetFadeDoneCallbacks().RemoveCallbacksOfObject(this);
    for (int32_t i = 0; i < mFadingOutControllers.GetSize(); ++i)
    {
        if (mFadingOutControllers[i].Get() == controller)
        {
            mFadingOutControllers.RemoveElement(i);
            return;
        }
    }
}

void IdleInstance::StopAll()
{
    const Ptr<PlaybackController> current = mpCurrentController;
    mpCurrentController = nullptr;
    const DCArray<Ptr<PlaybackController>> fadingOut = TakeAllIdleControllers(mFadingOutControllers);
    const DCArray<Ptr<PlaybackController>> fadingIn = TakeAllIdleControllers(mFadingInControllers);
    // The killed controllers may outlive the instance (other holders): none keeps a delegate to it.
    RemoveDelegatesFrom(fadingOut);
    RemoveDelegatesFrom(fadingIn);
    StopAndKillIdleController(current.Get());
    for (int32_t i = 0; i < fadingOut.GetSize(); ++i)
        StopAndKillIdleController(fadingOut[i].Get());
    for (int32_t i = 0; i < fadingIn.GetSize(); ++i)
        StopAndKillIdleController(fadingIn[i].Get());
}
