#include "chore/StyleIdleTransitionsResInst.h"

#include "chore/StyleIdleManager.h"
#include "chore/StyleIdleTransitionsRes.h"
#include "core/object/FunctionBase.h"
#include "playback/PlaybackController.h"
#include "properties/PropertySet.h"

StyleIdleTransitionsResInst::StyleIdleTransitionsResInst(const StyleIdleTransitionsResInst& other)
    : mpIdleTransRes(other.mpIdleTransRes), mpManager(other.mpManager),
      mfIncomingContribution(other.mfIncomingContribution), mfOutgoingContribution(other.mfOutgoingContribution),
      mTransitionValue(other.mTransitionValue), mTransitioning(other.mTransitioning),
      mpIdleTransProperties(other.mpIdleTransProperties), mpIncomingSyncValue(other.mpIncomingSyncValue),
      mpOutgoingSyncValue(other.mpOutgoingSyncValue), mpAgentInst(other.mpAgentInst),
      mpStyleIdleTrack(other.mpStyleIdleTrack), mpTransitionTrack(other.mpTransitionTrack),
      mpController(other.mpController)
{
}

StyleIdleTransitionsResInst::~StyleIdleTransitionsResInst()
{
    Detach();
    mpIdleTransRes = nullptr;
}

String StyleIdleTransitionsResInst::GetKeyName(const char* word) const
{
    if (mpIdleTransRes == nullptr)
        return String();
    String key = mpIdleTransRes->mGuideName;
    key.append(":");
    key.append(word);
    return key;
}

Symbol StyleIdleTransitionsResInst::GetGuideSymbol() const
{
    return mpIdleTransRes != nullptr ? Symbol(mpIdleTransRes->mGuideName.c_str()) : Symbol();
}

String StyleIdleTransitionsResInst::GetTransitionIdleName() const
{
    if (!mTransitioning)
        return String();
    const size_t colon = mTransitionValue.find(':');
    return colon == String::npos ? mTransitionValue : mTransitionValue.substr(0, colon);
}

// ---- Idle controllers on the contribution curves ------------------------------------------------

void StyleIdleTransitionsResInst::SetController(ChoreAgentInst::SyncValue* pValue,
                                                const Ptr<PlaybackController>& controller, bool incoming)
{
    if (pValue == nullptr)
        return;
    bool link = false;
    if (controller)
    {
        if (incoming)
            controller->SetContribution(0.0f);
        link = !pValue->mpController;
    }
    else if (pValue->mpController && mpAgentInst != nullptr)
        mpAgentInst->UnlinkContributionSync(pValue->mpController);
    pValue->mpController = controller;
    if (link && mpAgentInst != nullptr)
        mpAgentInst->LinkBorrowedContributionSync(pValue);
}

void StyleIdleTransitionsResInst::SetIncomingController(const Ptr<PlaybackController>& controller)
{
    SetController(mpIncomingSyncValue, controller, true);
}

void StyleIdleTransitionsResInst::SetOutgoingController(const Ptr<PlaybackController>& controller)
{
    SetController(mpOutgoingSyncValue, controller, false);
}

void StyleIdleTransitionsResInst::OnIdleControllerStopped(PlaybackController* controller)
{
    if (controller == nullptr)
        return;
    for (ChoreAgentInst::SyncValue* value : {mpIncomingSyncValue, mpOutgoingSyncValue})
        if (value != nullptr && value->mpController.Get() == controller)
        {
            if (mpAgentInst != nullptr)
                mpAgentInst->UnlinkContributionSync(value->mpController);
            value->mpController = nullptr;
        }
}

// ---- Sync values ----------------------------------------------------------------------------------

void StyleIdleTransitionsResInst::ReplaceSyncValue(ChoreAgentInst::SyncValue*& pCurrent,
                                                   ChoreAgentInst::SyncValue* pValue)
{
    if (pValue == pCurrent)
        return;
    if (pCurrent != nullptr)
    {
        if (pCurrent->mpController)
        {
            if (mpAgentInst != nullptr)
            {
                mpAgentInst->UnlinkAdditiveSync(pCurrent->mpController);
                mpAgentInst->UnlinkContributionSync(pCurrent->mpController);
                mpAgentInst->UnlinkTimeSync(pCurrent->mpController);
            }
            pCurrent->mpController = nullptr;
        }
        pCurrent->mpValue = nullptr;
        delete pCurrent;
    }
    pCurrent = pValue;
}

void StyleIdleTransitionsResInst::SetIncomingSyncValue(ChoreAgentInst::SyncValue* pValue)
{
    ReplaceSyncValue(mpIncomingSyncValue, pValue);
}

void StyleIdleTransitionsResInst::SetOutgoingSyncValue(ChoreAgentInst::SyncValue* pValue)
{
    ReplaceSyncValue(mpOutgoingSyncValue, pValue);
}

void StyleIdleTransitionsResInst::ReleaseSyncValues()
{
    // A sync value still bound to an idle controller stays in the agent instance's list, which
    // then owns it; an unbound one is freed.
    for (ChoreAgentInst::SyncValue** value : {&mpIncomingSyncValue, &mpOutgoingSyncValue})
    {
        if (*value != nullptr && (*value)->mpController)
            (*value)->mbBorrowed = false;
        else if (*value != nullptr)
            ReplaceSyncValue(*value, nullptr);
        *value = nullptr;
    }
    mpAgentInst = nullptr;
    mpStyleIdleTrack = nullptr;
    mpTransitionTrack = nullptr;
}

// ---- Property set and detaching --------------------------------------------------------------------

void StyleIdleTransitionsResInst::SetTransitionProperties(PropertySet* pProps)
{
    if (mpIdleTransProperties == pProps)
        return;
    if (mpIdleTransProperties != nullptr)
        mpIdleTransProperties->RemoveAllCallbacks(this, Symbol());
    mpIdleTransProperties = pProps;
}

void StyleIdleTransitionsResInst::ReleaseTransitionProperties()
{
    if (mpIdleTransProperties == nullptr)
        return;
    mpIdleTransProperties->RemoveAllCallbacks(this, Symbol());
    mpIdleTransProperties = nullptr;
}

void StyleIdleTransitionsResInst::Detach()
{
    ReleaseTransitionProperties();
    ReleaseSyncValues();
    if (StyleIdleManager* manager = mpManager)
    {
        manager->ClearTransitions(GetGuideSymbol());
        mpManager = nullptr;
    }
    if (mpController)
    {
        const MethodOptimizedImpl<StyleIdleTransitionsResInst, PlaybackController*> pattern(
            this, &StyleIdleTransitionsResInst::OnControllerStopped);
        mpController->GetStoppedCallbacks().RemoveCallback(&pattern);
        mpController = nullptr;
    }
}

void StyleIdleTransitionsResInst::OnControllerStopped(PlaybackController* controller)
{
    const MethodOptimizedImpl<StyleIdleTransitionsResInst, PlaybackController*> pattern(
        this, &StyleIdleTransitionsResInst::OnControllerStopped);
    controller->GetStoppedCallbacks().RemoveCallback(&pattern);
    mpController = nullptr;
    ReleaseSyncValues();
}

// ---- Transition marks -------------------------------------------------------------------------------

void StyleIdleTransitionsResInst::OnTransitionChanged(String value)
{
    if (value == mTransitionValue)
        return;
    const Symbol slot = GetGuideSymbol();
    if (value.Contains(String(kStartMark)))
    {
        if (mpManager != nullptr)
        {
            const String name = NextTransitionIdleName();
            if (!name.empty())
            {
                if (!mTransitionValue.Contains(String(kEndMark)))
                    mpManager->StopTransition(slot);
                mpManager->PlayTransitionIdle(slot, name);
            }
        }
    }
    else if (value.Contains(String(kEndMark)) && mpManager != nullptr)
        mpManager->StopTransition(slot);
    mTransitionValue = value;
}
