// Visits of every object a dialog holds (the recursive walk and its diagnostic dump), the refresh of
// every object's inherited group sets, and the live dialog with an id.

#include "address/ResourceAddress.h"
#include "core/diag/Diagnostics.h"
#include "dlg/Dlg.h"

bool Dlg::PushRecursiveVisits(const RecursiveVisit& visit, DCArray<RecursiveVisit>& stack) const
{
    DCArray<DlgChildSet*> sets;
    DlgObjID after;
    if (DlgNode* node = FindNode(visit.mID))
    {
        node->GetChildSets(sets);
        after = node->mNext.mDlgObjID;
    }
    else if (DlgChild* child = FindChild(visit.mID))
    {
        after = child->mLink.mDlgObjID;
    }
    else if (DlgFolder* folder = FindFolder(visit.mID))
    {
        sets.Push(folder);
    }
    else
    {
        return false;
    }
    if (!after.IsNull())
        stack.Push(RecursiveVisit{after, visit.mDepth});
    for (int32_t s = sets.GetSize() - 1; s >= 0; --s)
    {
        for (int32_t c = sets[s]->GetNumChildren() - 1; c >= 0; --c)
            stack.Push(RecursiveVisit{sets[s]->GetChild(c)->mDlgObjID, visit.mDepth + 1});
    }
    return true;
}

void Dlg::DumpObject(const DlgObjID& id) const
{
    if (DlgNode* node = FindNode(id))
    {
        DlgNodeClassInfo* info = node->GetClassInfo();
        EngineLog(LogLevel::Ordinary, "Dlg", "node %s %s %s\n", info != nullptr ? info->mName.AsString() : "",
                  node->mName.AsString(), id.mID.AsString());
    }
    else if (DlgChild* child = FindChild(id))
    {
        MetaClassDescription* type = child->GetMetaClassDescription();
        EngineLog(LogLevel::Ordinary, "Dlg", "child %s %s %s\n", type != nullptr ? type->GetName().c_str() : "",
                  child->mName.AsString(), id.mID.AsString());
    }
    else if (DlgFolder* folder = FindFolder(id))
    {
        EngineLog(LogLevel::Ordinary, "Dlg", "folder %s %s\n", folder->mName.AsString(), id.mID.AsString());
    }
}

void Dlg::UpdateAllObjectPropParents()
{
    Set<DlgChild*> children;
    for (int32_t n = 0; n < mNodes.GetSize(); ++n)
    {
        DlgNode* node = mNodes[n].Get();
        node->RefreshUserGroupParents();
        children.clear();
        node->CollectChildren(children);
        for (DlgChild* child : children)
            child->RefreshUserGroupParents();
    }
}

Handle<Dlg> Dlg::GetHandleByID(const DlgObjID& id)
{
    LinkedList<Dlg, 0>& live = GetLiveDialogs();
    for (Dlg* dialog = live.GetHead(); dialog != nullptr; dialog = LinkedList<Dlg, 0>::Next(dialog))
    {
        if (dialog->mDlgObjID == id && dialog->IsAvailable())
            return Handle<Dlg>(ResourceAddress(dialog->mName));
    }
    return Handle<Dlg>();
}
