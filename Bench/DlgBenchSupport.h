#pragma once

// A generated dialog for the dialog benchmarks: one folder of 100 top-level chains of 100 nodes
// (10,000 in all at full size); every tenth node of a chain is a conditional whose two cases each
// head a chain of two exits. Node names repeat every 1,000 nodes, so a name has several nodes.

#include <new>

#include "BenchScale.h"
#include "dlg/DlgStartUp.h"
#include "support/E2EDialog.h"

inline DlgObjID DlgBenchID(const char* kind, size_t index)
{
    return DlgObjID(Symbol(String::Format("%s%zu", kind, index)));
}

template <class T>
T* AddDlgBenchNode(Dlg& dialog, size_t& counter, DlgNode* prev, DlgChild* head)
{
    T* node = new (std::nothrow) T();
    node->mDlgObjID = DlgBenchID("node", counter);
    node->mName = Symbol(String::Format("name%zu", counter % 1000));
    ++counter;
    if (prev != nullptr)
    {
        node->mPrev.mDlgObjID = prev->mDlgObjID;
        prev->mNext.mDlgObjID = node->mDlgObjID;
    }
    else
    {
        node->mFlags.Set(eDlgNodeFlags_ChainStart);
        node->mPrev.mDlgObjID = head->mDlgObjID;
        head->mLink.mDlgObjID = node->mDlgObjID;
    }
    dialog.AddNode(node);
    return node;
}

inline void BuildDlgBenchDialog(Dlg& dialog, size_t totalNodes)
{
    StartUpToDlg();
    dialog.mName = "bench.dlog";
    DlgFolder* folder = dialog.AddFolder(Symbol("Main"), DlgBenchID("folder", 0), false);
    const size_t chains = totalNodes / 100 > 0 ? totalNodes / 100 : 1;
    size_t nodes = 0;
    size_t children = 0;
    for (size_t c = 0; c < chains; ++c)
    {
        DlgFolderChild* head = folder->AddFolderChild(DlgBenchID("top", c), DlgObjID());
        DlgNode* prev = nullptr;
        for (size_t i = 0; i < 100 && nodes < totalNodes; ++i)
        {
            if (i % 10 == 5)
            {
                auto* conditional = AddDlgBenchNode<DlgNodeConditional>(dialog, nodes, prev, head);
                for (int k = 0; k < 2; ++k)
                {
                    auto* child = new (std::nothrow) DlgConditionalCase();
                    child->mDlgObjID = DlgBenchID("case", children++);
                    child->mParent = DlgNodeLink(conditional->mDlgObjID, eDlgChainContext_Unspecified);
                    conditional->mCases.AddChild(child);
                    DlgNode* first = AddDlgBenchNode<DlgNodeExit>(dialog, nodes, nullptr, child);
                    AddDlgBenchNode<DlgNodeExit>(dialog, nodes, first, nullptr);
                }
                prev = conditional;
            }
            else
            {
                prev = AddDlgBenchNode<DlgNodeExit>(dialog, nodes, prev, prev == nullptr ? head : nullptr);
            }
        }
    }
    dialog.RebuildIDTables();
}
