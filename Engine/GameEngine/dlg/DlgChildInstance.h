#pragma once

// DlgChildInstance: the run-time side of one child of a node (a choice, a case, an element) while
// its node runs. A context of the run, like a node instance; its visibility part tests the child's
// conditions. The child is found again by id on every use, so a child removed from its node while
// the run holds its instance reads as gone. The choice, case and element kinds derive from it.
// Main thread only.

#include <cstdint>
#include <memory>

#include "core/memory/PooledAllocation.h"
#include "core/object/DlgObjID.h"
#include "core/object/WeakPtr.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgVisibility.h"

class DlgChild;
class DlgNode;

class DlgChildInstance : public DlgContext, public DlgVisibilityConditionsOwnerInstance
{
public:
    // A node's run makes and drops them by the dozen (a sequence, one per element and visit).
    POOLED_ALLOCATION("DlgChildInstance");

    // A context of the parent's run (a non-empty handle replaces its dialog) for the node's child.
    DlgChildInstance(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog, DlgNode* pParentNode,
                     const DlgObjID& childID);
    ~DlgChildInstance() override;

    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    // The child's downstream demand, evaluated from the child's chain; false when the child is gone.
    bool EvaluateDownstream() override;

    // Makes sure the child's died-off key exists; a second call changes nothing.
    void Init() { InitWithChild(GetChild()); }
    // The same with the child the caller already found (GetChild's answer; null: nothing to do).
    void InitWithChild(DlgChild* pChild);
    // The child among its node's child sets; null when the node is gone or no longer holds the id.
    DlgChild* GetChild() const;
    DlgNode* GetParentNode() const { return mpParentNode.Get(); }
    const DlgObjID& GetChildID() const { return mChildID; }

private:
    WeakPtr<DlgNode> mpParentNode;
    DlgObjID mChildID;
};

// The node's child with the id, or null (no node, or not among its children).
DlgChild* FindDlgChildOfNode(DlgNode* pNode, const DlgObjID& childID);

// The node's children indexed once by id, for many lookups in a row: Find answers what
// FindDlgChildOfNode answers (the first holder of the id, in child-set order) while the node's
// children stay as they were when the index was made.
class DlgNodeChildIndex
{
public:
    explicit DlgNodeChildIndex(DlgNode* pNode);
    DlgChild* Find(const DlgObjID& childID) const;

private:
    struct Entry
    {
        uint64_t mID;
        DlgChild* mpChild;
    };
    DlgNode* mpNode;
    // Sorted by id; null when memory ran out: Find then walks the node's children.
    std::unique_ptr<Entry[]> mpEntries;
    int32_t mCount = 0;
};
