#pragma once

// Chain contexts: one stateless object per chain type (1 unspecified, 2 action, 3 data) that
// answers whether a chain or a node fits the type and which node criteria describe the nodes that
// fit. Action nodes carry kind flag 0x01, data nodes 0x04; kinds with 0x02 or 0x08 take their
// chain's type from their own chain-context type id. The unspecified context works out a chain's
// real type from its nodes and hands the question on. The dialog manager registers the three when
// the dialog system starts. Main thread only.

#include <cstdint>

#include "core/object/DlgObjID.h"
#include "resources/Handle.h"

class Dlg;
class DlgNode;
class DlgNodeCriteria;

class DlgNodeChainContext
{
public:
    DlgNodeChainContext() = default;
    virtual ~DlgNodeChainContext() = default;
    DlgNodeChainContext(const DlgNodeChainContext&) = delete;
    DlgNodeChainContext& operator=(const DlgNodeChainContext&) = delete;

    virtual int32_t GetCategory() const = 0;
    // Whether every node from the first node of the chain holding the id to its end fits.
    virtual bool IsChainValid(const Handle<Dlg>& dialog, const DlgObjID& id) = 0;
    virtual void GetDefaultCriteria(DlgNodeCriteria& criteria, const Handle<Dlg>& dialog, const DlgObjID& id) = 0;
    virtual void GetNodeCriteria(const Handle<Dlg>& dialog, const DlgObjID& id, DlgNodeCriteria& criteria) = 0;
    virtual void GetNodeCriteriaAlt(const Handle<Dlg>& dialog, const DlgObjID& id, DlgNodeCriteria& criteria) = 0;
    virtual bool IsNodeAccepted(const Handle<Dlg>& dialog, const DlgObjID& id) = 0;
    virtual bool AcceptsNode(const Handle<Dlg>& dialog, const DlgObjID& id, int32_t passThrough) = 0;
    virtual bool AcceptsNodeAlt(const Handle<Dlg>& dialog, const DlgObjID& id, int32_t passThrough) = 0;

    // The first node of the node's own chain, climbing its previous links; false when the dialog
    // is not loaded, the id names no node or a link is broken.
    static bool FindChainStart(const Handle<Dlg>& dialog, const DlgObjID& id, DlgNode*& out);
};

// Action (bit 0x01) and data (bit 0x04) chains.
template <uint32_t Bit>
class DlgNodeChainContextCatTyped : public DlgNodeChainContext
{
public:
    DlgNodeChainContextCatTyped(int32_t category, uint32_t classFlags) : mCategory(category), mClassFlags(classFlags) {}

    int32_t GetCategory() const override { return mCategory; }
    bool IsChainValid(const Handle<Dlg>& dialog, const DlgObjID& id) override;
    void GetDefaultCriteria(DlgNodeCriteria& criteria, const Handle<Dlg>& dialog, const DlgObjID& id) override;
    void GetNodeCriteria(const Handle<Dlg>& dialog, const DlgObjID& id, DlgNodeCriteria& criteria) override
    {
        GetDefaultCriteria(criteria, dialog, id);
    }
    void GetNodeCriteriaAlt(const Handle<Dlg>& dialog, const DlgObjID& id, DlgNodeCriteria& criteria) override
    {
        GetDefaultCriteria(criteria, dialog, id);
    }
    bool IsNodeAccepted(const Handle<Dlg>& dialog, const DlgObjID& id) override;
    bool AcceptsNode(const Handle<Dlg>& dialog, const DlgObjID& id, int32_t) override
    {
        return IsNodeAccepted(dialog, id);
    }
    bool AcceptsNodeAlt(const Handle<Dlg>& dialog, const DlgObjID& id, int32_t) override
    {
        return IsNodeAccepted(dialog, id);
    }

    // Whether the node may stand in a chain of this type; a node fit also takes nodes whose type is
    // still unspecified.
    bool IsChainFit(DlgNode& node) const;
    bool IsNodeFit(DlgNode& node) const;

private:
    int32_t mCategory;
    uint32_t mClassFlags;
};

class DlgNodeChainContextAction final : public DlgNodeChainContextCatTyped<0x1>
{
public:
    DlgNodeChainContextAction() : DlgNodeChainContextCatTyped(2, 0xB) {}
};

class DlgNodeChainContextData final : public DlgNodeChainContextCatTyped<0x4>
{
public:
    DlgNodeChainContextData() : DlgNodeChainContextCatTyped(3, 0xE) {}
};

class DlgNodeChainContextUnspecified final : public DlgNodeChainContext
{
public:
    int32_t GetCategory() const override { return 1; }
    bool IsChainValid(const Handle<Dlg>& dialog, const DlgObjID& id) override;
    void GetDefaultCriteria(DlgNodeCriteria& criteria, const Handle<Dlg>& dialog, const DlgObjID& id) override;
    void GetNodeCriteria(const Handle<Dlg>& dialog, const DlgObjID& id, DlgNodeCriteria& criteria) override;
    void GetNodeCriteriaAlt(const Handle<Dlg>& dialog, const DlgObjID& id, DlgNodeCriteria& criteria) override;
    bool IsNodeAccepted(const Handle<Dlg>& dialog, const DlgObjID& id) override;
    bool AcceptsNode(const Handle<Dlg>& dialog, const DlgObjID& id, int32_t passThrough) override;
    bool AcceptsNodeAlt(const Handle<Dlg>& dialog, const DlgObjID& id, int32_t passThrough) override;

    // The registered context of another category; null for its own.
    static DlgNodeChainContext* GetCategoryContext(int32_t category);
};

// Empties the registry and enters the three contexts (1 unspecified, 2 action, 3 data).
void RegisterDlgNodeChainContexts();
// Empties the registry: every forwarded question is then answered by the unspecified context.
void UnregisterDlgNodeChainContexts();
// The registered context of the category, or null.
DlgNodeChainContext* GetDlgNodeChainContext(int32_t category);
// The type of the top-level chain holding the id: 2 action, 3 data, 1 when unknown.
int32_t GetDlgChainCategory(const Handle<Dlg>& dialog, const DlgObjID& id);
