#pragma once

// DlgNodeInstanceOrganizer: the part of a node instance that picks one chain among the node's
// children (a sequence element, a conditional case) and runs it as a dialog instance nested below
// the node, on an executor of its own. The kind says which chain (ChooseNext); UpdateOrganized is
// the step that starts it on entry and then advances it until it ends. Main thread only.

#include <cstdint>

#include "core/object/DlgObjID.h"
#include "dlg/DlgNodeInstance.h"
#include "dlg/DlgRunExecutor.h"
#include "resources/Handle.h"

class Dlg;
class DlgInstance;
class DlgNodeInstance;

class DlgNodeInstanceOrganizer
{
public:
    DlgNodeInstanceOrganizer() = default;
    virtual ~DlgNodeInstanceOrganizer() = default;
    DlgNodeInstanceOrganizer(const DlgNodeInstanceOrganizer&) = delete;
    DlgNodeInstanceOrganizer& operator=(const DlgNodeInstanceOrganizer&) = delete;

    // The first node of the chain to run next (the null id when none), also written to start; the
    // child that owns it in childID; the dialog that holds it in *pDialog when asked. runVisitors:
    // the chosen child's context runs its visitors; consume: the choice is used up (the kinds say
    // what that marks).
    virtual DlgObjID ChooseNext(DlgObjID& start, int32_t mode, DlgObjID& childID, bool runVisitors, bool consume,
                                Handle<Dlg>* pDialog) = 0;

    // The step after the common prologue: on entry the visit is counted (modes 1 and 3) and the
    // chosen chain started at once; while it runs the executor advances it. The node's new state.
    int32_t UpdateOrganized(DlgNodeInstance& node);

    // The nested instance when exactly one runs, else null.
    Ptr<DlgInstance> GetSoleInstance() const;
    // The innermost node instance that runs in the nested chain; null when none runs.
    Ptr<DlgNodeInstance> GetNestedActiveInstance() const;

    DlgExecutor mExecutor;
};

// A node instance whose step is the organizer's (sequences and conditionals): the common prologue,
// then UpdateOrganized; stopping stops the nested run; the sub-instance and the active instance are
// the nested run's.
class DlgOrganizedNodeInstance : public DlgNodeInstance, public DlgNodeInstanceOrganizer
{
public:
    using DlgNodeInstance::DlgNodeInstance;

    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int32_t Update() override;
    // The innermost node instance of the nested run; null before one runs.
    void GetActiveInstance(Ptr<DlgNodeInstance>& out) override;
    void Stop() override;
    Ptr<DlgInstance> GetSubInstance() override;
};
