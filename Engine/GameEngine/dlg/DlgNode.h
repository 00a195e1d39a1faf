#pragma once

// DlgNode: one step of a dialog chain, of one of nineteen kinds. The base holds what every kind
// shares (identity, chain links, name, flags, chain-context type, the named child sets); the kinds
// add their data. Each kind has a class-info record in the node registry with its name, number,
// type flags, factory and prototype.

#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/object/Flags.h"
#include "core/object/WeakPtr.h"
#include "dlg/DlgChild.h"
#include "dlg/TaskOwner.h"

class DlgNodeInstance;

// Node kind numbers; 21 to 24 are pseudo-kinds of the run time (no kind, any node, a choice taken,
// a case taken).
enum DlgNodeKind : int32_t
{
    eDlgNode_Choices = 1,
    eDlgNode_Conditional = 2,
    eDlgNode_Chore = 3,
    eDlgNode_Exchange = 4,
    eDlgNode_Exit = 5,
    eDlgNode_Idle = 6,
    eDlgNode_Jump = 7,
    eDlgNode_Logic = 8,
    eDlgNode_Script = 9,
    eDlgNode_Sequence = 10,
    eDlgNode_Start = 11,
    eDlgNode_Text = 12,
    eDlgNode_Wait = 13,
    eDlgNode_Notes = 14,
    eDlgNode_CancelChoices = 15,
    eDlgNode_Parallel = 16,
    eDlgNode_Marker = 17,
    eDlgNode_StoryBoard = 18,
    eDlgNode_Stats = 19,
    eDlgNode_NoKind = 21,
    eDlgNode_AnyNode = 22,
};

// Type-flag bits of the node kinds.
enum DlgNodeTypeFlag : uint32_t
{
    eDlgNodeFlag_ActionCategory = 0x01,
    eDlgNodeFlag_Matching = 0x02,
    eDlgNodeFlag_DataCategory = 0x04,
    eDlgNodeFlag_Matching8 = 0x08,
    eDlgNodeFlag_Content = 0x10,
    eDlgNodeFlag_HasChildSets = 0x20,
    eDlgNodeFlag_Category40 = 0x40,
};

// Node bits of mFlags.
enum DlgNodeFlag : uint32_t
{
    eDlgNodeFlags_HasNotes = 0x1,
    eDlgNodeFlags_HasLines = 0x2,
    eDlgNodeFlags_ChainStart = 0x4,
};

class DlgNode;

class DlgNodeFactory
{
public:
    virtual ~DlgNodeFactory() = default;
    // A new node of the factory's kind, initialised; null when it cannot be made.
    virtual DlgNode* Create() = 0;
};

struct DlgNodeClassInfo
{
    Symbol mName;
    int32_t mKind = 0;
    Flags mFlags;
    DlgNodeFactory* mpFactory = nullptr;
    DlgNode* mpPrototype = nullptr;

    // Served from a cache after the first hit for a number; misses rescan.
    static DlgNodeClassInfo* FindByKind(int32_t kind);
    static DlgNodeClassInfo* FindByName(const Symbol& name);
    static void ClearRegistry();
    static DCArray<DlgNodeClassInfo*>& Registry();
};

class DlgNode : public WeakPointerID,
                public DlgObjIDOwner,
                public DlgObjectPropsOwner,
                public DlgVisibilityConditionsOwner,
                public DlgStatePropKeyOwner,
                public TaskOwner
{
public:
    explicit DlgNode(int32_t chainContextType = eDlgChainContext_Unspecified);
    // Copies id, links, name, flags, chain-context type, task id, props, visibility and state keys;
    // the child-set map stays empty (a kind registers its own member sets).
    DlgNode(const DlgNode& other);
    DlgNode& operator=(const DlgNode&) = delete;
    ~DlgNode() override;

    virtual void Initialize();
    // The node's run-time instance: the run time supplies them, the data side has none (null).
    virtual DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog);
    virtual const Flags& GetTypeFlags() = 0;
    virtual int32_t GetType() = 0;
    virtual DlgNodeClassInfo* GetClassInfo() = 0;
    // Appends the kind's child sets; answers the array's size afterwards.
    virtual int32_t GetChildSets(DCArray<DlgChildSet*>& out);
    virtual DlgChildSet* GetDefaultChildSet() { return nullptr; }

    MetaClassDescription* GetMetaClassDescription() override = 0;
    void* GetObjectPointer() override = 0;

    DlgNodeClassInfo* GetKindInfo() { return GetClassInfo(); }

    void AddChildSet(const Symbol& name, DlgChildSet* pSet) { mChildSetMap[name] = pSet; }
    bool RemoveChildSet(const Symbol& name) { return mChildSetMap.erase(name) != 0; }
    // The set registered under the name; null when none.
    DlgChildSet* FindChildSet(const Symbol& name) const
    {
        const auto found = mChildSetMap.find(name);
        return found != mChildSetMap.end() ? found->second : nullptr;
    }
    DlgChildSet* FindChildSetByChildType(const MetaClassDescription* pChildType) const;
    DlgChildSet* FindChildSetOfChild(const DlgObjID& childID, Symbol* pName = nullptr, int32_t* pIndex = nullptr) const;
    int32_t CollectChildSets(Set<DlgChildSet*>& out) const;
    bool HasChildren() const;
    bool CollectChildren(Set<DlgChild*>& out) const;
    DlgChild* FindChildByName(const Symbol& name) const;
    int32_t CollectObjectIDs(DCArray<DlgObjID>& out, bool includeSelf) const;
    int32_t CollectLinkedIDs(DCArray<DlgObjID>& out);
    // The same, gathering the child sets in the caller's array (a walk reuses one for every node).
    int32_t CollectLinkedIDs(DCArray<DlgObjID>& out, DCArray<DlgChildSet*>& sets);
    void UpdateChildSetParents();
    void SetChainContextType(int32_t type);
    bool AdoptChainContextType(int32_t type);
    // The chain head's id when the node is first in its chain, else the null id.
    const DlgObjID& GetChainHeadID() const;
    void SetName(const Symbol& name) { mName = name; }
    bool IsChainStart() const { return mFlags.Test(eDlgNodeFlags_ChainStart); }
    void ClearState(PropertySet* pState) { RemoveStatePropKeys(pState); }

    void CollectGroupProps(uint32_t kind, DCArray<Handle<PropertySet>>& out) override;

    DlgNodeLink mPrev;
    // The kind's member sets by name, in the unsigned order of the names; the map does not own them.
    // Declared right before mNext: a walk reads both at every node, and the map's entry count, at
    // its end, then mostly shares a cache line with the next link.
    Map<Symbol, DlgChildSet*> mChildSetMap;
    DlgNodeLink mNext;
    Symbol mName;
    Flags mFlags;
    int32_t mChainContextTypeID;
};

// Nodes are owned by their dialog; Ptr counts nothing.
inline void PtrModifyRefCount(DlgNode*, int) {}

template <class T>
class DlgNodeFactoryOf final : public DlgNodeFactory
{
public:
    DlgNode* Create() override
    {
        T* node = new (std::nothrow) T();
        if (node != nullptr)
            node->Initialize();
        return node;
    }
};

// A copy of a node through its own description (the concrete kind), or null.
DlgNode* CloneDlgNode(DlgNode* pSource);

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgNode>)
{
    return "DlgNode";
}
template <>
MetaClassDescription* GetMetaClassDescription<DlgNode>();

// The kind answers of a concrete node class (defined with DLG_NODE_KIND_DEFINITIONS).
#define DLG_NODE_KIND_DECLARATIONS()                          \
    MetaClassDescription* GetMetaClassDescription() override; \
    void* GetObjectPointer() override                         \
    {                                                         \
        return this;                                          \
    }                                                         \
    const Flags& GetTypeFlags() override;                     \
    int32_t GetType() override;                               \
    DlgNodeClassInfo* GetClassInfo() override
