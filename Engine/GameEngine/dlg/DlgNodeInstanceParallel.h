#pragma once

// DlgNodeInstanceParallel: a parallel node at run time. The elements visible on entry each run
// their chain nested on an executor of their own; within a frame the executors advance one after
// the other in element order, and the node finishes once every one of them is empty. The set of
// elements is fixed on entry; the node keeps nothing between visits. Main thread only.

#include "containers/DCArray.h"
#include "dlg/DlgChildInstance.h"
#include "dlg/DlgElemInstanceData.h"
#include "dlg/DlgNodeInstance.h"
#include "dlg/DlgRunExecutor.h"

class DlgNodeParallel;

class DlgNodeInstanceParallel final : public DlgNodeInstance
{
public:
    class ElemInstance final : public DlgChildInstance
    {
    public:
        ElemInstance(const Ptr<DlgContext>& parent, DlgNode* pNode, const DlgObjID& elemID);

        DlgParallelElemInstanceData mData;
    };

    using DlgNodeInstance::DlgNodeInstance;
    ~DlgNodeInstanceParallel() override;

    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    void Init() override;
    int32_t Update() override;
    void Stop() override;
    // The first element's nested instance when it runs exactly one, else null.
    Ptr<DlgInstance> GetSubInstance() override;
    // Whether any element's chain, or else the node's continuation, meets the node's demand.
    bool EvaluateDownstream() override;

    // A new element instance; null when the node is gone.
    Ptr<ElemInstance> CreateElemInstance(const DlgObjID& elemID);
    Ptr<DlgChildInstance> CreateChildInstance(const DlgObjID& elemID) override { return CreateElemInstance(elemID); }

    int32_t GetElemCount() const { return mElemInstances.GetSize(); }
    const DlgExecutor& GetElemExecutor(int32_t index) const { return *mElemExecutors[index]; }

private:
    DlgNodeParallel* GetParallel() const;
    // Deletes the element executors (stopping their runs) and empties both arrays.
    void ReleaseElements();

    DCArray<Ptr<ElemInstance>> mElemInstances;
    // At the same indexes as the element instances; owned: deleted with the instance.
    DCArray<Ptr<DlgExecutor>> mElemExecutors;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgNodeInstanceParallel::ElemInstance>)
{
    return "DlgNodeInstanceParallel::ElemInstance";
}
