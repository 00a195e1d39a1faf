// The walk animator switched off and on again: its clips and blend graphs fade out while it is off
// (the current graph held from handing over during the fade), the graphs rest once faded, and on
// again they have their full say back.

#include "movement/BlendGraphManagerInst.h"
#include "movement/WalkAnimator.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

namespace
{
// The manager controller's own fade runs in a straight line and ends at 0 without stopping it.
constexpr int32_t kGraphFadeLinear = 0;
} // namespace

void WalkAnimator::UpdateSwitchedOff()
{
    BlendGraphManagerInst* manager = GetBlendGraphManagerInst();
    if (!mbSwitchedOff)
    {
        mbSwitchedOff = true;
        mMotion = Motion();
        FadeOutWalkControllers();
        if (manager != nullptr)
        {
            manager->SetTransitionHold(true);
            mbGraphsFadingOut = true;
            mpBlendGraphController->FadeTo(GetFadeOutTime(), mpBlendGraphController->mContribution, 0.0f, false,
                                           kGraphFadeLinear);
        }
    }
    FadeOutWalkControllers();
    if (!mbGraphsFadingOut || manager == nullptr ||
        mpBlendGraphController->mFlags.Test(PlaybackController::eController_Fading))
        return;
    // The graphs' fade is over: they hand over again from rest.
    mbGraphsFadingOut = false;
    manager->SetTransitionHold(false);
    manager->Reset();
}

void WalkAnimator::SwitchOn()
{
    if (!mbSwitchedOff)
        return;
    mbSwitchedOff = false;
    mbGraphsFadingOut = false;
    if (BlendGraphManagerInst* manager = GetBlendGraphManagerInst())
        manager->SetTransitionHold(false);
    if (mpBlendGraphController)
        mpBlendGraphController->FadeTo(0.0f, mpBlendGraphController->mContribution, 1.0f, false, kGraphFadeLinear);
    // Wherever the agent went meanwhile is no walk.
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    if (node != nullptr)
        SetPrevPos(node->GetGlobalTransform().mTrans);
}
