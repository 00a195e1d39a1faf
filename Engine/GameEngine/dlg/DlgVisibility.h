#pragma once

// The run-time side of a dialog object's visibility conditions: each node, child, choice and case
// instance has one. It tests the object's rule, died-off state, downstream demand and script
// against the running dialog, and keeps the died-off state in the run's state property set under
// the object's key 256 ("<id> vis died off"), so a died-off object stays hidden in every later run
// that shares the state. Main thread only.

#include "core/object/DlgObjID.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/Symbol.h"
#include "dlg/DlgVisibilityConditions.h"

class DlgContext;
class DlgStatePropKeyOwner;

// The state id of the died-off key of a node or child.
inline constexpr int32_t kDlgDiedOffStateID = 256;

// The object's died-off key, made once per object.
Symbol EnsureDiedOffKey(DlgStatePropKeyOwner& owner, const DlgObjID& id);

class DlgVisibilityConditionsOwnerInstance
{
public:
    explicit DlgVisibilityConditionsOwnerInstance(DlgVisibilityConditions* pConditions) : mpConditions(pConditions) {}
    virtual ~DlgVisibilityConditionsOwnerInstance() = default;
    DlgVisibilityConditionsOwnerInstance(const DlgVisibilityConditionsOwnerInstance&) = delete;
    DlgVisibilityConditionsOwnerInstance& operator=(const DlgVisibilityConditionsOwnerInstance&) = delete;

    // Every part is evaluated (rule, died-off, downstream, script); an object without conditions is
    // visible. A script that fails or returns nothing never hides the object. The context (whose
    // state set holds the died-off state) is the caller's to keep alive: nothing here counts it.
    virtual bool EvaluateVisibility(DlgStatePropKeyOwner* pOwner, DlgContext* pContext);
    // Whether the demanded node kinds are still reachable; this base: true.
    virtual bool EvaluateDownstream() { return true; }

    // The object has run: with dies-off conditions, it is died off from now on in the run's state.
    void MarkDiedOff(DlgStatePropKeyOwner* pOwner, DlgContext* pContext);
    bool HasDiedOffKey(DlgStatePropKeyOwner* pOwner, DlgContext* pContext) const;
    void LoadDiedOff(DlgStatePropKeyOwner* pOwner, DlgContext* pContext);
    void SaveDiedOff(DlgStatePropKeyOwner* pOwner, DlgContext* pContext);

    bool IsDiedOff() const { return mbDiedOff; }
    // Whether EvaluateVisibility may change anything beyond its answer: a rule, a downstream demand
    // and a script run code of their own; the died-off state it loads feeds only the answer.
    bool VisibilityTestHasEffects() const
    {
        const DlgVisibilityConditions* conditions = mpConditions.Get();
        return conditions != nullptr &&
               (conditions->mFlags.Test(DlgVisibilityConditions::eHasVisRule) ||
                conditions->mDownstreamVisCond.mNodeTypeFlags.mFlags != 0 || !conditions->mScriptVisCond.empty());
    }
    // Whether MarkDiedOff would mark anything: the object has conditions that die off.
    bool CanDieOff() const
    {
        const DlgVisibilityConditions* conditions = mpConditions.Get();
        return conditions != nullptr && conditions->mbDiesOff;
    }

private:
    bool mbDiedOff = false;
    WeakPtr<DlgVisibilityConditions> mpConditions;
};

// A visibility script's verdict: false when a result reads "false" or "nil" in any case. A text
// without "return " is run as an expression.
bool EvaluateDlgVisibilityScript(const String& script);
