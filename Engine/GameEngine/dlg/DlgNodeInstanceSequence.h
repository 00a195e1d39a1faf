#pragma once

// DlgNodeInstanceSequence: a sequence node at run time. Each visit plays one element, chosen by the
// node's playback mode (authored order or shuffled), its lifetime mode (loop, once, or once and then
// the last element for ever), each element's uses and place and its visibility. The cursor, the
// order with every element's uses left, and the shuffle history live in the run's state property
// set under the node's keys, so the next visit (or a loaded save) continues where this one stopped.
// The chosen element's chain runs nested on the node's own executor. Main thread only.

#include <cstdint>

#include "containers/DCArray.h"
#include "dlg/DlgChildInstance.h"
#include "dlg/DlgElemInstanceData.h"
#include "dlg/DlgNodeInstance.h"
#include "dlg/DlgNodeInstanceOrganizer.h"

class DlgNodeSequence;

class DlgNodeInstanceSequence final : public DlgOrganizedNodeInstance
{
public:
    // One element of the order with its uses left (-1 unlimited, 0 used up).
    class ElemInstance final : public DlgChildInstance
    {
    public:
        ElemInstance(const Ptr<DlgContext>& parent, DlgNode* pNode, const DlgObjID& elemID, int32_t uses);

        DlgSequenceElemInstanceData mData;
    };

    // The state keys' numbers under the node's key owner.
    enum StateKey : int32_t
    {
        eKey_CompleteCycles = 1,
        eKey_CurElemIndex = 2,
        eKey_Finished = 4,
        eKey_FinalShuffle = 5,
        eKey_ElemData = 6,
        eKey_ElemUsesInCycle = 7,
    };

    DlgNodeInstanceSequence(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog, DlgNode* pNode);

    void Init() override;
    bool PeekNextChild(DlgObjID& childID) override;
    void LoadState() override;
    void SaveState() override;
    bool HasSavedState() override;
    void RegisterStateKeys() override;
    // Not while finished: a played-through sequence is hidden.
    bool EvaluateVisibility(DlgStatePropKeyOwner* pOwner, DlgContext* pContext) override;

    DlgObjID ChooseNext(DlgObjID& start, int32_t mode, DlgObjID& childID, bool runVisitors, bool consume,
                        Handle<Dlg>* pDialog) override;

    // A fresh order from the start, every element's uses again from its repeat; the cycle count,
    // the finished mark and the shuffle history stay.
    void ResetElements();

    // A new element instance with the element's starting uses; null when the node is gone.
    Ptr<ElemInstance> CreateElemInstance(const DlgObjID& elemID);
    Ptr<DlgChildInstance> CreateChildInstance(const DlgObjID& elemID) override { return CreateElemInstance(elemID); }
    Ptr<ElemInstance> GetCurrentElem() const;
    bool IsElemPlayable(ElemInstance* pElem);
    bool IsCurrentElemPlayable() { return IsElemPlayable(GetCurrentElem().Get()); }
    // One use of the current element; false when it has none left (nothing changes then).
    bool ConsumeElemUse(bool markUsed);
    bool AdvanceToPlayableElem();
    void BuildElemOrder();
    void LoadOrBuildElemState();
    // Both look the elements up among the node's children, indexed once by the caller.
    bool HasInconsistentElemData(const DlgNodeChildIndex& children);
    bool ElemOrderMatchesNode(const DlgNodeChildIndex& children);

    int32_t mCurElemIndex = 0;
    int32_t mCompleteCycles = 0;
    bool mbFinished = false;
    int32_t mElemUsesInCycle = 0;
    DlgObjID mFinalShuffleID;
    DCArray<Ptr<ElemInstance>> mElemOrder;

private:
    DlgNodeSequence* GetSequence() const;
    // A fresh order, no uses in it yet, saved.
    void RebuildElemOrder();
};

// The starting uses of an element by its repeat: -1 for indefinitely, 1 to 6, and 1 for values
// outside the enumeration (as for one).
int32_t DlgSequenceStartingUses(int32_t repeat);
