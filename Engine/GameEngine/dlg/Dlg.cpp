#include "dlg/Dlg.h"

#include <mutex>
#include <new>

#include "core/diag/Diagnostics.h"

LinkedList<Dlg, 0>& Dlg::GetLiveDialogs()
{
    static LinkedList<Dlg, 0> sLive;
    return sLive;
}

Dlg::Dlg() : mProjectID(GetCurrentProjectID())
{
    LinkedList<Dlg, 0>& live = GetLiveDialogs();
    for (Dlg* dialog = live.GetHead(); dialog != nullptr; dialog = LinkedList<Dlg, 0>::Next(dialog))
    {
        if (dialog == this)
            return;
    }
    live.AddTail(this);
}

Dlg::~Dlg()
{
    Clear(false);
    GetLiveDialogs().Remove(this);
}

MetaClassDescription* Dlg::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<Dlg>();
}

void Dlg::Clear(bool clearLines)
{
    ClearChildOwnerTable();
    mNameTable.Clear();
    mNodeTable.Clear();
    // A node's destructor is found through the node: the nodes a few places on are fetched ahead
    // (see SerializeComplete).
    const int32_t nodes = mNodes.GetSize();
    for (int32_t i = 0; i < nodes; ++i)
    {
        if (i + kDlgNodeFetchAhead < nodes)
            __builtin_prefetch(mNodes[i + kDlgNodeFetchAhead].Get());
        delete mNodes[i].Get();
    }
    mNodes.Truncate(0);
    for (int32_t i = 0; i < mFolders.GetSize(); ++i)
        delete mFolders[i].Get();
    mFolders.Truncate(0);
    mChildCount = 0;
    if (clearLines)
    {
        if (LanguageDB* db = GetLangDB())
            db->ClearResources();
    }
}

DlgFolder* Dlg::AddFolder(const Symbol& name, const DlgObjID& id, bool makeID)
{
    DlgFolder* folder = new (std::nothrow) DlgFolder();
    if (folder == nullptr)
        return nullptr;
    if (!id.IsNull())
        folder->mDlgObjID = id;
    else if (makeID)
        folder->RenewID();
    if (!name.IsEmpty())
        folder->mName = name;
    mFolders.Push(Ptr<DlgFolder>(folder));
    return folder;
}

void Dlg::DeleteFolderAt(int32_t index)
{
    if (index < 0 || index >= mFolders.GetSize())
        return;
    delete mFolders[index].Get();
    for (int32_t i = index + 1; i < mFolders.GetSize(); ++i)
        mFolders[i - 1] = mFolders[i];
    mFolders.RemoveLast();
}

void Dlg::AddNode(DlgNode* pNode)
{
    if (pNode == nullptr)
        return;
    mNodes.Push(Ptr<DlgNode>(pNode));
    RegisterNode(pNode, mNodes.GetSize() - 1);
}

void Dlg::RegisterNode(DlgNode* pNode, int32_t listIndex)
{
    if (pNode == nullptr)
        return;
    RegisterNodeKeys(pNode, pNode->mDlgObjID.mID.GetCRC(), pNode->mName.GetCRC(), listIndex);
}

void Dlg::RegisterNodeKeys(DlgNode* pNode, uint64_t idCrc, uint64_t nameCrc, int32_t listIndex)
{
    // The last node of an id wins; a name keeps its first node.
    DlgNodeEntry* id = mNodeTable.Enter(idCrc, pNode);
    id->mpNode = pNode;
    id->mListIndex = listIndex;
    ++mNameTable.Enter(nameCrc, pNode)->mCount;
}

void Dlg::RegisterReadNodes(const DlgNodeKeys* pKeys)
{
    // The id slots are scattered over a table larger than the nearest cache: the slot of the id a
    // few places on is asked for ahead, so that the waits for several slots overlap.
    // Both tables are sized once for every node (no name table holds more entries than nodes).
    const int32_t count = mNodes.GetSize();
    mNodeTable.Reserve(static_cast<size_t>(count));
    mNameTable.Reserve(static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n)
    {
        if (n + kDlgNodeFetchAhead < count)
            mNodeTable.Prefetch(pKeys[n + kDlgNodeFetchAhead].mId);
        RegisterNodeKeys(mNodes[n].Get(), pKeys[n].mId, pKeys[n].mName, n);
    }
}

void Dlg::RegisterListedNodes()
{
    // Made afresh from the list, in list order.
    mNameTable.Clear();
    mNodeTable.Clear();
    mNodeTable.Reserve(static_cast<size_t>(mNodes.GetSize()));
    for (int32_t n = 0; n < mNodes.GetSize(); ++n)
        RegisterNode(mNodes[n].Get(), n);
}

void Dlg::RegisterFolderChildren(DlgFolder* pFolder)
{
    for (int32_t i = 0; i < pFolder->GetNumChildren(); ++i)
    {
        DlgChild* child = pFolder->GetChild(i);
        DlgChildEntry& entry = mChildTable.EnterKey(child->mDlgObjID.mID.GetCRC());
        entry.mOwner = pFolder->mDlgObjID;
        entry.mpChild = child;
    }
    mChildCount += pFolder->GetNumChildren();
}

void Dlg::NoteNodeChildren(DlgNode* pNode, Set<DlgChild*>& scratch, std::vector<NodeChildNote>& notes)
{
    if (!pNode->GetTypeFlags().Test(eDlgNodeFlag_HasChildSets))
        return;
    scratch.clear();
    pNode->CollectChildren(scratch);
    for (DlgChild* child : scratch)
        notes.push_back({child->mDlgObjID.mID.GetCRC(), child, pNode->mDlgObjID});
}

void Dlg::RegisterNodeChildren(const std::vector<NodeChildNote>& notes)
{
    mChildTable.Reserve(mChildTable.Size() + notes.size());
    for (const NodeChildNote& note : notes)
    {
        DlgChildEntry& entry = mChildTable.EnterKey(note.mCrc);
        entry.mOwner = note.mOwner;
        entry.mpChild = note.mpChild;
    }
    mChildCount += static_cast<int32_t>(notes.size());
}

void Dlg::RebuildIDTables()
{
    RegisterListedNodes();
    mChildCount = 0;
    for (int32_t f = 0; f < mFolders.GetSize(); ++f)
        RegisterFolderChildren(mFolders[f].Get());
    Set<DlgChild*> children;
    std::vector<NodeChildNote> notes;
    for (int32_t n = 0; n < mNodes.GetSize(); ++n)
        NoteNodeChildren(mNodes[n].Get(), children, notes);
    RegisterNodeChildren(notes);
}

// --- Lookups -------------------------------------------------------------------------------------------

DlgNode* Dlg::FindNode(const DlgObjID& id) const
{
    const DlgNodeEntry* found = mNodeTable.Find(id.mID.GetCRC());
    return found != nullptr ? found->mpNode : nullptr;
}

DlgNode* Dlg::FindNodeByName(const Symbol& name) const
{
    const DlgNameEntry* found = mNameTable.Find(name.GetCRC());
    if (found == nullptr || found->mCount == 0)
        return nullptr;
    const DlgNameEntry& entry = *found;
    if (entry.mCount > 1 && !name.IsEmpty() && !entry.mbReportChecked)
    {
        entry.mbReportChecked = true;
        static std::mutex sReportedLock;
        static Set<Symbol> sReported;
        std::lock_guard<std::mutex> guard(sReportedLock);
        if (sReported.insert(name).second)
            EngineLog(LogLevel::Ordinary, "Dlg", "%s: more than one node is named %s; the first is used\n",
                      mName.c_str(), name.AsString());
    }
    return entry.mpNode;
}

bool Dlg::FindChildOwner(const DlgObjID& childID, DlgNode** ppNode, DlgFolder** ppFolder) const
{
    *ppNode = nullptr;
    *ppFolder = nullptr;
    const DlgChildEntry* found = mChildTable.Find(childID.mID.GetCRC());
    if (found == nullptr)
        return false;
    *ppNode = FindNode(found->mOwner);
    if (*ppNode == nullptr)
        *ppFolder = FindFolder(found->mOwner);
    return *ppNode != nullptr || *ppFolder != nullptr;
}

DlgChild* Dlg::FindChild(const DlgObjID& id) const
{
    const DlgChildEntry* found = mChildTable.Find(id.mID.GetCRC());
    return found != nullptr ? found->mpChild : nullptr;
}

DlgChild* Dlg::FindChildByName(const Symbol& name) const
{
    for (int32_t i = 0; i < mNodes.GetSize(); ++i)
    {
        DlgNode* node = mNodes[i].Get();
        if (!node->GetTypeFlags().Test(eDlgNodeFlag_HasChildSets))
            continue;
        if (DlgChild* child = node->FindChildByName(name))
            return child;
    }
    return nullptr;
}

DlgFolder* Dlg::FindFolder(const DlgObjID& id, int32_t* pIndex) const
{
    for (int32_t i = 0; i < mFolders.GetSize(); ++i)
    {
        if (mFolders[i]->mDlgObjID == id)
        {
            if (pIndex != nullptr)
                *pIndex = i;
            return mFolders[i].Get();
        }
    }
    return nullptr;
}

DlgFolder* Dlg::FindFolderByName(const String& name) const
{
    const Symbol wanted(name);
    for (int32_t i = 0; i < mFolders.GetSize(); ++i)
    {
        if (mFolders[i]->mName == wanted)
            return mFolders[i].Get();
    }
    return nullptr;
}

DlgFolder* Dlg::FindFolderOfChild(const DlgObjID& childID) const
{
    for (int32_t i = 0; i < mFolders.GetSize(); ++i)
    {
        if (mFolders[i]->FindChild(childID) != nullptr)
            return mFolders[i].Get();
    }
    return nullptr;
}

DlgFolder* Dlg::FindFolderOfChainStart(const DlgObjID& nodeID) const
{
    for (int32_t i = 0; i < mFolders.GetSize(); ++i)
    {
        if (mFolders[i]->FindChildByChainStart(nodeID) != nullptr)
            return mFolders[i].Get();
    }
    return nullptr;
}

MetaClassDescription* Dlg::GetObjectDescription(const DlgObjID& id) const
{
    if (id == mDlgObjID)
        return ::GetMetaClassDescription<Dlg>();
    if (DlgNode* node = FindNode(id))
        return node->GetMetaClassDescription();
    if (DlgFolder* folder = FindFolder(id))
        return folder->GetMetaClassDescription();
    if (DlgChild* child = FindChild(id))
        return child->GetMetaClassDescription();
    return nullptr;
}

DlgObjID Dlg::GetNextID(const DlgObjID& id) const
{
    if (DlgNode* node = FindNode(id))
        return node->mNext.mDlgObjID;
    if (DlgChild* child = FindChild(id))
        return child->mLink.mDlgObjID;
    return DlgObjID();
}

DlgObjID Dlg::GetPrevID(const DlgObjID& nodeID) const
{
    DlgNode* node = FindNode(nodeID);
    return node != nullptr ? node->mPrev.mDlgObjID : DlgObjID();
}

DlgObjID Dlg::GetParentNodeID(const DlgObjID& childID) const
{
    DlgNode* node = nullptr;
    DlgFolder* folder = nullptr;
    FindChildOwner(childID, &node, &folder);
    return node != nullptr ? node->mDlgObjID : DlgObjID();
}

void Dlg::GetChildIDs(const DlgObjID& nodeID, Set<DlgObjID, DlgObjIDLess>& out) const
{
    out.clear();
    DlgNode* node = FindNode(nodeID);
    if (node == nullptr)
        return;
    DCArray<DlgObjID> ids;
    node->CollectObjectIDs(ids, false);
    for (int32_t i = 0; i < ids.GetSize(); ++i)
        out.insert(ids[i]);
}

DlgObjID Dlg::GetLastNodeID(const DlgObjID& nodeID) const
{
    DlgNode* node = FindNode(nodeID);
    if (node == nullptr)
        return DlgObjID();
    for (int32_t steps = GetStepLimit(); steps > 0; --steps)
    {
        DlgNode* next = FindNode(node->mNext.mDlgObjID);
        if (next == nullptr)
            break;
        node = next;
    }
    return node->mDlgObjID;
}

DlgNode* Dlg::FindNodeInChain(const DlgObjID& target, const DlgObjID& start, const DlgObjID& stop) const
{
    DlgNode* current = FindNode(start);
    if (current == nullptr)
    {
        if (DlgChild* child = FindChild(start))
            current = FindNode(child->mLink.mDlgObjID);
    }
    for (int32_t steps = GetStepLimit(); current != nullptr && steps > 0; --steps)
    {
        if (current->mDlgObjID == stop)
            return nullptr;
        if (current->mDlgObjID == target)
            return current;
        current = FindNode(current->mNext.mDlgObjID);
    }
    return nullptr;
}

LanguageDB* Dlg::GetLangDB()
{
    if (mFlags.Test(eFlag_LanguageSideFile) && !mhLangDBSideFile.IsEmpty())
    {
        if (LanguageDB* side = mhLangDBSideFile.GetObject())
            return side;
    }
    return &mLangDB;
}

bool Dlg::IsAvailable()
{
    LanguageDB* db = GetLangDB();
    return db != nullptr && !db->mFlags.Test(LanguageDB::eFlag_Disabled);
}

Dlg* Dlg::FindByLangDB(const LanguageDB* pDB)
{
    LinkedList<Dlg, 0>& live = GetLiveDialogs();
    for (Dlg* dialog = live.GetHead(); dialog != nullptr; dialog = LinkedList<Dlg, 0>::Next(dialog))
    {
        if (dialog->GetLangDB() == pDB)
            return dialog;
    }
    return nullptr;
}
