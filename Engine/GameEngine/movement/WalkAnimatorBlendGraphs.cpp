// The walk animator's blend graphs: the manager controller it plays, the manager instance on it,
// and the walking cycle of one frame (start, keep moving, stop until done, rest).

#include "movement/BlendGraphManagerInst.h"
#include "movement/WalkAnimator.h"
#include "scene/agent/Agent.h"

WalkAnimator::~WalkAnimator()
{
    SetAgent(Ptr<Agent>());
    StopBlendGraphs();
    StopWalkControllers();
}

BlendGraphManagerInst* WalkAnimator::GetBlendGraphManagerInst() const
{
    return mpBlendGraphController ? mpBlendGraphController->GetObjData<BlendGraphManagerInst>(Symbol()) : nullptr;
}

void WalkAnimator::StopBlendGraphs()
{
    if (BlendGraphManagerInst* manager = GetBlendGraphManagerInst())
    {
        manager->StopGraphs(nullptr);
        mpBlendGraphController->RemoveObjData<BlendGraphManagerInst>(Symbol());
    }
    if (mpBlendGraphController)
        mpBlendGraphController->Kill();
    mpBlendGraphController = nullptr;
    mhBlendGraphManager.Clear();
}

bool WalkAnimator::SetBlendGraphManager(Agent* pAgent, const Handle<BlendGraphManager>& hManager)
{
    if (hManager == mhBlendGraphManager && GetBlendGraphManagerInst() != nullptr)
        return true;
    StopBlendGraphs();
    BlendGraphManager* resource = hManager.IsNull() ? nullptr : hManager.GetObject();
    if (resource == nullptr || pAgent == nullptr)
        return hManager.IsNull();
    Ptr<PlaybackController> controller(PlaybackController::New());
    if (!controller)
        return false;
    controller->SetName(Symbol((pAgent->GetName() + ":Blend Graph Manager").c_str()));
    controller->SetLength(1.0f);
    controller->SetPriority(kManagerControllerPriority);
    controller->mFlags.Set(PlaybackController::eController_Looping);
    resource->SetHandle(hManager.GetHandleObjectInfo());
    if (BlendGraphManagerInst::Create(*resource, Ptr<Agent>(pAgent), controller) == nullptr)
    {
        controller->Kill();
        return false;
    }
    controller->Play();
    mpBlendGraphController = controller;
    mhBlendGraphManager = hManager;
    return true;
}

void WalkAnimator::UpdateBlendGraphs(float dt, bool moving, float speed)
{
    BlendGraphManagerInst* manager = GetBlendGraphManagerInst();
    if (manager == nullptr)
        return;
    if (moving)
    {
        // Walking starts unless the graphs already start or loop (or fade into doing so).
        const int32_t heading = manager->GetState();
        if (heading != BlendGraphManagerInst::eState_Starting && heading != BlendGraphManagerInst::eState_Looping)
            manager->QueueStart(true);
        if (speed > kMovingSpeed)
            manager->CancelQueuedStops();
    }
    else if (!manager->IsStopDone())
    {
        manager->QueueStop(true);
    }
    // A manager at rest stays so until walking starts again.
    const bool ended = !manager->mbReset && manager->Update(dt);
    // A stop graph that played to its end leaves the agent standing, unless it is handing over.
    BlendGraphManagerInst::PlaybackData* current = manager->mpCurrent;
    if (ended && BlendGraphManagerInst::IsUsable(current) && current->mKind == BlendGraphInst::eKind_Stop &&
        (current->mpGraphInst->mFlags &
         (BlendGraphInst::eGraph_InTransition | BlendGraphInst::eGraph_TransitionHold)) == 0)
        manager->StopCurrent();
    if (!moving && manager->mState == BlendGraphManagerInst::eState_Inactive)
        manager->Reset();
}

int32_t WalkAnimator::GetBlendGraphState() const
{
    const BlendGraphManagerInst* manager = GetBlendGraphManagerInst();
    return manager != nullptr ? manager->mState : BlendGraphManagerInst::eState_Inactive;
}

const char* WalkAnimator::StateToText(int32_t state)
{
    return BlendGraphManagerInst::StateText(state);
}
