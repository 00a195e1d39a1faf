// libFuzzer target of dialog files ("dlog"): the bytes are read as a meta stream holding one
// dialog (serialise and second pass); a dialog that reads is asked every lookup and walk for
// every id it holds, which must end within the dialog's step limit, and is written, read back and
// written again: the two writings must be equal. With DLOG_LOAD_FUZZ_SEEDS=<folder> set, seeds are
// first written there by the engine's dialog writer: one dialog per node kind, one holding every
// kind, and the sample game's dialog.

#include "FuzzSupport.h"
#include "dlg/DlgStartUp.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "support/DlgAllKinds.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// Every id the dialog holds: its own, folders, their children, nodes, their children and links.
void CollectFuzzIDs(Dlg& dialog, DCArray<DlgObjID>& ids)
{
    ids.Push(dialog.mDlgObjID);
    for (int32_t f = 0; f < dialog.GetNumFolders(); ++f)
    {
        ids.Push(dialog.GetFolder(f)->mDlgObjID);
        dialog.GetFolder(f)->CollectChildIDs(ids);
    }
    for (int32_t n = 0; n < dialog.GetNumNodes(); ++n)
    {
        DlgNode* node = dialog.GetNode(n);
        node->CollectObjectIDs(ids, true);
        ids.Push(node->mPrev.mDlgObjID);
        ids.Push(node->mNext.mDlgObjID);
    }
}

void AskEverything(Dlg& dialog)
{
    DCArray<DlgObjID> ids;
    CollectFuzzIDs(dialog, ids);
    int32_t chains = 0;
    for (int32_t f = 0; f < dialog.GetNumFolders(); ++f)
        chains += dialog.GetFolder(f)->GetNumChildren();
    DCArray<DlgNode*> nodes;
    for (int32_t kind : {0, 1, 4, 13, 22})
    {
        // Each top-level chain's walk stops at the step limit.
        dialog.CollectNodes(nodes, kind);
        if (nodes.GetSize() > chains * dialog.GetStepLimit())
            std::abort();
    }
    Set<DlgObjID, DlgObjIDLess> children;
    DCArray<DlgObjID> path;
    for (int32_t i = 0; i < ids.GetSize() && i < 64; ++i)
    {
        const DlgObjID& id = ids[i];
        dialog.FindNode(id);
        dialog.FindChild(id);
        dialog.FindChainFirstNode(id);
        dialog.FindChainHead(id);
        dialog.FindChildLinkingTo(id);
        dialog.GetObjectDescription(id);
        dialog.GetNextID(id);
        dialog.GetPrevID(id);
        dialog.GetParentNodeID(id);
        dialog.GetLastNodeID(id);
        dialog.GetChildIDs(id, children);
        dialog.ClassifyDownstream(id);
        dialog.FindNodeInChain(id, ids[0], DlgObjID());
        path.Truncate(0);
        if (dialog.FindPath(path, id) && path.GetSize() > 2 * dialog.GetStepLimit() + 1)
            std::abort();
        if (DlgNode* node = dialog.FindNode(id))
        {
            dialog.FindNodeByName(node->mName);
            if (node->GetType() == eDlgNode_Jump)
                static_cast<DlgNodeJump*>(node)->FindJumpTargetIn(dialog);
        }
    }
}

template <class T>
void WriteKindSeed(const char* folder, int seed)
{
    Dlg dialog;
    dialog.mName = "kind.dlog";
    DlgFolder* main = dialog.AddFolder(Symbol("Main"), E2EDialog::ID("Main"), false);
    DlgFolderChild* top = main->AddFolderChild(E2EDialog::ID("top"), DlgObjID());
    E2EDialog::AddNode<T>(dialog, "node", nullptr, top);
    WriteSeedFile(folder, seed, ".dlog", WriteFuzzObject(dialog));
}

void WriteSeeds(const char* folder)
{
    int seed = 0;
    WriteKindSeed<DlgNodeChoices>(folder, seed++);
    WriteKindSeed<DlgNodeConditional>(folder, seed++);
    WriteKindSeed<DlgNodeChore>(folder, seed++);
    WriteKindSeed<DlgNodeExchange>(folder, seed++);
    WriteKindSeed<DlgNodeExit>(folder, seed++);
    WriteKindSeed<DlgNodeIdle>(folder, seed++);
    WriteKindSeed<DlgNodeJump>(folder, seed++);
    WriteKindSeed<DlgNodeLogic>(folder, seed++);
    WriteKindSeed<DlgNodeScript>(folder, seed++);
    WriteKindSeed<DlgNodeSequence>(folder, seed++);
    WriteKindSeed<DlgNodeStart>(folder, seed++);
    WriteKindSeed<DlgNodeText>(folder, seed++);
    WriteKindSeed<DlgNodeWait>(folder, seed++);
    WriteKindSeed<DlgNodeNotes>(folder, seed++);
    WriteKindSeed<DlgNodeCancelChoices>(folder, seed++);
    WriteKindSeed<DlgNodeParallel>(folder, seed++);
    WriteKindSeed<DlgNodeMarker>(folder, seed++);
    WriteKindSeed<DlgNodeStoryBoard>(folder, seed++);
    WriteKindSeed<DlgNodeStats>(folder, seed++);
    Dlg all;
    DlgTest::BuildAllKinds(all);
    WriteSeedFile(folder, seed++, ".dlog", WriteFuzzObject(all));
    Dlg road;
    E2EDialog::Build(road);
    WriteSeedFile(folder, seed++, ".dlog", WriteFuzzObject(road));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToDlg);
    if (const char* folder = std::getenv("DLOG_LOAD_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadWriteAndCompareFuzzObject<Dlg>(data, size, &AskEverything);
    return 0;
}
