// The chain walks of a dialog. Each is iterative and bounded by the dialog's step limit, so a
// malformed graph (a cycle, a link to nothing) ends the walk instead of hanging it.

#include <vector>

#include "core/diag/Diagnostics.h"
#include "dlg/Dlg.h"

namespace
{
void ReportBrokenChain()
{
    EngineLog(LogLevel::Ordinary, "Dlg",
              "Error, node chain ended abruptly when traversing backwards in Dlg::FindChainFirstNode\n");
}
} // namespace

DlgNode* Dlg::FindChainFirstNode(const DlgObjID& id) const
{
    DlgNode* current = FindNode(id);
    if (current == nullptr)
    {
        DlgNode* owner = nullptr;
        DlgFolder* folder = nullptr;
        FindChildOwner(id, &owner, &folder);
        if (owner == nullptr)
            return nullptr;
        current = owner;
    }
    for (int32_t steps = GetStepLimit(); steps > 0; --steps)
    {
        if (!current->IsChainStart())
        {
            DlgNode* prev = FindNode(current->mPrev.mDlgObjID);
            if (prev == nullptr)
            {
                ReportBrokenChain();
                return nullptr;
            }
            current = prev;
            continue;
        }
        DlgNode* owner = nullptr;
        DlgFolder* folder = nullptr;
        if (!FindChildOwner(current->mPrev.mDlgObjID, &owner, &folder))
        {
            ReportBrokenChain();
            return nullptr;
        }
        if (folder != nullptr)
            return current;
        current = owner;
    }
    ReportBrokenChain();
    return nullptr;
}

DlgChild* Dlg::FindChainHead(const DlgObjID& id) const
{
    DlgNode* node = FindNode(id);
    if (node == nullptr)
        return FindChild(id);
    for (int32_t steps = GetStepLimit(); steps > 0; --steps)
    {
        if (node->IsChainStart())
            return FindChild(node->mPrev.mDlgObjID);
        node = FindNode(node->mPrev.mDlgObjID);
        if (node == nullptr)
            return nullptr;
    }
    return nullptr;
}

DlgChild* Dlg::FindChildLinkingTo(const DlgObjID& nodeID) const
{
    DlgNode* node = FindNode(nodeID);
    if (node != nullptr && node->IsChainStart())
        return FindChild(node->mPrev.mDlgObjID);
    for (int32_t i = 0; i < mFolders.GetSize(); ++i)
    {
        if (DlgChild* child = mFolders[i]->FindChildByChainStart(nodeID))
            return child;
    }
    Set<DlgChildSet*> sets;
    for (int32_t n = 0; n < mNodes.GetSize(); ++n)
    {
        DlgNode* owner = mNodes[n].Get();
        if (!owner->GetTypeFlags().Test(eDlgNodeFlag_HasChildSets))
            continue;
        sets.clear();
        owner->CollectChildSets(sets);
        for (DlgChildSet* set : sets)
        {
            if (DlgChild* child = set->FindChildByChainStart(nodeID))
                return child;
        }
    }
    return nullptr;
}

namespace
{
// A node of the path search with more than one id to step into: its ids are
// flat[mFirst .. mFirst + mCount), the next to try at mNext, and the path held mPathSize ids
// when the node was its last.
struct DlgPathFrame
{
    int32_t mFirst;
    int32_t mCount;
    int32_t mNext;
    int32_t mPathSize;
};

// The working arrays of a path search, kept across its starts.
struct DlgPathBuffers
{
    DCArray<DlgObjID> mFlat;
    DCArray<DlgPathFrame> mFrames;
    // The null id's value, read once per search rather than at every step.
    Symbol mNullID = DlgObjID::GetNullID().mID;
};

// How many ids the search may step into from the id: a node's children (in its child sets'
// order) and then its next node, or a child's first node; none for anything else. Several are
// appended to flat; a lone one (a chain's next node, mostly) is given in `single` instead.
int32_t CollectPathCandidates(const Dlg& dialog, const DlgObjID& id, const Symbol& nullID, DCArray<DlgObjID>& flat,
                              DlgObjID& single)
{
    if (DlgNode* node = dialog.FindNode(id))
    {
        const bool hasNext = !(node->mNext.mDlgObjID.mID == nullID);
        if (node->mChildSetMap.empty())
        {
            if (hasNext)
                single = node->mNext.mDlgObjID;
            return hasNext ? 1 : 0;
        }
        const int32_t first = flat.GetSize();
        node->CollectObjectIDs(flat, false);
        if (hasNext)
            flat.Push(node->mNext.mDlgObjID);
        const int32_t count = flat.GetSize() - first;
        if (count == 1)
        {
            single = flat[first];
            flat.Truncate(first);
        }
        return count;
    }
    if (DlgChild* child = dialog.FindChild(id))
    {
        single = child->mLink.mDlgObjID;
        return 1;
    }
    return 0;
}

// Depth first from the path's last id, each id stepped into costing one from the budget; on
// failure the path is as it was. Only nodes with a choice of ids keep a frame: a chain is walked
// id by id, and a dead end goes back to the last frame with ids left.
bool SearchPathDown(const Dlg& dialog, DCArray<DlgObjID>& path, const DlgObjID& target, int32_t& budget,
                    DlgPathBuffers& buffers)
{
    if (path[path.GetSize() - 1] == target)
        return true;
    const int32_t base = path.GetSize();
    DCArray<DlgObjID>& flat = buffers.mFlat;
    DCArray<DlgPathFrame>& frames = buffers.mFrames;
    const Symbol nullID = buffers.mNullID;
    flat.Truncate(0);
    frames.Truncate(0);
    // Counted in a local: the arrays' stores cannot change it behind the loop's back.
    int32_t left = budget;
    bool found = false;
    DlgObjID at = path[base - 1];
    while (true)
    {
        DlgObjID next = at;
        const int32_t first = flat.GetSize();
        const int32_t count = CollectPathCandidates(dialog, at, nullID, flat, next);
        if (count > 1)
        {
            frames.Push(DlgPathFrame{first, count, 1, path.GetSize()});
            next = flat[first];
        }
        else if (count == 0)
        {
            bool resumed = false;
            while (frames.GetSize() > 0)
            {
                DlgPathFrame& top = frames[frames.GetSize() - 1];
                if (top.mNext < top.mCount)
                {
                    next = flat[top.mFirst + top.mNext++];
                    path.Truncate(top.mPathSize);
                    resumed = true;
                    break;
                }
                flat.Truncate(top.mFirst);
                frames.RemoveLast();
            }
            if (!resumed)
                break;
        }
        if (--left < 0)
            break;
        path.Push(next);
        if (next == target)
        {
            found = true;
            break;
        }
        at = next;
    }
    budget = left;
    if (!found)
        path.Truncate(base);
    return found;
}
} // namespace

bool Dlg::FindPath(DCArray<DlgObjID>& path, const DlgObjID& target) const
{
    int32_t budget = 2 * GetStepLimit();
    DlgPathBuffers buffers;
    if (path.GetSize() > 0)
        return SearchPathDown(*this, path, target, budget, buffers);
    path.Push(mDlgObjID);
    if (mDlgObjID == target)
        return true;
    for (int32_t f = 0; f < mFolders.GetSize(); ++f)
    {
        DlgFolder* folder = mFolders[f].Get();
        path.Push(folder->mDlgObjID);
        if (folder->mDlgObjID == target)
            return true;
        for (int32_t i = 0; i < folder->GetNumChildren(); ++i)
        {
            path.Push(folder->GetChild(i)->mLink.mDlgObjID);
            if (SearchPathDown(*this, path, target, budget, buffers))
                return true;
            path.RemoveLast();
        }
        path.RemoveLast();
    }
    path.RemoveLast();
    return false;
}

void Dlg::CollectNodes(DCArray<DlgNode*>& out, int32_t kind) const
{
    out.Truncate(0);
    const bool anyKind = kind < eDlgNode_Choices || kind > eDlgNode_Stats;
    WalkBuffers buffers;
    for (int32_t f = 0; f < mFolders.GetSize(); ++f)
    {
        DlgFolder* folder = mFolders[f].Get();
        for (int32_t i = 0; i < folder->GetNumChildren(); ++i)
        {
            VisitDownstream(folder->GetChild(i)->mLink.mDlgObjID, buffers, [&](DlgNode* node) {
                if (anyKind || node->GetType() == kind)
                    out.Push(node);
                return true;
            });
        }
    }
}

int32_t Dlg::ClassifyDownstream(const DlgObjID& id) const
{
    DlgObjID start;
    if (FindNode(id) != nullptr)
    {
        start = id;
    }
    else
    {
        DlgNode* owner = nullptr;
        DlgFolder* folder = nullptr;
        if (!FindChildOwner(id, &owner, &folder))
            return eDlgChainContext_Unspecified;
        if (owner != nullptr)
            start = owner->mDlgObjID;
        else if (DlgChild* child = folder->FindChild(id))
            start = child->mLink.mDlgObjID;
    }
    int32_t category = eDlgChainContext_Unspecified;
    VisitDownstream(start, [&](DlgNode* node) {
        const Flags& flags = node->GetTypeFlags();
        if (flags.Test(eDlgNodeFlag_ActionCategory))
            category = eDlgChainContext_Action;
        else if (flags.Test(eDlgNodeFlag_DataCategory))
            category = eDlgChainContext_Data;
        return true;
    });
    return category;
}

bool Dlg::HasChainCycle() const
{
    // The ids of the nodes now may differ from those they entered the table with: each next is
    // looked up.
    const int32_t count = mNodes.GetSize();
    std::vector<DlgNodeKeys> keys(static_cast<size_t>(count), DlgNodeKeys{0, 0, 0});
    for (int32_t n = 0; n < count; ++n)
        keys[static_cast<size_t>(n)].mNext = mNodes[n]->mNext.mDlgObjID.mID.GetCRC();
    return HasChainCycle(keys.data(), count, false);
}

bool Dlg::HasChainCycle(const DlgNodeKeys* pKeys, int32_t count, bool idsEntered) const
{
    // Every node's next is resolved first, in one pass over the list: those id lookups do not wait
    // on one another, where a walk's steps do. When every id entered the table once, a next that is
    // the id of the node after it in the list (the usual layout of a chain) is that node, known
    // without a lookup. The walks then run over places in the list: each node is stamped with the
    // walk that reached it first, and a walk that meets its own stamp went round a cycle.
    struct Mark
    {
        int32_t mNext; // the list place of the node's next; -1 for none
        int32_t mStamp;
    };
    std::vector<Mark> marks(static_cast<size_t>(count), Mark{-1, 0});
    const bool distinctIds = idsEntered && mNodeTable.Size() == static_cast<size_t>(count);
    for (int32_t n = 0; n < count; ++n)
    {
        if (distinctIds && n + 1 < count && pKeys[n].mNext == pKeys[n + 1].mId)
        {
            marks[static_cast<size_t>(n)].mNext = n + 1;
            continue;
        }
        const DlgNodeEntry* found = mNodeTable.Find(pKeys[n].mNext);
        if (found != nullptr && found->mListIndex < count)
            marks[static_cast<size_t>(n)].mNext = found->mListIndex;
    }
    for (int32_t n = 0; n < count; ++n)
    {
        const int32_t walk = n + 1;
        for (int32_t at = n; at >= 0; at = marks[static_cast<size_t>(at)].mNext)
        {
            int32_t& stamp = marks[static_cast<size_t>(at)].mStamp;
            if (stamp != 0)
            {
                if (stamp == walk)
                    return true;
                break;
            }
            stamp = walk;
        }
    }
    return false;
}
