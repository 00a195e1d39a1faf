#include "dlg/DlgNodeInstanceSequence.h"

#include "dlg/DlgContainers.h"
#include "dlg/DlgContextHold.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgInstance.h"
#include "properties/PropertySet.h"
#include "script/host/ScriptManagerState.h"

namespace
{
using SeqElem = DlgNodeSequence::Element;

// Key numbers with the names their keys continue the node id with.
struct DlgSequenceKeyName
{
    int32_t mNumber;
    const char* mName;
};
constexpr DlgSequenceKeyName kDlgSequenceKeys[] = {
    {DlgNodeInstanceSequence::eKey_CompleteCycles, "complete cycles"},
    {DlgNodeInstanceSequence::eKey_CurElemIndex, "cur elem index"},
    {DlgNodeInstanceSequence::eKey_Finished, "finished"},
    {DlgNodeInstanceSequence::eKey_FinalShuffle, "final shuffle"},
    {DlgNodeInstanceSequence::eKey_ElemData, "elem data"},
    {DlgNodeInstanceSequence::eKey_ElemUsesInCycle, "elem uses in cycle"},
};

// Draws that may land on the element to avoid before the next other index is taken instead: the
// shuffle then ends on a bounded number of draws whatever the generator gives.
constexpr int32_t kDlgShuffleAvoidDraws = 16;

SeqElem* FindSequenceElement(DlgNodeSequence* node, const DlgObjID& id)
{
    return static_cast<SeqElem*>(FindDlgChildOfNode(node, id));
}

template <class T>
void LoadDlgSequenceKey(PropertySet& state, const Symbol& key, T& member)
{
    if (key == Symbol())
        return;
    if (const T* value = state.GetKeyValue<T>(key))
        member = *value;
}
} // namespace

int32_t DlgSequenceStartingUses(int32_t repeat)
{
    if (repeat == SeqElem::eIndefinitely)
        return -1;
    if (repeat >= SeqElem::eOne && repeat <= SeqElem::eSix)
        return repeat - 1;
    return 1;
}

DlgNodeInstance* DlgNodeSequence::CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog)
{
    return MakeDlgNodeInstance<DlgNodeInstanceSequence>(pParent, dialog, this);
}

DlgNodeInstanceSequence::ElemInstance::ElemInstance(const Ptr<DlgContext>& parent, DlgNode* pNode,
                                                    const DlgObjID& elemID, int32_t uses)
    : DlgChildInstance(parent, Handle<Dlg>(), pNode, elemID)
{
    mData.mElemID = elemID;
    mData.miCurNumUsesRemaining = uses;
}

DlgNodeInstanceSequence::DlgNodeInstanceSequence(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog,
                                                 DlgNode* pNode)
    : DlgOrganizedNodeInstance(parent, dialog, pNode)
{
}

DlgNodeSequence* DlgNodeInstanceSequence::GetSequence() const
{
    return static_cast<DlgNodeSequence*>(GetNode());
}

void DlgNodeInstanceSequence::Init()
{
    const DlgContextHold hold(*this);
    DlgNodeInstance::Init();
    SetState(eDlgNodeState_Entered);
    mCurElemIndex = 0;
    mCompleteCycles = 0;
    mElemUsesInCycle = 0;
    mbFinished = false;
    mFinalShuffleID = DlgObjID();
    RegisterStateKeys();
    LoadOrBuildElemState();
    DlgObjID start;
    DlgObjID child;
    ChooseNext(start, eDlgMode_Evaluate, child, false, false, nullptr);
    SaveState();
}

bool DlgNodeInstanceSequence::PeekNextChild(DlgObjID& childID)
{
    DlgObjID start;
    return !ChooseNext(start, eDlgMode_Evaluate, childID, false, false, nullptr).IsNull();
}

bool DlgNodeInstanceSequence::EvaluateVisibility(DlgStatePropKeyOwner* pOwner, DlgContext* pContext)
{
    return DlgNodeInstance::EvaluateVisibility(pOwner, pContext) && !mbFinished;
}

void DlgNodeInstanceSequence::RegisterStateKeys()
{
    DlgNodeSequence* node = GetSequence();
    if (node == nullptr)
        return;
    for (const DlgSequenceKeyName& key : kDlgSequenceKeys)
        node->AddStatePropKey(node->mDlgObjID, key.mNumber, key.mName);
}

bool DlgNodeInstanceSequence::HasSavedState()
{
    DlgNodeSequence* node = GetSequence();
    PropertySet* state = GetStateProps();
    if (node == nullptr || state == nullptr)
        return false;
    const Symbol& key = node->GetStatePropKey(eKey_CompleteCycles);
    return key != Symbol() && state->ExistKey(key, true);
}

void DlgNodeInstanceSequence::LoadState()
{
    DlgNodeSequence* node = GetSequence();
    PropertySet* state = GetStateProps();
    if (node == nullptr || state == nullptr)
        return;
    LoadDlgSequenceKey(*state, node->GetStatePropKey(eKey_CompleteCycles), mCompleteCycles);
    LoadDlgSequenceKey(*state, node->GetStatePropKey(eKey_CurElemIndex), mCurElemIndex);
    LoadDlgSequenceKey(*state, node->GetStatePropKey(eKey_Finished), mbFinished);
    LoadDlgSequenceKey(*state, node->GetStatePropKey(eKey_FinalShuffle), mFinalShuffleID);
    LoadDlgSequenceKey(*state, node->GetStatePropKey(eKey_ElemUsesInCycle), mElemUsesInCycle);
    mElemOrder.ClearElements();
    const Symbol& dataKey = node->GetStatePropKey(eKey_ElemData);
    const auto* saved =
        dataKey != Symbol() ? state->GetKeyValue<DCArray<DlgSequenceElemInstanceData>>(dataKey) : nullptr;
    if (saved == nullptr)
        return;
    const DlgNodeChildIndex children(node);
    const Ptr<DlgContext> self(this);
    for (int32_t i = 0; i < saved->GetSize(); ++i)
    {
        const DlgSequenceElemInstanceData& entry = (*saved)[i];
        Ptr<ElemInstance> elem(new (std::nothrow) ElemInstance(self, node, entry.mElemID, entry.miCurNumUsesRemaining));
        if (elem == nullptr)
            continue;
        elem->InitWithChild(children.Find(entry.mElemID));
        mElemOrder.Push(elem);
    }
    if (HasInconsistentElemData(children) || !ElemOrderMatchesNode(children))
        RebuildElemOrder();
}

void DlgNodeInstanceSequence::SaveState()
{
    DlgNodeSequence* node = GetSequence();
    PropertySet* state = GetStateProps();
    if (node == nullptr || state == nullptr)
        return;
    state->SetKeyValue(node->GetStatePropKey(eKey_CompleteCycles), mCompleteCycles);
    state->SetKeyValue(node->GetStatePropKey(eKey_CurElemIndex), mCurElemIndex);
    state->SetKeyValue(node->GetStatePropKey(eKey_Finished), mbFinished);
    state->SetKeyValue(node->GetStatePropKey(eKey_FinalShuffle), mFinalShuffleID);
    state->SetKeyValue(node->GetStatePropKey(eKey_ElemUsesInCycle), mElemUsesInCycle);
    DCArray<DlgSequenceElemInstanceData> data;
    data.AddCapacity(mElemOrder.GetSize());
    for (int32_t i = 0; i < mElemOrder.GetSize(); ++i)
        data.Push(mElemOrder[i]->mData);
    state->SetKeyValue(node->GetStatePropKey(eKey_ElemData), data);
}

void DlgNodeInstanceSequence::LoadOrBuildElemState()
{
    if (HasSavedState())
        LoadState();
    else
        RebuildElemOrder();
}

bool DlgNodeInstanceSequence::HasInconsistentElemData(const DlgNodeChildIndex& children)
{
    DlgNodeSequence* node = GetSequence();
    const int32_t last = mElemOrder.GetSize() - 1;
    for (int32_t i = 0; i <= last; ++i)
    {
        const DlgSequenceElemInstanceData& data = mElemOrder[i]->mData;
        auto* elem = static_cast<SeqElem*>(children.Find(data.mElemID));
        if (elem == nullptr)
            return true;
        const bool finalForEver = i == last && node->mLifetimeMode == DlgNodeSequence::eSingleSequenceRepeatFinal;
        if (data.miCurNumUsesRemaining == -1 && elem->mRepeat != SeqElem::eIndefinitely && !finalForEver)
            return true;
    }
    return false;
}

bool DlgNodeInstanceSequence::ElemOrderMatchesNode(const DlgNodeChildIndex& children)
{
    DlgNodeSequence* node = GetSequence();
    if (node == nullptr)
        return true;
    if (mElemOrder.GetSize() != node->mElements.GetNumChildren())
        return false;
    for (int32_t i = 0; i < mElemOrder.GetSize(); ++i)
        if (children.Find(mElemOrder[i]->mData.mElemID) == nullptr)
            return false;
    return true;
}

Ptr<DlgNodeInstanceSequence::ElemInstance> DlgNodeInstanceSequence::CreateElemInstance(const DlgObjID& elemID)
{
    DlgNodeSequence* node = GetSequence();
    if (node == nullptr)
        return nullptr;
    SeqElem* elem = FindSequenceElement(node, elemID);
    const int32_t uses = DlgSequenceStartingUses(elem != nullptr ? elem->mRepeat : SeqElem::eOne);
    Ptr<ElemInstance> instance(new (std::nothrow) ElemInstance(Ptr<DlgContext>(this), node, elemID, uses));
    if (instance != nullptr)
        instance->Init();
    return instance;
}

Ptr<DlgNodeInstanceSequence::ElemInstance> DlgNodeInstanceSequence::GetCurrentElem() const
{
    if (mbFinished || mCurElemIndex < 0 || mCurElemIndex >= mElemOrder.GetSize())
        return nullptr;
    return mElemOrder[mCurElemIndex];
}

bool DlgNodeInstanceSequence::IsElemPlayable(ElemInstance* pElem)
{
    if (pElem == nullptr)
        return false;
    SeqElem* elem = static_cast<SeqElem*>(pElem->GetChild());
    if (elem == nullptr)
        return false;
    if (!pElem->EvaluateVisibility(elem, pElem))
        return false;
    return pElem->mData.miCurNumUsesRemaining > 0 || pElem->mData.miCurNumUsesRemaining == -1;
}

bool DlgNodeInstanceSequence::ConsumeElemUse(bool markUsed)
{
    Ptr<ElemInstance> current = GetCurrentElem();
    SeqElem* elem = current != nullptr ? static_cast<SeqElem*>(current->GetChild()) : nullptr;
    if (elem == nullptr)
        return false;
    int32_t& uses = current->mData.miCurNumUsesRemaining;
    bool remain = true;
    if (uses > 0)
        remain = --uses > 0;
    else if (uses != -1)
        return false;
    if (!remain && markUsed)
        current->MarkDiedOff(elem, current.Get());
    ++mElemUsesInCycle;
    return true;
}

void DlgNodeInstanceSequence::RebuildElemOrder()
{
    BuildElemOrder();
    mElemUsesInCycle = 0;
    SaveState();
}

void DlgNodeInstanceSequence::BuildElemOrder()
{
    DlgNodeSequence* node = GetSequence();
    if (node == nullptr)
        return;
    DCArray<Ptr<ElemInstance>> first;
    DCArray<Ptr<ElemInstance>> middle;
    DCArray<Ptr<ElemInstance>> last;
    for (int32_t i = 0; i < node->mElements.GetNumChildren(); ++i)
    {
        SeqElem* elem = static_cast<SeqElem*>(node->mElements.GetChild(i));
        Ptr<ElemInstance> instance = elem != nullptr ? CreateElemInstance(elem->mDlgObjID) : nullptr;
        if (instance == nullptr)
            continue;
        if (elem->mPlayPosition == SeqElem::eFirst)
            first.Push(instance);
        else if (elem->mPlayPosition == SeqElem::eLast)
            last.Push(instance);
        else
            middle.Push(instance);
    }
    mElemOrder.ClearElements();
    for (int32_t i = 0; i < first.GetSize(); ++i)
        mElemOrder.Push(first[i]);
    if (node->mPlaybackMode == DlgNodeSequence::eSequential)
    {
        for (int32_t i = 0; i < middle.GetSize(); ++i)
            mElemOrder.Push(middle[i]);
    }
    else if (node->mPlaybackMode == DlgNodeSequence::eShuffle && middle.GetSize() > 0)
    {
        // The first element of a new shuffle is never the one that ended the last.
        bool avoid = middle.GetSize() >= 2 && !mFinalShuffleID.IsNull();
        RandomGenerator& random = GetScriptRandomGenerator();
        int32_t avoidedDraws = 0;
        while (middle.GetSize() > 0)
        {
            const uint32_t size = static_cast<uint32_t>(middle.GetSize());
            uint32_t index = random.Next() % size;
            if (avoid && middle[static_cast<int32_t>(index)]->mData.mElemID == mFinalShuffleID)
            {
                if (++avoidedDraws < kDlgShuffleAvoidDraws)
                    continue;
                index = (index + 1) % size;
            }
            mElemOrder.Push(middle[static_cast<int32_t>(index)]);
            middle.RemoveElement(static_cast<int32_t>(index));
            avoid = false;
        }
        mFinalShuffleID = mElemOrder[mElemOrder.GetSize() - 1]->mData.mElemID;
    }
    for (int32_t i = 0; i < last.GetSize(); ++i)
        mElemOrder.Push(last[i]);
    if (node->mLifetimeMode == DlgNodeSequence::eSingleSequenceRepeatFinal && mElemOrder.GetSize() > 0)
        mElemOrder[mElemOrder.GetSize() - 1]->mData.miCurNumUsesRemaining = -1;
    mCurElemIndex = 0;
}

bool DlgNodeInstanceSequence::AdvanceToPlayableElem()
{
    DlgNodeSequence* node = GetSequence();
    if (node == nullptr || node->mElements.GetNumChildren() == 0)
        return false;
    if (GetCurrentElem() == nullptr)
    {
        RebuildElemOrder();
        Ptr<ElemInstance> current = GetCurrentElem();
        if (current == nullptr)
            return false;
        if (IsElemPlayable(current.Get()))
            return true;
    }
    int32_t rebuilds = 0;
    ++mCurElemIndex;
    while (rebuilds <= 1)
    {
        if (mCurElemIndex >= 0 && mCurElemIndex < mElemOrder.GetSize())
        {
            if (IsElemPlayable(mElemOrder[mCurElemIndex].Get()))
                return true;
            ++mCurElemIndex;
            continue;
        }
        if (mElemUsesInCycle > 0)
            ++mCompleteCycles;
        if (node->mLifetimeMode == DlgNodeSequence::eSingleSequence)
        {
            mbFinished = true;
            mCurElemIndex = 0;
            return false;
        }
        RebuildElemOrder();
        ++rebuilds;
    }
    return false;
}

DlgObjID DlgNodeInstanceSequence::ChooseNext(DlgObjID& start, int32_t mode, DlgObjID& childID, bool runVisitors,
                                             bool consume, Handle<Dlg>* pDialog)
{
    start = DlgObjID();
    childID = DlgObjID();
    if (mbFinished)
        return start;
    if (pDialog != nullptr)
        *pDialog = GetDlgHandle();
    bool playable = IsCurrentElemPlayable();
    if (!playable)
    {
        playable = AdvanceToPlayableElem();
        SaveState();
    }
    if (playable)
    {
        Ptr<ElemInstance> current = GetCurrentElem();
        if (DlgChild* elem = current != nullptr ? current->GetChild() : nullptr)
        {
            if (runVisitors)
                current->RunVisitors();
            start = elem->mLink.mDlgObjID;
            childID = elem->mDlgObjID;
        }
    }
    if (mode == eDlgMode_Execute || mode == eDlgMode_EvaluateAndCount)
    {
        if (playable)
        {
            ConsumeElemUse(consume);
            if (!IsCurrentElemPlayable())
                AdvanceToPlayableElem();
        }
        SaveState();
    }
    return start;
}

void DlgNodeInstanceSequence::ResetElements()
{
    RebuildElemOrder();
}
