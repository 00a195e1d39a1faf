#pragma once

// Visibility data of a dialog node or child: whether it dies off once shown, an optional game-logic
// rule, a script expression and the node kinds that must still be reachable downstream. Run-time
// evaluation belongs to the dialog run time; this is the data and its stored form (the rule is
// stored after the members only while the rule flag is set and the rule is not empty).

#include <cstdint>

#include "core/object/Flags.h"
#include "core/object/WeakPtr.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

class Rule;

class DlgDownstreamVisibilityConditions
{
public:
    bool HasNodeType(int32_t kind) const;
    void SetNodeType(int32_t kind, bool on);
    void AddNodeTypes(const DlgDownstreamVisibilityConditions& other)
    {
        mNodeTypeFlags.mFlags |= other.mNodeTypeFlags.mFlags;
    }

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
