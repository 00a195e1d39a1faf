#include "dlg/DlgVisibility.h"

#include "dlg/DlgContext.h"
#include "dlg/DlgScriptChunks.h"
#include "dlg/DlgStatePropKeyOwner.h"
#include "properties/PropertySet.h"
#include "scene/logic/Rules.h"

namespace
{
const char* const kDlgDiedOffSuffix = "vis died off";

PropertySet* DlgStateOf(DlgContext* pContext)
{
    return pContext != nullptr ? pContext->GetStateProps() : nullptr;
}
} // namespace

Symbol EnsureDiedOffKey(DlgStatePropKeyOwner& owner, const DlgObjID& id)
{
    return owner.AddStatePropKey(id, kDlgDiedOffStateID, kDlgDiedOffSuffix);
}

bool DlgVisibilityConditionsOwnerInstance::EvaluateVisibility(DlgStatePropKeyOwner* pOwner, DlgContext* pContext)
{
    DlgVisibilityConditions* conditions = mpConditions.Get();
    if (conditions == nullptr)
        return true;
    // The died-off state matters only to conditions that die off.
    if (conditions->mbDiesOff && HasDiedOffKey(pOwner, pContext))
        LoadDiedOff(pOwner, pContext);
    bool visible = true;
    if (conditions->mFlags.Test(DlgVisibilityConditions::eHasVisRule))
        if (Rule* rule = conditions->GetOrCreateVisRule())
            visible = rule->Evaluate();
    if (conditions->mbDiesOff)
        visible = visible && !mbDiedOff;
    if (conditions->mDownstreamVisCond.mNodeTypeFlags.mFlags != 0)
        visible = EvaluateDownstream() && visible;
    if (!EvaluateDlgVisibilityScript(conditions->mScriptVisCond))
        visible = false;
    return visible;
}

void DlgVisibilityConditionsOwnerInstance::MarkDiedOff(DlgStatePropKeyOwner* pOwner, DlgContext* pContext)
{
    DlgVisibilityConditions* conditions = mpConditions.Get();
    if (conditions == nullptr || !conditions->mbDiesOff)
        return;
    mbDiedOff = true;
    SaveDiedOff(pOwner, pContext);
}

bool DlgVisibilityConditionsOwnerInstance::HasDiedOffKey(DlgStatePropKeyOwner* pOwner, DlgContext* pContext) const
{
    PropertySet* state = DlgStateOf(pContext);
    if (state == nullptr || pOwner == nullptr)
        return false;
    const Symbol& key = pOwner->GetStatePropKey(kDlgDiedOffStateID);
    return key != Symbol() && state->ExistKey(key, true);
}

void DlgVisibilityConditionsOwnerInstance::LoadDiedOff(DlgStatePropKeyOwner* pOwner, DlgContext* pContext)
{
    PropertySet* state = DlgStateOf(pContext);
    if (state == nullptr || pOwner == nullptr)
        return;
    if (const bool* diedOff = state->GetKeyValue<bool>(pOwner->GetStatePropKey(kDlgDiedOffStateID)))
        mbDiedOff = *diedOff;
}

void DlgVisibilityConditionsOwnerInstance::SaveDiedOff(DlgStatePropKeyOwner* pOwner, DlgContext* pContext)
{
    PropertySet* state = DlgStateOf(pContext);
    if (state == nullptr || pOwner == nullptr)
        return;
    const Symbol& key = pOwner->GetStatePropKey(kDlgDiedOffStateID);
    if (key == Symbol())
        return;
    state->SetKeyValue(key, mbDiedOff);
}

bool EvaluateDlgVisibilityScript(const String& script)
{
    return script.empty() || RunDlgVisibilityChunk(script);
}
