#pragma once

// StyleIdleManager: plays the style idles of one agent, embedded in the agent's Style module
// (chore/Style.h) and stepped once per frame as a Periodic. Idles play in slots: kind 1 in the
// slot keyed "Style Guide", kind 2 in "Style Guide2", every other kind in the slot with the empty
// key. A slot has at most one current idle; a new one replaces it by a cross-fade: the new
// controller gets the old one's priority + 1 and fades in, and once its fade-in is done the old
// one fades out within 0.01 s; when the last replaced idle has stopped, the current one returns to
// the base priority. While a slot's transitions instance (chore/StyleIdleTransitionsResInst.h) is
// attached and has transition properties, the chore's contribution curves drive the incoming and
// outgoing idles instead, and the manager only cuts outgoing idles whose contribution reached zero.
//
// An idle is an animation or a chore resource, or the name of a style idle entry: a property set
// in the agent's style idle set (the project agent map's) naming the idle, its transition settings,
// and the agent's talking idle and mumble-mouth animation.
//
// Main thread only.

#include <cstdint>

#include "chore/StyleIdleTransitionsResInst.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/memory/PooledAllocation.h"
#include "core/object/Periodic.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "playback/PlaybackController.h"
#include "resources/Handle.h"

class Agent;
class AnimOrChore;
class FunctionBase;
class PropertySet;
class Style;
class TransitionMap;

class StyleIdleManager : public Periodic
{
public:
    // The object data of every controller made current in a slot (empty name): the controller it
    // replaced, until that one is faded out or stops, and the slot key. One is made and freed with
    // every idle change, so it comes from the small-block pools rather than the main heap.
    //
    // The replaced controller is not counted here: the slot's outgoing list holds it for as long as
    // a record names it. What takes it out of that list while the manager lives clears the records
    // that name it (OnIdleStopped, which StopTransition runs too, and emptying the slot), so a
    // record never reaches a controller that may have been deleted, and a stopped idle is not kept
    // alive until the next change.
    struct FadeData
    {
        PlaybackController* mpPrevController = nullptr;
        Symbol mSlot;

        POOLED_ALLOCATION("StyleIdleManager::FadeData")
    };

    static constexpr int32_t kBaseIdlePriority = -600;
    static constexpr float kDefaultFadeTime = 0.5f;
    static constexpr float kQuickFadeOutTime = 0.01f;
    // Fade times below this ask for the entry's override or the preference (callers pass -1).
    static constexpr float kFadeTimeNotGiven = -1e-6f;
    static constexpr float kZeroContribution = 1e-6f;
    static constexpr int32_t kLinearFade = 0;
    static constexpr int32_t kEasedFade = 1;

    using ControllerMap = Map<Symbol, Ptr<PlaybackController>>;
    using OutgoingMap = Map<Symbol, DCArray<Ptr<PlaybackController>>>;
    // The transitions instances count no references (they belong to their resource controllers).
    using TransitionsMap = Map<Symbol, Ptr<StyleIdleTransitionsResInst>>;

    StyleIdleManager() = default;
    // Shares the controllers and transitions instances of the other manager, and its Style.
    StyleIdleManager(const StyleIdleManager& other);
    StyleIdleManager& operator=(const StyleIdleManager&) = delete;
    // Stops and kills every idle and detaches every transitions instance.
    ~StyleIdleManager() override;

    // The slot key of a kind: "Style Guide" for 1, "Style Guide2" for 2, else the empty Symbol.
    static Symbol SlotOfKind(int32_t kind);

    // Plays the idle the name designates (a resource name or a style idle entry) in the slot of the
    // kind; "" and " " empty the slot. A fade time below kFadeTimeNotGiven asks for the configured
    // one. False while the slot's transition runs or when an entry cannot be resolved.
    bool PlayStyleIdle(int32_t kind, const String& name, Agent* pAgent, float fadeTime,
                       StyleIdleTransitionsResInst* pTransitions);
    // Starts the idle in the slot and makes it the current one; null when the slot already plays
    // it or the idle has neither a loadable animation nor a loadable chore.
    Ptr<PlaybackController> PlayIdle(const AnimOrChore& idle, int32_t priority, Agent* pAgent, float fadeTime,
                                     int32_t fadeMode, const Handle<TransitionMap>& hTransitionMap, Symbol slot,
                                     bool syncTime, StyleIdleTransitionsResInst* pTransitions);
    // The slot's transitions instance plays the idle of a transition (slots of kinds 1 and 2 only).
    void PlayTransitionIdle(Symbol slot, const String& name);
    // Ends a running transition at once: the current idle at full contribution, the outgoing gone.
    void StopTransition(Symbol slot);

    void SetTransitions(Symbol slot, StyleIdleTransitionsResInst* pInstance);
    void ClearTransitions(Symbol slot);
    StyleIdleTransitionsResInst* GetTransitions(Symbol slot) const;

    Symbol GetIdleName(Symbol slot) const;
    PlaybackController* GetIdleController(Symbol slot) const;
    // The controllers the slot's current idle replaced that have not stopped yet, oldest first.
    const DCArray<Ptr<PlaybackController>>* GetOutgoingControllers(Symbol slot) const;

    // Cuts, per transitioning slot, the oldest outgoing idle once its contribution is zero.
    void Update() override;

    // Every transitions instance watching the set leaves it.
    void ReleasePropertySetTransitions(PropertySet* pProps);

    // The entry's transition time: its override, a negative one replaced by the preference.
    static void GetTransitionTime(PropertySet& entry, float& time);

    void OnIdleFadeDone(PlaybackController* controller);
    void OnIdleStopped(PlaybackController* controller);

    ControllerMap mCurrentControllers;
    OutgoingMap mOutgoingControllers;
    TransitionsMap mTransitions;
    Style* mpStyle = nullptr;

private:
    // Makes the controller, which PlayIdle has just made, the slot's idle; `entry` is the slot's
    // entry of mCurrentControllers when PlayIdle found one (entries are never erased while the
    // manager lives), else the end of the map.
    void SetIdleController(Symbol slot, ControllerMap::iterator entry, const Ptr<PlaybackController>& controller,
                           bool syncTime, StyleIdleTransitionsResInst* pTransitions);
    // The fade-in of the controller is done: the idles it replaced fade out quickly.
    void FadeOutPrevious(PlaybackController* controller);
    void EndTransition(StyleIdleTransitionsResInst* pInstance);
    void DetachTransitions(Symbol slot);
    void ClearSlot(Symbol slot);
    void Unhook(PlaybackController* controller);
    void UnhookStopAndKill(PlaybackController* controller);
    Agent* StyleAgent() const;
    // The manager's delegates leave a controller's rings: a few are kept for the next idle, which
    // takes the same two delegates, and the rest are deleted.
    void KeepOrDeleteDelegates(FunctionBase* pDetached);
    void KeepOrDeleteChain(FunctionBase* pDetached);
    // Takes the delegate among the spares when it is of the manager's kind and there is room.
    bool KeepSpareDelegate(FunctionBase* pDelegate);
    // The manager's delegates leave the ring, kept or deleted as above.
    void DetachManagerDelegates(Callbacks& ring);
    // Adds the manager's delegate calling `method` to a ring of a controller the manager has just
    // made, which holds none of the manager's delegates yet.
    void AddManagerDelegate(Callbacks& ring, void (StyleIdleManager::*method)(PlaybackController*));
    // The same with a new delegate, when no spare is left.
    void AddNewManagerDelegate(Callbacks& ring, void (StyleIdleManager::*method)(PlaybackController*));

    // Delegates taken off controllers' rings, chained through mpNext, ready to be added again.
    FunctionBase* mpSpareDelegates = nullptr;
    int32_t mSpareDelegateCount = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<StyleIdleManager::FadeData>)
{
    return "StyleIdleManager::FadeData";
}
template <>
MetaClassDescription* GetMetaClassDescription<StyleIdleManager::FadeData>();
