#pragma once

// DlgVisitorNodeFinderCrit: records the nodes a run reaches that pass its criteria, in the order
// reached; with stop-at-first it halts the run at the first one (the node instance is asked to stop
// and a halt request heads the run's requests). Evaluations read what it found.

#include "containers/DCArray.h"
#include "dlg/DlgContextVisitor.h"
#include "dlg/DlgNodeCriteria.h"
#include "dlg/DlgRequestList.h"

class DlgVisitorNodeFinderCrit final : public DlgContextVisitor
{
public:
    void VisitNodeInstance(const Ptr<DlgNodeInstance>& instance) override;

    DlgNodeCriteria mCriteria;
    DCArray<DlgObjIDAndDlg> mFoundNodes;
    bool mbStopAtFirst = true;
};

class DlgVisitorNodeFinderCritFactory final : public DlgContextVisitorFactory
{
public:
    Ptr<DlgContextVisitor> Create() override;
    // The one factory of the kind.
    static DlgVisitorNodeFinderCritFactory& Get();
};
