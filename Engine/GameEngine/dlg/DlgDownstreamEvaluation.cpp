// The downstream visibility test: an evaluation of the dialog, without playing it, that looks for a
// node of a demanded kind after the object. Run-time work kept apart from the conditions' data.

#include <new>

#include "dlg/DlgChild.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNode.h"
#include "dlg/DlgNodeCriteria.h"
#include "dlg/DlgVisibilityConditions.h"

namespace
{
constexpr int32_t kDlgKindMaskCount = 32;
// Downstream tests would nest when a node met by an evaluation has downstream conditions of its own,
// and a chain leading back to such a node would nest without end (each level walking up to a
// thousand nodes). So inside a downstream evaluation a node's own downstream demand fails.
constexpr int32_t kDlgMaxDownstreamNesting = 1;

uint32_t gDlgNodeKindMasks[kDlgKindMaskCount] = {};
int32_t gDlgDownstreamNesting = 0;

struct DlgDownstreamNestingScope
{
    DlgDownstreamNestingScope() { ++gDlgDownstreamNesting; }
    ~DlgDownstreamNestingScope() { --gDlgDownstreamNesting; }
    DlgDownstreamNestingScope(const DlgDownstreamNestingScope&) = delete;
    DlgDownstreamNestingScope& operator=(const DlgDownstreamNestingScope&) = delete;
};
} // namespace

uint32_t GetDlgNodeKindMask(int32_t kind)
{
    return kind >= 0 && kind < kDlgKindMaskCount ? gDlgNodeKindMasks[kind] : 0u;
}

void FillDlgNodeKindMasks()
{
    for (int32_t kind = 0; kind < kDlgKindMaskCount; ++kind)
        gDlgNodeKindMasks[kind] = DlgNodeKindBit(kind);
}

bool DlgDownstreamVisibilityConditions::Evaluate(const Ptr<DlgContext>& context, int32_t& budget, DlgNode* pNode,
                                                 DlgChild* pChild) const
{
    if (mNodeTypeFlags.mFlags == 0)
        return true;
    DlgManager* manager = DlgManager::Get();
    if (context == nullptr || manager == nullptr || context->GetDlg() == nullptr || pNode == nullptr)
        return false;
    if (gDlgDownstreamNesting >= kDlgMaxDownstreamNesting)
        return false;
    DlgDownstreamNestingScope nesting;
    DlgNodeCriteria criteria;
    for (int32_t kind = 0; kind < kDlgKindMaskCount; ++kind)
        if (GetDlgNodeKindMask(kind) != 0 && mNodeTypeFlags.Test(GetDlgNodeKindMask(kind)))
            criteria.AddClassID(kind);
    Ptr<DlgContext> evaluation(
        new (std::nothrow) DlgContext(context->GetDlgHandle(), eDlgMode_Evaluate, manager, context->GetStateProps()));
    if (evaluation == nullptr)
        return false;
    evaluation->SetNodeCountRemaining(budget);
    const DlgNodeRef found =
        pChild != nullptr ? manager->EvaluateToNodeImpl(evaluation, Handle<Dlg>(), criteria, pNode->mDlgObjID,
                                                        pChild->mDlgObjID, false)
                          : manager->EvaluateToNode(evaluation, Handle<Dlg>(), criteria, pNode->mNext.mDlgObjID, false);
    budget = evaluation->GetNodeCountRemaining();
    return found.mpNode != nullptr;
}
