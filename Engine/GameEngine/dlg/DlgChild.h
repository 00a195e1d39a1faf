#pragma once

// Children of branching nodes and folders. A child heads a chain of nodes of its own (a case, an
// element, a choice, a cohort, a folder's top-level chain); a DlgChildSet is the ordered owning
// container of one kind of child. Each child kind has a class-info record in the child registry,
// filled when the dialog kinds are registered.

#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "dlg/DlgNodeLink.h"
#include "dlg/DlgObjectProps.h"
#include "dlg/DlgStatePropKeyOwner.h"
#include "dlg/DlgVisibilityConditions.h"
#include "resources/Handle.h"

class Dlg;
class DlgChild;
class DlgChildInstance;
class DlgContext;
class DlgNode;

// Child kind numbers.
enum DlgChildKind : int32_t
{
    eDlgChild_Choice = 100,
    eDlgChild_PreChoice = 101,
    eDlgChild_PostChoice = 102,
    eDlgChild_Element = 103,
    eDlgChild_Case = 104,
    eDlgChild_FolderChild = 105,
    eDlgChild_PElement = 106,
    eDlgChild_Cohort = 107,
};

// One child kind: its prototype, name and number, and the node kind that holds such children.
struct DlgChildClassInfo
{
    DlgChild* mpPrototype = nullptr;
    Symbol mName;
    int32_t mKind = 0;
    int32_t mOwnerKind = 0;

    // First registered record of that kind number, else null.
    static DlgChildClassInfo* FindByKind(int32_t kind);
    static DCArray<DlgChildClassInfo*>& Registry();
};

class DlgChild : public DlgChainHead,
                 public DlgObjectPropsOwner,
                 public DlgVisibilityConditionsOwner,
                 public DlgStatePropKeyOwner
{
public:
    // The null id, a link to the null id, no name, no parent; no fresh id is made.
    DlgChild() : DlgChainHead(false) {}
    DlgChild(const DlgChild&) = default;
    DlgChild& operator=(const DlgChild&) = delete;
    ~DlgChild() override = default;

    // Prepares a child for use: a fresh id when asked, then its user group's parents.
    virtual void Initialize(bool freshID);
    virtual int32_t GetType() = 0;
    virtual DlgChildClassInfo* GetClassInfo() = 0;
    // The child's run-time instance; the run time supplies the kinds' instances, the data side has
    // none (null).
    virtual DlgChildInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog, DlgNode* pParentNode,
                                             const DlgObjID& childID);
    virtual const String& GetLabel() = 0;

    // Names other parts of the engine use for the same answers.
    int32_t GetChildKindNumber() { return GetType(); }
    DlgChildClassInfo* GetKindInfo() { return GetClassInfo(); }

    void CollectGroupProps(uint32_t kind, DCArray<Handle<PropertySet>>& out) override;
    void ClearState(PropertySet* pState) { RemoveStatePropKeys(pState); }

    Symbol mName;
    DlgNodeLink mParent;
};

// Children are owned by exactly one set; Ptr counts nothing.
inline void PtrModifyRefCount(DlgChild*, int) {}

class DlgChildSet
{
public:
    DlgChildSet() = default;
    // The copy owns clones of the source's children (made through their own descriptions).
    DlgChildSet(const DlgChildSet& other);
    DlgChildSet& operator=(const DlgChildSet& other);
    virtual ~DlgChildSet();

    // The description of the children this set holds.
    virtual MetaClassDescription* GetChildMetaClassDescription() = 0;
    virtual MetaClassDescription* GetMetaClassDescription();
    virtual void* GetObjectPointer() { return this; }

    DlgChild* GetChild(int32_t index) const { return mChildren[index].Get(); }
    int32_t GetNumChildren() const { return mChildren.GetSize(); }
    // First child with that own id (its position in *pIndex, else -1), or null.
    DlgChild* FindChild(const DlgObjID& id, int32_t* pIndex = nullptr) const;
    // First child whose chain starts at the node, or null.
    DlgChild* FindChildByChainStart(const DlgObjID& nodeID) const;
    void DeleteChildren();
    void CollectChildIDs(DCArray<DlgObjID>& out) const;
    void CollectChildIDs(Set<DlgObjID, DlgObjIDLess>& out) const;
    // Appends a child the set takes over.
    void AddChild(DlgChild* pChild) { mChildren.Push(Ptr<DlgChild>(pChild)); }

    // The node's set for a child kind code: 1 its first child set, 2 its second (in the order of
    // DlgNode::GetChildSets); null for any other kind, a node without that many sets, or no node.
    static DlgChildSet* GetChildSetForKind(DlgNode* pNode, int32_t kind);

    DCArray<Ptr<DlgChild>> mChildren;
    DlgNodeLink mParent;
};

// Child sets live as members of their holders; Ptr counts nothing.
inline void PtrModifyRefCount(DlgChildSet*, int) {}

// The child kind that a folder's set holds: each heads a top-level chain.
class DlgFolderChild final : public DlgChild
{
public:
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }
    int32_t GetType() override { return eDlgChild_FolderChild; }
    DlgChildClassInfo* GetClassInfo() override;
    const String& GetLabel() override;
};

// A copy of a child through its own description (the concrete kind), or null.
DlgChild* CloneDlgChild(DlgChild* pSource);

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgChild>)
{
    return "DlgChild";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgChildSet>)
{
    return "DlgChildSet";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgFolderChild>)
{
    return "DlgFolderChild";
}
template <>
MetaClassDescription* GetMetaClassDescription<DlgChild>();
template <>
MetaClassDescription* GetMetaClassDescription<DlgChildSet>();
template <>
MetaClassDescription* GetMetaClassDescription<DlgFolderChild>();

// Declares a concrete child set `Name` holding children of class `Child` (in a class body for a
// nested set): its only member is its DlgChildSet base.
#define DLG_CHILD_SET_CLASS(Name)                                      \
    class Name final : public DlgChildSet                              \
    {                                                                  \
    public:                                                            \
        MetaClassDescription* GetChildMetaClassDescription() override; \
        MetaClassDescription* GetMetaClassDescription() override;      \
        void* GetObjectPointer() override { return this; }             \
    }
