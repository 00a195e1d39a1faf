#pragma once

// StyleIdleTransitionsResInst: what a style idle transitions resource ("trans") keeps while its
// chore plays, as the object data of the chore's resource controller. It is the transitions
// instance of one style idle slot of the agent's style idle manager: it mirrors the chore's control
// values into keys of the agent's property set, lets the incoming and outgoing contribution curves
// drive the idle controllers that the manager cross-fades (through contribution sync values of
// the chore agent instance), and starts and ends transition idles at the marks of the transition
// curve. Main thread only.

#include "chore/ChoreAgentInst.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

class PlaybackController;
class PropertySet;
class StyleIdleManager;
class StyleIdleTransitionsRes;
template <class T>
class KeyframedValue;
class Animation;

class StyleIdleTransitionsResInst
{
public:
    // The marks of the transition curve.
    static constexpr const char* kStartMark = ":Start Transition";
    static constexpr const char* kEndMark = ":End Transition";

    StyleIdleTransitionsResInst() = default;
    // Shares the resource, manager, sync values, agent instance and curves with the source and
    // holds the controller once more.
    StyleIdleTransitionsResInst(const StyleIdleTransitionsResInst& other);
    StyleIdleTransitionsResInst& operator=(const StyleIdleTransitionsResInst&) = delete;
    virtual ~StyleIdleTransitionsResInst();

    // The resource's guide name, ":" and the word; empty without a resource.
    String GetKeyName(const char* word) const;
    // While transitioning, the transition value before its first ':' (all of it without one).
    String GetTransitionIdleName() const;
    // The slot key the instance serves: the Symbol of the resource's guide name (empty without one).
    Symbol GetGuideSymbol() const;

    void SetManager(StyleIdleManager* pManager) { mpManager = pManager; }
    void ClearManager() { mpManager = nullptr; }
    StyleIdleManager* GetManager() const { return mpManager; }

    // Bind an idle controller to the incoming or outgoing contribution curve (null unbinds); a new
    // incoming controller starts at no contribution.
    void SetIncomingController(const Ptr<PlaybackController>& controller);
    void SetOutgoingController(const Ptr<PlaybackController>& controller);
    // The manager reports an idle controller that stopped: it leaves the curve it was bound to.
    void OnIdleControllerStopped(PlaybackController* controller);

    PropertySet* GetTransitionProperties() const { return mpIdleTransProperties; }
    // Another set than the one held loses this instance's key callbacks first.
    void SetTransitionProperties(PropertySet* pProps);
    void ReleaseTransitionProperties();
    // Leaves the property set, the sync values, the manager and the resource controller.
    void Detach();

    // The incoming or outgoing sync value (a replaced one is unlinked and freed).
    void SetIncomingSyncValue(ChoreAgentInst::SyncValue* pValue);
    void SetOutgoingSyncValue(ChoreAgentInst::SyncValue* pValue);
    // Frees the unbound sync values and forgets the agent instance and the curves.
    void ReleaseSyncValues();
    // The chore's curve of the slot's idle key ("Style Idle" or "Style Idle2"), when it has one.
    void FindStyleIdleTrack();
    // Keeps the transition curve and rewrites its marks against the idle curve (see the .cpp).
    void SetTransitionTrack(KeyframedValue<String>* pTrack);

    // Key callbacks and the resource controller's stopped callback.
    void OnIncomingContributionChanged(float value) { mfIncomingContribution = value; }
    void OnOutgoingContributionChanged(float value) { mfOutgoingContribution = value; }
    void OnTransitionChanged(String value);
    void OnControllerStopped(PlaybackController* controller);

    StyleIdleTransitionsRes* mpIdleTransRes = nullptr;
    StyleIdleManager* mpManager = nullptr;
    float mfIncomingContribution = 0.0f;
    float mfOutgoingContribution = 1.0f;
    String mTransitionValue;
    bool mTransitioning = false;
    PropertySet* mpIdleTransProperties = nullptr;
    ChoreAgentInst::SyncValue* mpIncomingSyncValue = nullptr;
    ChoreAgentInst::SyncValue* mpOutgoingSyncValue = nullptr;
    ChoreAgentInst* mpAgentInst = nullptr;
    KeyframedValue<String>* mpStyleIdleTrack = nullptr;
    KeyframedValue<String>* mpTransitionTrack = nullptr;
    Ptr<PlaybackController> mpController;

private:
    // At a start mark: the idle key that comes next after the chore's time, when a later transition
    // key follows it; empty otherwise.
    String NextTransitionIdleName() const;
    void SetController(ChoreAgentInst::SyncValue* pValue, const Ptr<PlaybackController>& controller, bool incoming);
    void ReplaceSyncValue(ChoreAgentInst::SyncValue*& pCurrent, ChoreAgentInst::SyncValue* pValue);
};

// Rewrites the marks of a transition curve against the idle curve: the first key becomes a plain
// end mark at time 0 (inserted when the first key lies later); every later end mark names the idle
// in force at its time, and every start mark but the last key's the idle that comes next when that
// idle key comes before the next transition key, else the idle in force. A second run changes
// nothing.
// The control value of that name when it is a keyframed string; another value type is refused with
// a console line naming `what`.
KeyframedValue<String>* FindStringControlTrack(Animation& control, const char* name, const char* what);

void RewriteTransitionMarks(const KeyframedValue<String>& idle, KeyframedValue<String>& transition);

// Instances live as the resource controller's object data; Ptr counts nothing.
inline void PtrModifyRefCount(StyleIdleTransitionsResInst*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<StyleIdleTransitionsResInst>)
{
    return "StyleIdleTransitionsResInst";
}
template <>
MetaClassDescription* GetMetaClassDescription<StyleIdleTransitionsResInst>();
