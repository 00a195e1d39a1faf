#pragma once

// Dlg: the resource of a branching dialog ("dlog"). It owns its folders and nodes, resolves every
// dialog object id through its id tables, walks node chains, and ties the dialog to its localised
// lines (the embedded language database, or a side file per language when mFlags has 0x4).
//
// Every walk is iterative and bounded by a step limit (nodes + children + folders), so malformed
// links (a cycle, a missing target) end a walk instead of hanging it; loading refuses a dialog
// whose chain links (mNext) form a cycle. Main thread, except reading.

#include <cstdint>
#include <vector>

#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/object/Flags.h"
#include "core/object/ListNode.h"
#include "dlg/DlgFolder.h"
#include "dlg/DlgNode.h"
#include "dlg/DlgNodeTable.h"
#include "dlg/JiraRecordManager.h"
#include "dlg/TaskOwner.h"
#include "language/LanguageDB.h"
#include "properties/PropertySet.h"
#include "resources/DependencyLoader.h"
#include "resources/HandleLock.h"
#include "resources/preload/PreloadPackage.h"

class MetaStream;

class Dlg : public DlgObjIDOwner, public TaskOwner, public ListNode<Dlg, 0>
{
public:
    enum : uint32_t
    {
        // The lines live in a language side file per language instead of mLangDB.
        eFlag_LanguageSideFile = 4,
    };

    Dlg();
    Dlg(const Dlg&) = delete;
    Dlg& operator=(const Dlg&) = delete;
    ~Dlg() override;

    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }

    // --- Ownership ---------------------------------------------------------------------------------
    // Empties the tables, deletes every node and folder; with clearLines also the current
    // database's lines.
    void Clear(bool clearLines);
    // A new empty folder (a fresh id when the id is null and makeID asks).
    DlgFolder* AddFolder(const Symbol& name, const DlgObjID& id, bool makeID);
    // Deletes the folder at the index and removes its entry.
    void DeleteFolderAt(int32_t index);
    // Takes over a node: appended and entered into the id and name tables.
    void AddNode(DlgNode* pNode);
    // Makes the id and name tables afresh from the node list and fills the child-owner table from
    // the folders and the nodes with child sets.
    void RebuildIDTables();
    void SetChildOwner(const DlgObjID& child, const DlgObjID& owner)
    {
        mChildTable.EnterKey(child.mID.GetCRC()).mOwner = owner;
    }
    void ClearChildOwnerTable() { mChildTable.Clear(); }

    // --- Lookups -----------------------------------------------------------------------------------
    DlgNode* FindNode(const DlgObjID& id) const;
    // The first node registered under the name (a duplicated name is reported once per process).
    DlgNode* FindNodeByName(const Symbol& name) const;
    DlgChild* FindChild(const DlgObjID& id) const;
    DlgChild* FindChildByName(const Symbol& name) const;
    bool FindChildOwner(const DlgObjID& childID, DlgNode** ppNode, DlgFolder** ppFolder) const;
    DlgFolder* GetFolder(int32_t index) const { return mFolders[index].Get(); }
    int32_t GetNumFolders() const { return mFolders.GetSize(); }
    int32_t GetNumNodes() const { return mNodes.GetSize(); }
    DlgNode* GetNode(int32_t index) const { return mNodes[index].Get(); }
    DlgFolder* FindFolder(const DlgObjID& id, int32_t* pIndex = nullptr) const;
    DlgFolder* FindFolderByName(const String& name) const;
    DlgFolder* GetDefaultFolder() const { return FindFolder(mDefFolderID); }
    DlgFolder* FindFolderOfChild(const DlgObjID& childID) const;
    DlgFolder* FindFolderOfChainStart(const DlgObjID& nodeID) const;
    MetaClassDescription* GetObjectDescription(const DlgObjID& id) const;
    DlgObjID GetNextID(const DlgObjID& id) const;
    DlgObjID GetPrevID(const DlgObjID& nodeID) const;
    DlgObjID GetParentNodeID(const DlgObjID& childID) const;
    void GetChildIDs(const DlgObjID& nodeID, Set<DlgObjID, DlgObjIDLess>& out) const;
    DlgObjID GetLastNodeID(const DlgObjID& nodeID) const;
    DlgNode* FindNodeInChain(const DlgObjID& target, const DlgObjID& start, const DlgObjID& stop) const;
    // The same from the first node of the child's chain.
    DlgNode* FindNodeInChain(const DlgObjID& target, const DlgChild& start, const DlgObjID& stop) const
    {
        return FindNodeInChain(target, start.mLink.mDlgObjID, stop);
    }
    // The first node of the top-level chain holding the node or child (climbing out of nested
    // chains); a broken chain is reported on every call and gives null.
    DlgNode* FindChainFirstNode(const DlgObjID& id) const;
    DlgChild* FindChainHead(const DlgObjID& id) const;
    DlgChild* FindChildLinkingTo(const DlgObjID& nodeID) const;
    // The ids from the dialog down to the target (dialog, folder, chain nodes, child, ...).
    bool FindPath(DCArray<DlgObjID>& path, const DlgObjID& target) const;
    LanguageDB* GetLangDB();
    bool IsAvailable();

    // --- Walks ---------------------------------------------------------------------------------------
    // Every node downstream of the start, depth first (a node's children's chains before its next
    // node); the visitor may stop the walk by answering false. False when the step limit ended it.
    template <class Visitor>
    bool VisitDownstream(const DlgObjID& start, Visitor&& visit) const;
    // The working arrays of a walk, kept by a caller that walks from many starts.
    struct WalkBuffers
    {
        DCArray<DlgNode*> mStack;
        DCArray<DlgObjID> mLinked;
        DCArray<DlgChildSet*> mSets;
    };
    template <class Visitor>
    bool VisitDownstream(const DlgObjID& start, WalkBuffers& buffers, Visitor&& visit) const;
    // Every node reachable from the folders (kind 1..19 filters, any other kind takes all).
    void CollectNodes(DCArray<DlgNode*>& out, int32_t kind) const;
    // 1 unspecified, 2 action, 3 data: the last categorised node downstream of the start decides.
    int32_t ClassifyDownstream(const DlgObjID& id) const;
    // The object and everything it holds, depth first: the object, then each child of its child
    // sets (a folder's one set, a node's sets in order) one level deeper with its chain, then a
    // node's next node or a child's first node. The visitor takes the id and the nesting depth;
    // unknown ids are skipped. False when the step limit ended the walk.
    template <class Visitor>
    bool VisitRecursive(const DlgObjID& id, Visitor&& visit) const;
    // One pending object of VisitRecursive.
    struct RecursiveVisit
    {
        DlgObjID mID;
        int32_t mDepth = 0;
    };
    // Whether the id names a node, child or folder; when it does, pushes what VisitRecursive visits
    // after it (in reverse, so that the first comes off the stack first).
    bool PushRecursiveVisits(const RecursiveVisit& visit, DCArray<RecursiveVisit>& stack) const;
    // A console line naming the object: a node's kind, a child's type, a folder; its name and id.
    void DumpObject(const DlgObjID& id) const;
    // The user groups of every node and of its children take the group definitions' sets as
    // parents again.
    void UpdateAllObjectPropParents();
    // Whether the chain links (mNext) of the loaded nodes form a cycle.
    bool HasChainCycle() const;
    // The same given the keys of the first `count` listed nodes, in list order (a read notes them
    // while each node is at hand, so the test need not visit the nodes again). idsEntered: the
    // keys' ids are those the nodes entered the id table with (then a next that is the id of the
    // following node is known to be that node when no two nodes share an id).
    bool HasChainCycle(const DlgNodeKeys* pKeys, int32_t count, bool idsEntered) const;
    // Most steps any walk may take.
    int32_t GetStepLimit() const { return mNodes.GetSize() + mFolders.GetSize() + mChildCount + 1; }

    // --- Languages -----------------------------------------------------------------------------------
    // Points the side file at the language's database (flag 0x4 only); a language that could name
    // a path forms no name and changes nothing.
    void ReloadLangDB(const String& language);
    static void OnLanguageChanged(const String& language);
    static Dlg* FindByLangDB(const LanguageDB* pDB);
    // A handle to the first live dialog with that own id that is available, else an empty handle.
    static Handle<Dlg> GetHandleByID(const DlgObjID& id);

    // --- Stored form -----------------------------------------------------------------------------------
    int32_t Serialize(MetaStream& stream);
    int32_t SerializeComplete(MetaStream& stream);

    static LinkedList<Dlg, 0>& GetLiveDialogs();

    String mName;
    int32_t mVersion = 1;
    DlgObjID mDefFolderID;
    LanguageDB mLangDB;
    uint32_t mProjectID;
    Symbol mResourceLocationID;
    int32_t mChronology = 0;
    // The preload package beside the dialog: "<name>.preloadpackagertd". The handle, set when the
    // dialog is read, loads nothing by itself.
    Handle<PreloadPackage::RuntimeDataDialog> GetPreloadData() const { return mhPreload; }
    Handle<PreloadPackage::RuntimeDataDialog> GetPreloadPackageHandle() const { return mhPreload; }
    String GetPreloadDataName() const;
    // The package's name for a dialog's resource name: its hash continued over the extension.
    static Symbol GetPreloadSymbol(const Symbol& dialogName);

    Flags mFlags;
    DependencyLoader<1> mDependencies;
    PropertySet mProdReportProps;
    JiraRecordManager mJiraRecordManager;
    bool mbHasToolOnlyData = false;

    DCArray<Ptr<DlgNode>> mNodes;
    DCArray<Ptr<DlgFolder>> mFolders;
    HandleLock<LanguageDB> mhLangDBSideFile;
    Handle<PreloadPackage::RuntimeDataDialog> mhPreload;

private:
    DlgNode* ReadNode(MetaStream& stream, int32_t* pResult);
    int32_t WriteNode(MetaStream& stream, DlgNode* pNode);
    bool NodeIsOwner(const DlgObjID& owner) const { return FindNode(owner) != nullptr; }

    // Enters a listed node into the id and name tables; listIndex is its place in the node list.
    void RegisterNode(DlgNode* pNode, int32_t listIndex);
    // The same given the node's id and name CRCs, without reading the node.
    void RegisterNodeKeys(DlgNode* pNode, uint64_t idCrc, uint64_t nameCrc, int32_t listIndex);
    // Enters every listed node (none of them entered yet) given their keys in list order.
    void RegisterReadNodes(const DlgNodeKeys* pKeys);
    // The id and name tables made afresh from the node list.
    void RegisterListedNodes();
    // Enters the children of a folder into the child tables.
    void RegisterFolderChildren(DlgFolder* pFolder);
    // A child in a node's child sets, noted with its owner while the node is at hand; the notes of
    // many nodes enter the child tables together, which then grow once.
    struct NodeChildNote
    {
        uint64_t mCrc;
        DlgChild* mpChild;
        DlgObjID mOwner;
    };
    // Notes the children of a node with child sets (`scratch` is working space).
    static void NoteNodeChildren(DlgNode* pNode, Set<DlgChild*>& scratch, std::vector<NodeChildNote>& notes);
    void RegisterNodeChildren(const std::vector<NodeChildNote>& notes);

    // Ids and names are Symbols: keyed by their 64-bit value. An id's entry keeps the node's place
    // in the node list too, so a walk over many nodes keeps its per-node marks in a plain array.
    DlgNodeTable<DlgNodeEntry> mNodeTable;
    DlgNodeTable<DlgNameEntry> mNameTable;
    // Child id -> owner id and child: the child-owner table and the child lookup in one (a child
    // lookup is one probe, and entering a dialog's children allocates nothing per child).
    DlgNodeTable<DlgChildEntry> mChildTable;
    int32_t mChildCount = 0;
};

// Dialogs are owned by the object cache.
inline void PtrModifyRefCount(Dlg*, int) {}

template <class Visitor>
bool Dlg::VisitDownstream(const DlgObjID& start, Visitor&& visit) const
{
    WalkBuffers buffers;
    return VisitDownstream(start, buffers, visit);
}

template <class Visitor>
bool Dlg::VisitDownstream(const DlgObjID& start, WalkBuffers& buffers, Visitor&& visit) const
{
    DlgNode* first = FindNode(start);
    if (first == nullptr)
        return true;
    DCArray<DlgNode*>& stack = buffers.mStack;
    DCArray<DlgObjID>& linked = buffers.mLinked;
    stack.Truncate(0);
    stack.Push(first);
    int32_t steps = GetStepLimit();
    while (stack.GetSize() > 0)
    {
        if (--steps < 0)
            return false;
        DlgNode* node = stack[stack.GetSize() - 1];
        stack.RemoveLast();
        if (!visit(node))
            return true;
        // Most nodes link to their next node only: no gathering of links for them.
        if (!node->GetTypeFlags().Test(eDlgNodeFlag_HasChildSets))
        {
            if (DlgNode* next = node->mNext.IsNull() ? nullptr : FindNode(node->mNext.mDlgObjID))
                stack.Push(next);
            continue;
        }
        linked.Truncate(0);
        node->CollectLinkedIDs(linked, buffers.mSets);
        for (int32_t i = linked.GetSize() - 1; i >= 0; --i)
        {
            if (DlgNode* next = FindNode(linked[i]))
                stack.Push(next);
        }
    }
    return true;
}

template <class Visitor>
bool Dlg::VisitRecursive(const DlgObjID& id, Visitor&& visit) const
{
    DCArray<RecursiveVisit> stack;
    stack.Push(RecursiveVisit{id, 0});
    int32_t steps = GetStepLimit();
    while (stack.GetSize() > 0)
    {
        const RecursiveVisit next = stack[stack.GetSize() - 1];
        stack.RemoveLast();
        // What follows the object is pushed before it is visited: the order off the stack is the same.
        if (!PushRecursiveVisits(next, stack))
            continue;
        if (--steps < 0)
            return false;
        visit(next.mID, next.mDepth);
    }
    return true;
}

constexpr const char* MetaTypeNameOf(MetaTypeTag<Dlg>)
{
    return "Dlg";
}
template <>
MetaClassDescription* GetMetaClassDescription<Dlg>();
