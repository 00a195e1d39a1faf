// The stored form of a dialog: its members, the folder count and folders, the node count and node
// records (each the class-name Symbol and the node through its own class), then, after a read, the
// id tables, the language side file and the preload handle.

#include <memory>
#include <new>

#include "core/diag/Diagnostics.h"
#include "core/thread/ThreadContext.h"
#include "dlg/Dlg.h"
#include "dlg/DlgSerializeSupport.h"
#include "language/Localization.h"
#include "meta/MetaNewDerivedFrom.h"
#include "resources/HandleObjectInfo.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// The fewest bytes a stored folder and a node record take (the folder's id block, a record's
// class Symbol).
constexpr uint32_t kDlgFolderMinimumBytes = 16;
constexpr uint32_t kDlgNodeMinimumBytes = 8;
} // namespace

DlgNode* Dlg::ReadNode(MetaStream& stream, int32_t* pResult)
{
    Symbol className;
    stream.SerializeSymbol(&className);
    MetaClassDescription* type = FindMetaClassDescription(className);
    if (type == nullptr)
    {
        *pResult = RefuseDataWith(eMetaOp_Fail, "Dlg", "%s: a node names an unregistered class", mName.c_str());
        return nullptr;
    }
    // NewDerivedFrom tests the derivation itself; which of its refusals it was matters only when
    // there is one.
    void* whole = nullptr;
    DlgNode* node = NewDerivedFrom<DlgNode>(type, &whole);
    if (node == nullptr)
    {
        if (!type->IsDerivedFrom(::GetMetaClassDescription<DlgNode>()))
        {
            *pResult =
                RefuseDataWith(eMetaOp_Fail, "Dlg", "%s: a node names a class that is not a node", mName.c_str());
            return nullptr;
        }
        *pResult = eMetaOp_OutOfMemory;
        return nullptr;
    }
    *pResult = SerializeDescribedObject(stream, type, whole);
    if (*pResult != eMetaOp_Succeed)
    {
        type->Delete(whole);
        return nullptr;
    }
    return node;
}

int32_t Dlg::WriteNode(MetaStream& stream, DlgNode* pNode)
{
    MetaClassDescription* type = pNode->GetMetaClassDescription();
    Symbol className = type->GetNameSymbol();
    stream.SerializeSymbol(&className);
    return SerializeDescribedObject(stream, type, pNode->GetObjectPointer());
}

int32_t Dlg::Serialize(MetaStream& stream)
{
    MetaClassDescription* own = ::GetMetaClassDescription<Dlg>();
    if (!stream.IsRead())
    {
        const int32_t members = MetaOperation_SerializeDefault(this, own, nullptr, &stream);
        int32_t folders = mFolders.GetSize();
        stream.SerializeInt32(&folders);
        for (int32_t i = 0; i < folders; ++i)
            SerializeDescribedObject(stream, mFolders[i]->GetMetaClassDescription(), mFolders[i].Get());
        int32_t nodes = mNodes.GetSize();
        stream.SerializeInt32(&nodes);
        for (int32_t i = 0; i < nodes; ++i)
            WriteNode(stream, mNodes[i].Get());
        return members == eMetaOp_Succeed ? eMetaOp_Succeed : eMetaOp_Fail;
    }

    Clear(true);
    const int32_t members = MetaOperation_SerializeDefault(this, own, nullptr, &stream);

    int32_t folders = 0;
    stream.SerializeInt32(&folders);
    if (folders < 0 || !stream.CountFits(folders, kDlgFolderMinimumBytes))
        return RefuseDataWith(eMetaOp_Fail, "Dlg", "%s: %d folders do not fit in the bytes left", mName.c_str(),
                              folders);
    if (!mFolders.AddCapacity(folders))
        return eMetaOp_OutOfMemory;
    for (int32_t i = 0; i < folders; ++i)
    {
        DlgFolder* folder = AddFolder(Symbol(), DlgObjID(), false);
        if (folder == nullptr)
            return eMetaOp_OutOfMemory;
        const int32_t result = SerializeDescribedObject(stream, folder->GetMetaClassDescription(), folder);
        if (result != eMetaOp_Succeed)
            return result;
    }

    int32_t nodes = 0;
    stream.SerializeInt32(&nodes);
    if (nodes < 0 || !stream.CountFits(nodes, kDlgNodeMinimumBytes))
        return RefuseDataWith(eMetaOp_Fail, "Dlg", "%s: %d nodes do not fit in the bytes left", mName.c_str(), nodes);
    if (!mNodes.AddCapacity(nodes))
        return eMetaOp_OutOfMemory;
    // The keys the id and name tables and the cycle test need are noted as each node is read,
    // while it is at hand, into plain arrays: nothing afterwards visits the nodes again. The
    // tables are filled from them after the last node, when the read's other work no longer pushes
    // the table slots out of the cache between one entry and the next; the children of the nodes
    // are noted with their owners likewise, so that the child tables grow once. The tables end as
    // RebuildIDTables makes them (folder children first, then nodes and their children in list
    // order).
    for (int32_t f = 0; f < mFolders.GetSize(); ++f)
        RegisterFolderChildren(mFolders[f].Get());
    const std::unique_ptr<DlgNodeKeys[]> keys(new (std::nothrow) DlgNodeKeys[static_cast<size_t>(nodes)]);
    if (keys == nullptr)
        return eMetaOp_OutOfMemory;
    Set<DlgChild*> children;
    std::vector<NodeChildNote> childNotes;
    for (int32_t i = 0; i < nodes; ++i)
    {
        int32_t result = eMetaOp_Succeed;
        DlgNode* node = ReadNode(stream, &result);
        if (node == nullptr)
        {
            // A dialog read in part keeps its listed nodes in the node and name tables only.
            RegisterReadNodes(keys.get());
            ClearChildOwnerTable();
            mChildCount = 0;
            return result;
        }
        mNodes.Push(Ptr<DlgNode>(node));
        NoteNodeChildren(node, children, childNotes);
        keys[static_cast<size_t>(i)] = {node->mDlgObjID.mID.GetCRC(), node->mName.GetCRC(),
                                        node->mNext.mDlgObjID.mID.GetCRC()};
    }
    RegisterReadNodes(keys.get());
    RegisterNodeChildren(childNotes);
    if (HasChainCycle(keys.get(), nodes, true))
        return RefuseDataWith(eMetaOp_Fail, "Dlg", "%s: the chain links of its nodes form a cycle", mName.c_str());

    if (mFlags.Test(eFlag_LanguageSideFile))
        ReloadLangDB(GetCurLanguage());
    mhPreload.Clear();
    if (!mName.empty())
    {
        mhPreload.SetObject(ResourceAddress(GetPreloadDataName()),
                            ::GetMetaClassDescription<PreloadPackage::RuntimeDataDialog>());
    }
    return members == eMetaOp_Succeed ? eMetaOp_Succeed : eMetaOp_Fail;
}

int32_t Dlg::SerializeComplete(MetaStream& stream)
{
    MetaClassDescription* own = ::GetMetaClassDescription<Dlg>();
    bool ok = MetaOperation_SerializeCompleteDefault(this, own, nullptr, &stream) == eMetaOp_Succeed;
    for (int32_t i = 0; i < mFolders.GetSize(); ++i)
        ok = SerializeCompleteDescribedObject(stream, mFolders[i]->GetMetaClassDescription(), mFolders[i].Get()) && ok;
    // Each node's class is asked of the node itself, so every node begins with a wait for memory:
    // the nodes a few places on are fetched ahead, so that those waits overlap the work on the
    // nodes before them rather than follow it.
    const int32_t nodes = mNodes.GetSize();
    for (int32_t i = 0; i < nodes; ++i)
    {
        if (i + kDlgNodeFetchAhead < nodes)
            __builtin_prefetch(mNodes[i + kDlgNodeFetchAhead].Get());
        ok = SerializeCompleteDescribedObject(stream, mNodes[i]->GetMetaClassDescription(),
                                              mNodes[i]->GetObjectPointer()) &&
             ok;
    }
    if (stream.IsRead())
        ReloadLangDB(GetCurLanguage());
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

void Dlg::ReloadLangDB(const String& language)
{
    if (!mFlags.Test(eFlag_LanguageSideFile))
        return;
    const String name = MakeLanguageDBFileName(mName, language);
    if (name.empty())
        return;
    // The lines come from the side file: the embedded database leaves the lookups.
    mLangDB.RemoveFromLoadedList();
    if (!mhLangDBSideFile.IsEmpty() && mhLangDBSideFile.GetObjectName() == Symbol(name))
        return;
    mhLangDBSideFile = Handle<LanguageDB>(ResourceAddress(name));
    if (!IsMainThread())
        return;
    if (HandleObjectInfo* record = mhLangDBSideFile.GetHandleObjectInfo())
        record->Load();
}

void Dlg::OnLanguageChanged(const String& language)
{
    LinkedList<Dlg, 0>& live = GetLiveDialogs();
    for (Dlg* dialog = live.GetHead(); dialog != nullptr; dialog = LinkedList<Dlg, 0>::Next(dialog))
        dialog->ReloadLangDB(language);
}
