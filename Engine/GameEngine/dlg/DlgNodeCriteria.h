#pragma once

// Node criteria: which node kinds (by class flags or kind numbers) a search accepts. Kept with the
// sequence and parallel nodes as their element-use criteria; evaluated by the dialog run time.

#include <cstdint>

#include "containers/Set.h"
#include "core/object/Flags.h"
#include "meta/EnumWrapperTables.h"
#include "meta/MetaFwd.h"

class DlgNode;

class DlgNodeCriteria
{
public:
    enum TestT : int32_t
    {
        eRequired = 1,
        eForbidden = 2,
    };
    enum ThresholdT : int32_t
    {
        eAny = 1,
        eAll = 2,
    };
    enum DefaultResultT : int32_t
    {
        eDefaultToPass = 1,
        eDefaultToNotPass = 2,
        eDefaultToNotPassUnlessTransparent = 3,
    };

    // Whether the node passes (dlg/DlgVisibilityCriteria.cpp); false for null.
    bool Test(DlgNode* pNode) const;
    void AddClassID(int32_t kind) { mClassIDs.insert(kind); }
    void ClearClasses();

    DlgNodeCriteria_EnumTestT mTestType{{}, eRequired};
    DlgNodeCriteria_EnumThresholdT mFlagsThreshold{{}, eAny};
    DlgNodeCriteria_EnumThresholdT mCriteriaThreshold{{}, eAny};
    DlgNodeCriteria_EnumDefaultResultT mDefaultResult{{}, eDefaultToNotPass};
    Flags mClassFlags;
    Set<int> mClassIDs;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgNodeCriteria>)
{
    return "DlgNodeCriteria";
}
template <>
MetaClassDescription* GetMetaClassDescription<DlgNodeCriteria>();
