#pragma once

// Visibility data of a dialog node or child: whether it dies off once shown, an optional game-logic
// rule, a script expression and the node kinds that must still be reachable downstream. Run-time
// evaluation belongs to the dialog run time; this is the data and its stored form (the rule is
// stored after the members only while the rule flag is set and the rule is not empty).

#include <cstdint>

#include "core/object/Flags.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

class DlgChild;
class DlgContext;
class DlgNode;
class Rule;

// The downstream flag bit of node kind k (1 to 19); 0 for any other number.
constexpr uint32_t DlgNodeKindBit(int32_t kind)
{
    return kind >= 1 && kind <= 19 ? 1u << (kind - 1) : 0u;
}
// The kind masks a downstream evaluation reads: entry k is DlgNodeKindBit(k) once the dialog
// manager has filled the table (FillDlgNodeKindMasks), 0 before; kinds outside 0 to 31 read 0.
uint32_t GetDlgNodeKindMask(int32_t kind);
void FillDlgNodeKindMasks();

class DlgDownstreamVisibilityConditions
{
public:
    bool HasNodeType(int32_t kind) const;
    void SetNodeType(int32_t kind, bool on);
    void AddNodeTypes(const DlgDownstreamVisibilityConditions& other)
    {
        mNodeTypeFlags.mFlags |= other.mNodeTypeFlags.mFlags;
    }
    // Whether a node of a demanded kind is reached by an evaluation of the context's dialog from
    // the child's chain (or, without a child, from the node's next node); true without demands,
    // false when nothing can be evaluated. The budget is the evaluation's node budget (-999: none)
    // and holds what is left of it afterwards (dlg/DlgDownstreamEvaluation.cpp).
    bool Evaluate(const Ptr<DlgContext>& context, int32_t& budget, DlgNode* pNode, DlgChild* pChild) const;

    // Bit k-1 stands for node kind k (1 to 19); 0 means no downstream condition.
    Flags mNodeTypeFlags;
    // The node budget of a downstream evaluation; -999 means no limit.
    int32_t mMaxNumNodeEvals = -999;
};

class DlgVisibilityConditions : public WeakPointerID
{
public:
    enum : uint32_t
    {
        eHasVisRule = 1,
    };

    DlgVisibilityConditions() = default;
    // The copy is a new weakly referable object with its own copy of the rule.
    DlgVisibilityConditions(const DlgVisibilityConditions& other);
    DlgVisibilityConditions& operator=(const DlgVisibilityConditions& other);
    ~DlgVisibilityConditions() override;

    Rule* GetOrCreateVisRule();
    void DeleteVisRule();
    bool HasVisRule(bool nonEmptyOnly) const;
    void Merge(const DlgVisibilityConditions& other);

    bool mbDiesOff = false;
    Flags mFlags;
    DlgDownstreamVisibilityConditions mDownstreamVisCond;
    String mScriptVisCond;
    // Owned; not a described member (stored by the conditions' own serialise operation).
    Rule* mpVisRule = nullptr;
};

class DlgVisibilityConditionsOwner
{
public:
    DlgVisibilityConditions mVisCond;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgDownstreamVisibilityConditions>)
{
    return "DlgDownstreamVisibilityConditions";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgVisibilityConditions>)
{
    return "DlgVisibilityConditions";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgVisibilityConditionsOwner>)
{
    return "DlgVisibilityConditionsOwner";
}
template <>
MetaClassDescription* GetMetaClassDescription<DlgDownstreamVisibilityConditions>();
template <>
MetaClassDescription* GetMetaClassDescription<DlgVisibilityConditions>();
template <>
MetaClassDescription* GetMetaClassDescription<DlgVisibilityConditionsOwner>();
