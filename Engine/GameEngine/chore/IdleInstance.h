#pragma once

// IdleInstance: one idle slot of a dialog context. It plays one looping idle chore at a time and
// changes idles with a transition (immediate, linear fade or eased fade) whose time, style and the
// slot's base priority resolve from the instance's own overrides, then the slot's defaults in the
// global preferences, then the built-in values.
//
// Each controller the slot started is in one place: fading in (started, not yet promoted), current
// (owns the slot) or fading out (after a stop). A fade-in that ends promotes its controller, which
// stops and kills the current one and every other fading-in one; a fade-out that ends drops its
// controller. The instance holds one counted reference on each of its controllers and follows their
// fades through delegates in their fade-done rings. Main thread only.

#include <cstdint>

#include "chore/IdleSlotDefaults.h"
#include "containers/DCArray.h"
#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"

class Chore;
class PlaybackController;
class String;

class IdleInstance
{
public:
    // Slot numbers with defaults: 1 (the background slot) and 2 to 11 (idle slots 1 to 10).
    static constexpr int32_t kBackgroundSlot = 1;
    static constexpr int32_t kLastSlotWithDefaults = 11;

    explicit IdleInstance(int32_t slot);
    ~IdleInstance();
    IdleInstance(const IdleInstance&) = delete;
    IdleInstance& operator=(const IdleInstance&) = delete;

    // Plays the idle in the slot; style eStyle_UseDefault and time -1 take the slot's transition
    // (the in transition on a silent slot, the between transition otherwise). An idle that cannot be
    // loaded stops the slot with the same style and time instead.
    void Play(const Handle<Chore>& hIdle, int32_t style, float time);
    // Stops the slot; style eStyle_UseDefault and time -1 take the slot's out transition. Immediate
    // (style 2, or a time of 0 or less) ends it at once; a positive time fades every playing idle out.
    void Stop(int32_t style, float time);
    // Stops and kills every controller of the slot at once.
    void StopAll();
    // Whether any controller is current, fading in or fading out.
    bool IsActive() const;

    // The slot's record in the global preferences (through their parents); null without one.
    IdleSlotDefaults* GetSlotDefaults() const;

    // Fade-done delegates: the fade-in of `controller` ended (it becomes current) and its fade-out
    // ended (it leaves the slot).
    void OnControllerFadeDone(PlaybackController* controller);
    void OnFadeOutDone(PlaybackController* controller);

    // The resolved values (overrides, then slot defaults, then built-in).
    float ResolveTransitionTime(IdleTransitionSettings IdleSlotDefaults::*which) const;
    int32_t ResolveTransitionStyle(IdleTransitionSettings IdleSlotDefaults::*which) const;
    int32_t ResolveBasePriority() const;

    int32_t GetSlot() const { return miSlot; }
    int32_t GetNextPriority() const { return miNextPriority; }
    PlaybackController* GetCurrentController() const { return mpCurrentController.Get(); }
    const DCArray<Ptr<PlaybackController>>& GetFadingInControllers() const { return mFadingInControllers; }
    const DCArray<Ptr<PlaybackController>>& GetFadingOutControllers() const { return mFadingOutControllers; }

    // The instance's own values, all unset when made; every resolution reads them first.
    IdleSlotDefaults mOverrides;

private:
    // A new controller playing nothing yet with the chore's instance at the next priority; null
    // when no controller could be had.
    Ptr<PlaybackController> StartIdleController(Chore& chore);
    // Takes this instance's delegates out of the fade-done rings of the controllers.
    void RemoveDelegatesFrom(const DCArray<Ptr<PlaybackController>>& controllers);
    void AddFadeDoneDelegate(PlaybackController& controller, void (IdleInstance::*method)(PlaybackController*));

    Ptr<PlaybackController> mpCurrentController;
    DCArray<Ptr<PlaybackController>> mFadingInControllers;
    DCArray<Ptr<PlaybackController>> mFadingOutControllers;
    int32_t miNextPriority = 0;
    int32_t miSlot = 0;
};

// Owned by its group: Ptr counts nothing.
inline void PtrModifyRefCount(IdleInstance*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<IdleInstance>)
{
    return "IdleInstance";
}

// The property keys of the slot defaults: the background slot's, and the prefix of the ten idle
// slots' keys (followed by the idle slot's decimal index, 1 to 10). Made before the engine starts.
extern const String kIdleBackgroundSlotKey;
extern const String kIdleSlotKeyPrefix;

// The key of a slot number's defaults; empty for a slot without defaults.
String IdleSlotDefaultsKey(int32_t slot);
