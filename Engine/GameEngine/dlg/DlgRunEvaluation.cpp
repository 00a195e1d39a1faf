#include "dlg/Dlg.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgContextVisitorNodeFinder.h"
#include "dlg/DlgInstance.h"
#include "dlg/DlgNode.h"
#include "dlg/DlgNodeChoices.h"
#include "dlg/DlgRunExecutor.h"
#include "dlg/DlgVisibility.h"

namespace
{
// Steps an evaluation instance takes inside the call.
constexpr int32_t kDlgEvaluationSteps = 3;

// Accepts Choices nodes only.
const DlgNodeCriteria& ChoicesNodeCriteria()
{
    static const DlgNodeCriteria sCriteria = [] {
        DlgNodeCriteria criteria;
        criteria.AddClassID(eDlgNode_Choices);
        return criteria;
    }();
    return sCriteria;
}

bool ContainsDlgObjID(const DCArray<DlgObjID>& ids, const DlgObjID& id)
{
    for (int32_t i = 0; i < ids.GetSize(); ++i)
        if (ids[i] == id)
            return true;
    return false;
}
} // namespace

void DlgExecutor::EvaluateFrom(const Ptr<DlgContext>& context, const DlgObjID& nodeID, const DlgObjID& childID)
{
    if (context == nullptr || context->GetDlg() == nullptr)
        return;
    DlgRequestList* requests = context->GetRequestList();
    DlgRequestList snapshot;
    const bool hadRequests = requests != nullptr && requests->GetCount() > 0;
    if (hadRequests)
        snapshot.Assign(*requests);
    const int32_t flags = mFlags;
    mFlags |= eDlgExecutor_AppliesJumps;
    const int32_t id = childID.IsNull() ? StartInstance(context, nodeID, false)
                                        : StartInstanceAtChild(context, nodeID, childID, false);
    if (Ptr<DlgInstance> instance = id != -1 ? GetInstance(id) : nullptr)
    {
        const int32_t mask = GetRequestMask();
        for (int32_t step = 0; step < kDlgEvaluationSteps; ++step)
            if (instance->Advance() == eDlgInstance_Finished || !instance->ProcessNextRequest(mask))
                break;
    }
    if (requests != nullptr)
    {
        if (hadRequests)
            requests->Assign(snapshot);
        else
            requests->Clear();
    }
    if (id != -1)
        StopInstanceNow(id);
    mFlags = flags;
}

Ptr<DlgContextVisitor> DlgExecutor::FindNodes(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog,
                                              const DlgNodeCriteria& criteria, const DlgObjID& nodeID,
                                              const DlgObjID& childID, bool countExecutions, bool stopAtFirst,
                                              const Ptr<DlgContextVisitor>& alongside)
{
    if (context == nullptr)
        return nullptr;
    const Handle<Dlg>& used = dialog.GetHandleObjectInfo() != nullptr ? dialog : context->GetDlgHandle();
    if (LoadDlg(used) == nullptr)
        return nullptr;
    Ptr<DlgContext> evaluation(new (std::nothrow) DlgContext(*context, used));
    if (evaluation == nullptr)
        return nullptr;
    evaluation->SetMode(countExecutions ? eDlgMode_EvaluateAndCount : eDlgMode_Evaluate);
    // Visitors are kept in one order whatever the order they are added in.
    evaluation->InsertVisitor(alongside);
    Ptr<DlgContextVisitor> visitor = evaluation->AddVisitor(DlgVisitorNodeFinderCritFactory::Get());
    auto* finder = static_cast<DlgVisitorNodeFinderCrit*>(visitor.Get());
    if (finder == nullptr)
        return nullptr;
    finder->mCriteria = criteria;
    finder->mbStopAtFirst = stopAtFirst;
    EvaluateFrom(evaluation, nodeID, childID);
    return visitor;
}

DlgNodeRef DlgExecutor::EvaluateToNode(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog,
                                       const DlgNodeCriteria& criteria, const DlgObjID& nodeID, bool countExecutions)
{
    return EvaluateToNodeImpl(context, dialog, criteria, nodeID, DlgObjID(), countExecutions);
}

DlgNodeRef DlgExecutor::EvaluateToNodeImpl(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog,
                                           const DlgNodeCriteria& criteria, const DlgObjID& nodeID,
                                           const DlgObjID& childID, bool countExecutions,
                                           const Ptr<DlgContextVisitor>& alongside)
{
    DlgNodeRef result;
    Ptr<DlgContextVisitor> visitor =
        FindNodes(context, dialog, criteria, nodeID, childID, countExecutions, true, alongside);
    auto* finder = static_cast<DlgVisitorNodeFinderCrit*>(visitor.Get());
    if (finder == nullptr || finder->mFoundNodes.GetSize() == 0)
        return result;
    const DlgObjIDAndDlg& first = finder->mFoundNodes[0];
    if (Dlg* found = LoadDlg(first.mhDlg))
    {
        result.mpNode = found->FindNode(first.mID);
        result.mhDlg = first.mhDlg;
    }
    return result;
}

DlgNodeRef DlgExecutor::EvaluateNodeByName(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog,
                                           const DlgNodeCriteria& criteria, const Symbol& nodeName,
                                           bool countExecutions)
{
    if (context == nullptr)
        return DlgNodeRef();
    const Handle<Dlg>& used = dialog.GetHandleObjectInfo() != nullptr ? dialog : context->GetDlgHandle();
    Dlg* loaded = LoadDlg(used);
    DlgNode* node = loaded != nullptr ? loaded->FindNodeByName(nodeName) : nullptr;
    if (node == nullptr)
        return DlgNodeRef();
    return EvaluateToNode(context, dialog, criteria, node->mDlgObjID, countExecutions);
}

void DlgExecutor::CollectNodesOfType(DCArray<DlgObjIDAndDlg>& out, const Ptr<DlgContext>& context,
                                     const Handle<Dlg>& dialog, const DlgNodeCriteria& criteria, const DlgObjID& nodeID,
                                     const DlgObjID& childID, bool countExecutions)
{
    Ptr<DlgContextVisitor> visitor = FindNodes(context, dialog, criteria, nodeID, childID, countExecutions, false);
    if (const auto* finder = static_cast<DlgVisitorNodeFinderCrit*>(visitor.Get()))
        for (int32_t i = 0; i < finder->mFoundNodes.GetSize(); ++i)
            out.Push(finder->mFoundNodes[i]);
}

bool DlgExecutor::LeadsToUnplayedNode(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog,
                                      const DlgNodeCriteria& criteria, const DlgObjID& objectID,
                                      const DlgObjID& childID, int32_t depth, bool skipVisitedChoices)
{
    DCArray<DlgObjID> visited;
    if (!objectID.IsNull())
        visited.Push(objectID);
    return LeadsToUnplayedNodeImpl(context, dialog, criteria, objectID, childID, depth, visited, skipVisitedChoices);
}

bool DlgExecutor::LeadsToUnplayedNodeFrom(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog,
                                          const DlgNodeCriteria& criteria, const DlgObjID& objectID, int32_t depth,
                                          bool skipVisitedChoices)
{
    return LeadsToUnplayedNode(context, dialog, criteria, objectID, DlgObjID(), depth, skipVisitedChoices);
}

bool DlgExecutor::LeadsToUnplayedNodeImpl(const Ptr<DlgContext>& context, const Handle<Dlg>& dialog,
                                          const DlgNodeCriteria& criteria, const DlgObjID& startID,
                                          const DlgObjID& childID, int32_t depth, DCArray<DlgObjID>& visited, bool skip)
{
    if (depth < 0 || context == nullptr)
        return false;
    DCArray<DlgObjIDAndDlg> found;
    CollectNodesOfType(found, context, dialog, criteria, startID, childID, false);
    for (int32_t i = 0; i < found.GetSize(); ++i)
        if (context->GetVisitCount(found[i].mID) == 0)
            return true;
    if (depth == 0)
        return false;
    --depth;
    DCArray<DlgObjIDAndDlg> choices;
    CollectNodesOfType(choices, context, dialog, ChoicesNodeCriteria(), startID, childID, false);
    DCArray<DlgChildSet*> sets;
    for (int32_t i = 0; i < choices.GetSize(); ++i)
    {
        Dlg* holder = LoadDlg(choices[i].mhDlg);
        DlgNode* node = holder != nullptr ? holder->FindNode(choices[i].mID) : nullptr;
        if (node == nullptr)
            continue;
        if (skip && ContainsDlgObjID(visited, choices[i].mID))
            continue;
        visited.Push(choices[i].mID);
        // The children in child-set order (pre, choices, post), never by address.
        sets.Truncate(0);
        node->GetChildSets(sets);
        for (int32_t s = 0; s < sets.GetSize(); ++s)
            for (int32_t c = 0; c < sets[s]->GetNumChildren(); ++c)
            {
                DlgChild* child = sets[s]->GetChild(c);
                if (child == nullptr)
                    continue;
                DlgVisibilityConditionsOwnerInstance visibility(&child->mVisCond);
                if (!visibility.EvaluateVisibility(child, context.Get()))
                    continue;
                if (LeadsToUnplayedNodeImpl(context, choices[i].mhDlg, criteria, node->mDlgObjID, child->mDlgObjID,
                                            depth, visited, skip))
                    return true;
            }
    }
    return false;
}
