#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgNode.h"
#include "dlg/DlgNodeCriteria.h"

namespace
{
// Pseudo-kind of the class ids: every node kind.
constexpr int32_t kDlgCriteriaAnyKind = 22;

bool DlgCriteriaRequiredResult(int32_t defaultResult, int32_t threshold, int32_t applicable, int32_t passed)
{
    if (defaultResult == DlgNodeCriteria::eDefaultToPass)
    {
        if (threshold == DlgNodeCriteria::eAny)
            return applicable == 0 || passed > 0;
        if (threshold == DlgNodeCriteria::eAll)
            return applicable == 0 || passed == applicable;
        return true;
    }
    if (defaultResult == DlgNodeCriteria::eDefaultToNotPass)
    {
        if (threshold == DlgNodeCriteria::eAny)
            return passed > 0;
        if (threshold == DlgNodeCriteria::eAll)
            return applicable > 0 && passed == applicable;
        return false;
    }
    return false;
}

bool DlgCriteriaForbiddenResult(int32_t defaultResult, int32_t threshold, int32_t applicable, int32_t passed)
{
    if (defaultResult == DlgNodeCriteria::eDefaultToPass)
    {
        if (threshold == DlgNodeCriteria::eAny)
            return passed == 0;
        if (threshold == DlgNodeCriteria::eAll)
            return applicable == 0 || passed < applicable;
        return true;
    }
    if (defaultResult == DlgNodeCriteria::eDefaultToNotPass)
    {
        if (threshold == DlgNodeCriteria::eAny)
            return applicable > 0 && passed == 0;
        if (threshold == DlgNodeCriteria::eAll)
            return applicable > 0 && passed < applicable;
        return false;
    }
    return false;
}
} // namespace

bool DlgNodeCriteria::Test(DlgNode* pNode) const
{
    if (pNode == nullptr)
        return false;
    int32_t applicable = 0;
    int32_t passed = 0;
    if (!mClassIDs.empty())
    {
        ++applicable;
        if (mClassIDs.find(pNode->GetType()) != mClassIDs.end() ||
            mClassIDs.find(kDlgCriteriaAnyKind) != mClassIDs.end())
            ++passed;
    }
    if (mClassFlags.mFlags != 0)
    {
        ++applicable;
        const uint32_t flags = pNode->GetTypeFlags().mFlags & mClassFlags.mFlags;
        if ((mFlagsThreshold.mVal == eAny && flags != 0) ||
            (mFlagsThreshold.mVal == eAll && flags == mClassFlags.mFlags))
            ++passed;
    }
    int32_t defaultResult = mDefaultResult.mVal;
    if (mTestType.mVal == eRequired && defaultResult == eDefaultToNotPassUnlessTransparent)
    {
        if (pNode->GetType() == eDlgNode_Jump && static_cast<DlgNodeJump*>(pNode)->mChoiceTransparency != 0)
            return false;
        defaultResult = eDefaultToNotPass;
    }
    if (mTestType.mVal == eRequired)
        return DlgCriteriaRequiredResult(defaultResult, mCriteriaThreshold.mVal, applicable, passed);
    if (mTestType.mVal == eForbidden)
        return DlgCriteriaForbiddenResult(defaultResult, mCriteriaThreshold.mVal, applicable, passed);
    return false;
}

void DlgNodeCriteria::ClearClasses()
{
    mClassFlags.mFlags = 0;
    mClassIDs.clear();
}
