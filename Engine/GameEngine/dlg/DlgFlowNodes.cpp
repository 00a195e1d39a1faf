#include "dlg/DlgFlowNodes.h"

#include "dlg/Dlg.h"
#include "dlg/DlgKeys.h"
#include "dlg/DlgKindInfo.h"

DLG_NODE_KIND_DEFINITIONS(DlgNodeStart, eDlgNode_Start, 0x42)
DLG_NODE_KIND_DEFINITIONS(DlgNodeExit, eDlgNode_Exit, 0x01)
DLG_NODE_KIND_DEFINITIONS(DlgNodeMarker, eDlgNode_Marker, 0x01)
DLG_NODE_KIND_DEFINITIONS(DlgNodeJump, eDlgNode_Jump, 0x02)
DLG_NODE_KIND_DEFINITIONS(DlgNodeConditional, eDlgNode_Conditional, 0x62)
DLG_NODE_KIND_DEFINITIONS(DlgNodeSequence, eDlgNode_Sequence, 0x62)
DLG_NODE_KIND_DEFINITIONS(DlgNodeParallel, eDlgNode_Parallel, 0x62)
DLG_NODE_KIND_DEFINITIONS(DlgNodeLogic, eDlgNode_Logic, 0x01)
DLG_NODE_KIND_DEFINITIONS(DlgNodeWait, eDlgNode_Wait, 0x01)
DLG_NODE_KIND_DEFINITIONS(DlgNodeCancelChoices, eDlgNode_CancelChoices, 0x01)
DLG_NODE_KIND_DEFINITIONS(DlgNodeScript, eDlgNode_Script, 0x01)

DLG_CHILD_KIND_DEFINITIONS(DlgConditionalCase, DlgKeys::kLabelCase)
DLG_CHILD_KIND_DEFINITIONS(DlgNodeSequence::Element, DlgKeys::kLabelElement)
DLG_CHILD_KIND_DEFINITIONS(DlgNodeParallel::PElement, DlgKeys::kLabelElement)
DLG_CHILD_SET_DEFINITIONS(DlgChildSetConditionalCase, DlgConditionalCase)
DLG_CHILD_SET_DEFINITIONS(DlgNodeSequence::DlgChildSetElement, DlgNodeSequence::Element)
DLG_CHILD_SET_DEFINITIONS(DlgNodeParallel::DlgChildSetElement, DlgNodeParallel::PElement)

int32_t DlgNodeStart::GetOutputIndex() const
{
    constexpr int32_t kNoOutputIndex = 10000;
    PropertySet* production = mDlgObjectProps.GetProps(DlgObjectProps::eProductionProps);
    if (production == nullptr)
        return kNoOutputIndex;
    if (production->GetKeyMetaClassDescription(DlgKeys::kOutputIndex) != ::GetMetaClassDescription<int32_t>())
        return kNoOutputIndex;
    const int32_t* value = production->GetKeyValue<int32_t>(DlgKeys::kOutputIndex);
    return value != nullptr ? *value : kNoOutputIndex;
}

DlgObjID FindChainParentID(Dlg& dialog, const DlgObjID& nodeID)
{
    DlgObjID current = nodeID;
    for (int32_t steps = dialog.GetStepLimit(); steps > 0; --steps)
    {
        const DlgObjID prev = dialog.GetPrevID(current);
        if (prev.IsNull())
            break;
        current = prev;
    }
    return dialog.GetParentNodeID(current);
}

DlgObjID DlgNodeJump::GetJumpTarget(const Handle<Dlg>& dialog, Handle<Dlg>* pDialogOut, int32_t* pFound)
{
    Handle<Dlg> searched = dialog;
    if (!mhJumpToDlg.IsEmpty() && mhJumpToDlg.GetObject() != nullptr)
        searched = mhJumpToDlg;
    if (pDialogOut != nullptr)
        *pDialogOut = searched;
    Dlg* target = searched.GetObject();
    const DlgObjID result = target != nullptr ? FindJumpTargetIn(*target) : DlgObjID();
    if (pFound != nullptr)
        *pFound = result.IsNull() ? 0 : 1;
    return result;
}

DlgObjID DlgNodeJump::FindJumpTargetIn(Dlg& dialog) const
{
    switch (mJumpTargetClass)
    {
    case eToName:
    {
        DlgNode* node = mJumpToName.IsEmpty() ? nullptr : dialog.FindNodeByName(mJumpToName);
        return node != nullptr ? node->mDlgObjID : DlgObjID();
    }
    case eToParent: return FindChainParentID(dialog, mDlgObjID);
    case eToNodeAfterParentWaitNode:
    {
        const DlgObjID parent = FindChainParentID(dialog, mDlgObjID);
        DlgNode* node = parent.IsNull() ? nullptr : dialog.FindNode(parent);
        for (int32_t steps = dialog.GetStepLimit(); node != nullptr && steps > 0; --steps)
        {
            if (node->GetType() == eDlgNode_Wait)
                return node->mNext.mDlgObjID;
            node = dialog.FindNode(node->mNext.mDlgObjID);
        }
        return DlgObjID();
    }
    default: return DlgObjID();
    }
}

DlgNodeConditional::DlgNodeConditional()
{
    AddChildSet(DlgKeys::kCases, &mCases);
}

DlgNodeConditional::DlgNodeConditional(const DlgNodeConditional& other) : DlgNode(other), mCases(other.mCases)
{
    AddChildSet(DlgKeys::kCases, &mCases);
}

int32_t DlgNodeConditional::GetChildSets(DCArray<DlgChildSet*>& out)
{
    out.Push(&mCases);
    return out.GetSize();
}

DlgNodeSequence::DlgNodeSequence()
{
    AddChildSet(DlgKeys::kElements, &mElements);
}

DlgNodeSequence::DlgNodeSequence(const DlgNodeSequence& other)
    : DlgNode(other), mElements(other.mElements), mPlaybackMode(other.mPlaybackMode),
      mLifetimeMode(other.mLifetimeMode), mElemUseCriteria(other.mElemUseCriteria)
{
    AddChildSet(DlgKeys::kElements, &mElements);
}

int32_t DlgNodeSequence::GetChildSets(DCArray<DlgChildSet*>& out)
{
    out.Push(&mElements);
    return out.GetSize();
}

DlgNodeParallel::DlgNodeParallel()
{
    AddChildSet(DlgKeys::kPElements, &mPElements);
}

DlgNodeParallel::DlgNodeParallel(const DlgNodeParallel& other)
    : DlgNode(other), mPElements(other.mPElements), mElemUseCriteria(other.mElemUseCriteria)
{
    AddChildSet(DlgKeys::kPElements, &mPElements);
}

int32_t DlgNodeParallel::GetChildSets(DCArray<DlgChildSet*>& out)
{
    out.Push(&mPElements);
    return out.GetSize();
}

namespace
{
// Script nodes made from now on do not wait for their scripts unless a project asks
// (DlgSetScriptNodeBlockingDefault); nodes read from a file keep their stored flag.
bool gDlgScriptBlockingDefault = false;
} // namespace

DlgNodeScript::DlgNodeScript() : mbBlocking(gDlgScriptBlockingDefault) {}

void DlgNodeScript::SetBlockingDefault(bool blocking)
{
    gDlgScriptBlockingDefault = blocking;
}

bool DlgNodeScript::GetBlockingDefault()
{
    return gDlgScriptBlockingDefault;
}
