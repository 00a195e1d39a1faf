#include "dlg/DlgChainContext.h"

#include "containers/Map.h"
#include "dlg/Dlg.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgNode.h"
#include "dlg/DlgNodeCriteria.h"

namespace
{
// Kind flags of nodes that take their chain's type from their own type id.
constexpr uint32_t kDlgChainTypedByNode = 0x2 | 0x8;
constexpr uint32_t kDlgUnspecifiedClassFlags = 0xF;

// The registry does not own the contexts: they live for the whole program.
Map<int, DlgNodeChainContext*>& DlgChainContextRegistry()
{
    static Map<int, DlgNodeChainContext*> sRegistry;
    return sRegistry;
}

DlgNodeChainContextUnspecified gDlgChainContextUnspecified;
DlgNodeChainContextAction gDlgChainContextAction;
DlgNodeChainContextData gDlgChainContextData;

void FillDlgChainCriteria(DlgNodeCriteria& criteria, uint32_t classFlags)
{
    criteria.ClearClasses();
    criteria.mClassFlags.mFlags = classFlags;
    criteria.mTestType.mVal = DlgNodeCriteria::eRequired;
    criteria.mFlagsThreshold.mVal = DlgNodeCriteria::eAny;
    criteria.mCriteriaThreshold.mVal = DlgNodeCriteria::eAny;
    criteria.mDefaultResult.mVal = DlgNodeCriteria::eDefaultToNotPass;
}

DlgNode* FindDlgChainNode(const Handle<Dlg>& dialog, const DlgObjID& id)
{
    Dlg* loaded = LoadDlg(dialog);
    return loaded != nullptr ? loaded->FindNode(id) : nullptr;
}

// The context of the chain's real type, or null when the chain has none (or it is unregistered).
DlgNodeChainContext* DlgChainTypeContext(const Handle<Dlg>& dialog, const DlgObjID& id)
{
    return DlgNodeChainContextUnspecified::GetCategoryContext(GetDlgChainCategory(dialog, id));
}
} // namespace

bool DlgNodeChainContext::FindChainStart(const Handle<Dlg>& dialog, const DlgObjID& id, DlgNode*& out)
{
    out = nullptr;
    Dlg* loaded = LoadDlg(dialog);
    DlgNode* node = loaded != nullptr ? loaded->FindNode(id) : nullptr;
    // A chain cannot be longer than the dialog's node count: a cycle of previous links ends here.
    for (int32_t steps = 0; node != nullptr && steps <= loaded->GetNumNodes(); ++steps)
    {
        if (node->IsChainStart())
        {
            out = node;
            return true;
        }
        node = loaded->FindNode(node->mPrev.mDlgObjID);
    }
    return false;
}

template <uint32_t Bit>
bool DlgNodeChainContextCatTyped<Bit>::IsChainFit(DlgNode& node) const
{
    const Flags& kind = node.GetTypeFlags();
    return (kind.Test(kDlgChainTypedByNode) && node.mChainContextTypeID == mCategory) || kind.Test(Bit);
}

template <uint32_t Bit>
bool DlgNodeChainContextCatTyped<Bit>::IsNodeFit(DlgNode& node) const
{
    return IsChainFit(node) || node.mChainContextTypeID == eDlgChainContext_Unspecified;
}

template <uint32_t Bit>
bool DlgNodeChainContextCatTyped<Bit>::IsChainValid(const Handle<Dlg>& dialog, const DlgObjID& id)
{
    DlgNode* node = nullptr;
    if (!FindChainStart(dialog, id, node))
        return false;
    Dlg* loaded = LoadDlg(dialog);
    for (int32_t steps = 0; node != nullptr; ++steps)
    {
        if (!IsChainFit(*node) || steps > loaded->GetNumNodes())
            return false;
        node = node->mNext.IsNull() ? nullptr : loaded->FindNode(node->mNext.mDlgObjID);
    }
    return true;
}

template <uint32_t Bit>
void DlgNodeChainContextCatTyped<Bit>::GetDefaultCriteria(DlgNodeCriteria& criteria, const Handle<Dlg>&,
                                                          const DlgObjID&)
{
    FillDlgChainCriteria(criteria, mClassFlags);
}

template <uint32_t Bit>
bool DlgNodeChainContextCatTyped<Bit>::IsNodeAccepted(const Handle<Dlg>& dialog, const DlgObjID& id)
{
    DlgNode* node = FindDlgChainNode(dialog, id);
    return node != nullptr && IsNodeFit(*node);
}

template class DlgNodeChainContextCatTyped<0x1>;
template class DlgNodeChainContextCatTyped<0x4>;

DlgNodeChainContext* DlgNodeChainContextUnspecified::GetCategoryContext(int32_t category)
{
    return category == eDlgChainContext_Unspecified ? nullptr : GetDlgNodeChainContext(category);
}

bool DlgNodeChainContextUnspecified::IsChainValid(const Handle<Dlg>& dialog, const DlgObjID& id)
{
    DlgNodeChainContext* typed = DlgChainTypeContext(dialog, id);
    return typed == nullptr || typed->IsChainValid(dialog, id);
}

void DlgNodeChainContextUnspecified::GetDefaultCriteria(DlgNodeCriteria& criteria, const Handle<Dlg>& dialog,
                                                        const DlgObjID& id)
{
    if (LoadDlg(dialog) != nullptr && !id.IsNull())
        if (DlgNodeChainContext* typed = DlgChainTypeContext(dialog, id))
        {
            typed->GetDefaultCriteria(criteria, Handle<Dlg>(), DlgObjID());
            return;
        }
    FillDlgChainCriteria(criteria, kDlgUnspecifiedClassFlags);
}

void DlgNodeChainContextUnspecified::GetNodeCriteria(const Handle<Dlg>& dialog, const DlgObjID& id,
                                                     DlgNodeCriteria& criteria)
{
    if (DlgNodeChainContext* typed = DlgChainTypeContext(dialog, id))
        typed->GetNodeCriteria(dialog, id, criteria);
    else
        GetDefaultCriteria(criteria, Handle<Dlg>(), DlgObjID());
}

void DlgNodeChainContextUnspecified::GetNodeCriteriaAlt(const Handle<Dlg>& dialog, const DlgObjID& id,
                                                        DlgNodeCriteria& criteria)
{
    if (DlgNodeChainContext* typed = DlgChainTypeContext(dialog, id))
        typed->GetNodeCriteriaAlt(dialog, id, criteria);
    else
        GetDefaultCriteria(criteria, Handle<Dlg>(), DlgObjID());
}

bool DlgNodeChainContextUnspecified::IsNodeAccepted(const Handle<Dlg>& dialog, const DlgObjID& id)
{
    return FindDlgChainNode(dialog, id) != nullptr;
}

bool DlgNodeChainContextUnspecified::AcceptsNode(const Handle<Dlg>& dialog, const DlgObjID& id, int32_t passThrough)
{
    DlgNodeChainContext* typed = DlgChainTypeContext(dialog, id);
    return typed == nullptr || typed->AcceptsNode(dialog, id, passThrough);
}

bool DlgNodeChainContextUnspecified::AcceptsNodeAlt(const Handle<Dlg>& dialog, const DlgObjID& id, int32_t passThrough)
{
    DlgNodeChainContext* typed = DlgChainTypeContext(dialog, id);
    return typed == nullptr || typed->AcceptsNodeAlt(dialog, id, passThrough);
}

void RegisterDlgNodeChainContexts()
{
    Map<int, DlgNodeChainContext*>& registry = DlgChainContextRegistry();
    registry.clear();
    registry[eDlgChainContext_Unspecified] = &gDlgChainContextUnspecified;
    registry[eDlgChainContext_Action] = &gDlgChainContextAction;
    registry[eDlgChainContext_Data] = &gDlgChainContextData;
}

void UnregisterDlgNodeChainContexts()
{
    DlgChainContextRegistry().clear();
}

DlgNodeChainContext* GetDlgNodeChainContext(int32_t category)
{
    const Map<int, DlgNodeChainContext*>& registry = DlgChainContextRegistry();
    const auto found = registry.find(category);
    return found != registry.end() ? found->second : nullptr;
}

int32_t GetDlgChainCategory(const Handle<Dlg>& dialog, const DlgObjID& id)
{
    Dlg* loaded = LoadDlg(dialog);
    DlgNode* first = loaded != nullptr ? loaded->FindChainFirstNode(id) : nullptr;
    return first != nullptr ? loaded->ClassifyDownstream(first->mDlgObjID) : eDlgChainContext_Unspecified;
}
