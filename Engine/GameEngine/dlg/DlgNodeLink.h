#pragma once

// Links between dialog objects. Objects never point at each other in stored data: a DlgNodeLink
// names its target by id (its DlgObjIDOwner id is the target, not an identity of the link) and the
// owning Dlg resolves ids. A DlgChainHead starts a chain of nodes: its own id, and the link to the
// first node (null while the chain is empty).

#include <cstdint>

#include "dlg/DlgObjIDOwner.h"

// Chain-context types: what a chain of nodes carries (unspecified, actions, data).
enum DlgChainContextType : int32_t
{
    eDlgChainContext_Unspecified = 1,
    eDlgChainContext_Action = 2,
    eDlgChainContext_Data = 3,
};

class DlgNodeLink : public DlgObjIDOwner
{
public:
    DlgNodeLink() = default;
    DlgNodeLink(const DlgObjID& target, int32_t requiredCCType) : DlgObjIDOwner(target), mRequiredCCType(requiredCCType)
    {
    }

    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }

    const DlgObjID& GetTarget() const { return mDlgObjID; }
    bool IsNull() const { return mDlgObjID.IsNull(); }

    int32_t mRequiredCCType = eDlgChainContext_Unspecified;
};

class DlgChainHead : public DlgObjIDOwner
{
public:
    // The own id is null unless makeID asks for a fresh one; the link names the null id.
    explicit DlgChainHead(bool makeID = false);

    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }

    void SetLinkTarget(const DlgObjID& id) { mLink.mDlgObjID = id; }
    void ClearLinkTarget() { mLink.mDlgObjID = DlgObjID(); }

    DlgNodeLink mLink;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgNodeLink>)
{
    return "DlgNodeLink";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgChainHead>)
{
    return "DlgChainHead";
}
template <>
MetaClassDescription* GetMetaClassDescription<DlgNodeLink>();
template <>
MetaClassDescription* GetMetaClassDescription<DlgChainHead>();
