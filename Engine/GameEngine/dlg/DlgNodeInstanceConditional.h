#pragma once

// DlgNodeInstanceConditional: a conditional node at run time. It takes the first case, in the
// node's case order, whose conditions pass, and runs that case's chain nested on its own executor;
// it finishes when that run ends, or at once when no case passes. One case instance per case keeps
// the run-time state of the case's conditions (timers, died-off marks) until the cases are reset.
// DlgNodeInstanceCancelChoices withdraws the choices the run offers and finishes at once.
// Main thread only.

#include "containers/Map.h"
#include "dlg/DlgChildInstance.h"
#include "dlg/DlgNodeInstance.h"
#include "dlg/DlgNodeInstanceOrganizer.h"
#include "meta/MetaFwd.h"

class DlgNodeConditional;

class DlgConditionalCaseInstance final : public DlgChildInstance
{
public:
    using DlgChildInstance::DlgChildInstance;
};

class DlgNodeInstanceConditional final : public DlgOrganizedNodeInstance
{
public:
    using CaseMap = Map<DlgObjID, Ptr<DlgConditionalCaseInstance>, DlgObjIDLess>;

    using DlgOrganizedNodeInstance::DlgOrganizedNodeInstance;

    void Init() override;
    bool PeekNextChild(DlgObjID& childID) override;

    // The first passing case's chain start (the null id when none passes).
    DlgObjID ChooseNext(DlgObjID& start, int32_t mode, DlgObjID& childID, bool runVisitors, bool consume,
                        Handle<Dlg>* pDialog) override;
    DlgObjID ChooseCase(DlgObjID& start, int32_t mode, DlgObjID& caseID, bool runVisitors, bool consume,
                        Handle<Dlg>* pDialog)
    {
        return ChooseNext(start, mode, caseID, runVisitors, consume, pDialog);
    }

    // Fresh case instances (fresh condition state) for every case; a running case chain goes on.
    void ResetCaseElements();
    // A new case instance; null when the node is gone.
    Ptr<DlgConditionalCaseInstance> CreateCaseInstance(const DlgObjID& caseID);
    Ptr<DlgChildInstance> CreateChildInstance(const DlgObjID& caseID) override { return CreateCaseInstance(caseID); }

    const CaseMap& GetCaseInstances() const { return mCaseInstances; }

private:
    DlgNodeConditional* GetConditional() const;

    CaseMap mCaseInstances;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgConditionalCaseInstance>)
{
    return "DlgConditionalCaseInstance";
}

class DlgNodeInstanceCancelChoices final : public DlgNodeInstance
{
public:
    using DlgNodeInstance::DlgNodeInstance;
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int32_t Update() override;
};
