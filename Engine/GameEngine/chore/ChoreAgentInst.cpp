// A chore agent instance's life: binding the agent (camera layer), hooking the chore controller,
// following its time through the sync values, and letting go when the chore stops.

#include "chore/ChoreAgentInst.h"

#include <algorithm>

#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "core/object/FunctionBase.h"
#include "meta/ComputedValue.h"
#include "scene/Scene.h"
#include "scene/SceneInstData.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

namespace
{
const String& SharedChoreLayerName()
{
    static const String sName("Chore");
    return sName;
}

// The value of a control curve at the time, evaluated at full weight.
float SampleCurve(AnimationValueInterfaceBase& curve, float time)
{
    ComputedValue<float> result;
    curve.ComputeValue(&result, nullptr, time, Animation::sUnitWeights.data());
    return result.mValue + result.mAdditiveValue;
}

// The scene whose own agent this is (it carries the scene's instance record), else null.
Scene* SceneOwnedBy(Agent* agent)
{
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    SceneInstData* data = node != nullptr ? node->GetObjData<SceneInstData>(Symbol()) : nullptr;
    return data != nullptr ? data->mpScene : nullptr;
}
} // namespace

ChoreAgentInst::~ChoreAgentInst()
{
    EmptySyncs();
    SetController(nullptr);
    mAnimation.ReleaseValues();
    mpAgent = nullptr;
    mpChoreAgent = nullptr;
    mpChoreInst = nullptr;
}

void ChoreAgentInst::SetChoreAgentAndAgent(const Ptr<ChoreAgent>& choreAgent, const Ptr<Agent>& agent)
{
    mpChoreAgent = choreAgent;
    mpAgent = agent;
    if (mpAgent)
        PushCameraLayer();
}

void ChoreAgentInst::PushCameraLayer()
{
    Scene* scene = SceneOwnedBy(mpAgent.Get());
    if (scene == nullptr || mbCameraLayerPushed)
        return;
    const Chore* chore = mpChoreAgent ? mpChoreAgent->GetChore() : nullptr;
    const String name =
        Scene::IsLegacyChoreCameraLayers() ? (chore != nullptr ? chore->mName : String()) : SharedChoreLayerName();
    mbCameraLayerPushed = scene->FindOrCreateCameraLayer(name, reinterpret_cast<int64_t>(this)) != nullptr;
}

void ChoreAgentInst::ReleaseCameraLayer()
{
    Scene* scene = SceneOwnedBy(mpAgent.Get());
    if (scene == nullptr || !mbCameraLayerPushed)
        return;
    mbCameraLayerPushed = false;
    const Chore* chore = mpChoreAgent ? mpChoreAgent->GetChore() : nullptr;
    const String name =
        Scene::IsLegacyChoreCameraLayers() ? (chore != nullptr ? chore->mName : String()) : SharedChoreLayerName();
    scene->ReleaseCameraLayer(name, reinterpret_cast<int64_t>(this));
}

void ChoreAgentInst::SetController(const Ptr<PlaybackController>& controller)
{
    if (PlaybackController* old = mpController.Get())
    {
        auto stopped =
            NewMethodDelegate<ChoreAgentInst, PlaybackController*>(this, &ChoreAgentInst::OnControllerStopped);
        auto playState =
            NewMethodDelegate<ChoreAgentInst, PlaybackController*>(this, &ChoreAgentInst::OnControllerPlayStateChanged);
        if (stopped != nullptr)
            old->GetStoppedCallbacks().RemoveCallback(stopped);
        if (playState != nullptr)
            old->GetPlayStateCallbacks().RemoveCallback(playState);
        delete stopped;
        delete playState;
    }
    mpController = controller;
    PlaybackController* now = mpController.Get();
    if (now == nullptr)
        return;
    if (auto stopped =
            NewMethodDelegate<ChoreAgentInst, PlaybackController*>(this, &ChoreAgentInst::OnControllerStopped);
        stopped != nullptr && !now->GetStoppedCallbacks().AddCallback(stopped))
        delete stopped;
    if (auto playState =
            NewMethodDelegate<ChoreAgentInst, PlaybackController*>(this, &ChoreAgentInst::OnControllerPlayStateChanged);
        playState != nullptr && !now->GetPlayStateCallbacks().AddCallback(playState))
        delete playState;
    UpdateTimeSync(now->mEffectiveTime);
}

void ChoreAgentInst::UpdateTimeSyncFromController(bool unused)
{
    UpdateTimeSync(mpController ? mpController->mEffectiveTime : 0.0f, unused);
}

void ChoreAgentInst::UpdateTimeSync(float time, bool)
{
    for (SyncValue* sync = mSyncs[eSync_Time].GetHead(); sync != nullptr; sync = LinkedList<SyncValue>::Next(sync))
        if (sync->mpValue != nullptr && sync->mpController)
            sync->mpController->SetTimePercent(SampleCurve(*sync->mpValue, time));
    for (SyncValue* sync = mSyncs[eSync_Contribution].GetHead(); sync != nullptr;
         sync = LinkedList<SyncValue>::Next(sync))
        if (sync->mpValue != nullptr && sync->mpController)
            sync->mpController->SetContribution(SampleCurve(*sync->mpValue, time));
    for (SyncValue* sync = mSyncs[eSync_Additive].GetHead(); sync != nullptr; sync = LinkedList<SyncValue>::Next(sync))
        if (sync->mpValue != nullptr && sync->mpController)
            sync->mpController->SetAdditiveMix(std::clamp(1.0f - SampleCurve(*sync->mpValue, time), 0.0f, 1.0f));
}

bool ChoreAgentInst::AddSync(SyncKind kind, const Ptr<PlaybackController>& controller,
                             AnimationValueInterfaceBase* curve)
{
    auto* sync = new SyncValue();
    if (sync == nullptr)
        return false;
    sync->mpController = controller;
    sync->mpValue = curve;
    mSyncs[kind].AddTail(sync);
    return true;
}

void ChoreAgentInst::RemoveSyncsOf(SyncKind kind, PlaybackController* controller, bool free)
{
    SyncValue* sync = mSyncs[kind].GetHead();
    while (sync != nullptr)
    {
        SyncValue* next = LinkedList<SyncValue>::Next(sync);
        if (sync->mpController.Get() == controller)
        {
            mSyncs[kind].Remove(sync);
            if (free)
                ReleaseSync(sync);
        }
        sync = next;
    }
}

void ChoreAgentInst::RemoveTimeSync(Ptr<PlaybackController> controller)
{
    RemoveSyncsOf(eSync_Time, controller.Get(), true);
}

void ChoreAgentInst::RemoveContributionSync(Ptr<PlaybackController> controller)
{
    RemoveSyncsOf(eSync_Contribution, controller.Get(), true);
}

void ChoreAgentInst::UnlinkTimeSync(Ptr<PlaybackController> controller)
{
    RemoveSyncsOf(eSync_Time, controller.Get(), false);
}

void ChoreAgentInst::UnlinkContributionSync(Ptr<PlaybackController> controller)
{
    RemoveSyncsOf(eSync_Contribution, controller.Get(), false);
}

void ChoreAgentInst::UnlinkAdditiveSync(Ptr<PlaybackController> controller)
{
    RemoveSyncsOf(eSync_Additive, controller.Get(), false);
}

void ChoreAgentInst::EmptySyncs()
{
    for (LinkedList<SyncValue>& list : mSyncs)
        while (SyncValue* sync = list.GetHead())
        {
            list.Remove(sync);
            ReleaseSync(sync);
        }
}

void ChoreAgentInst::ReleaseSync(SyncValue* sync)
{
    if (!sync->mbBorrowed)
    {
        delete sync;
        return;
    }
    sync->mpController = nullptr;
}

void ChoreAgentInst::LinkBorrowedContributionSync(SyncValue* sync)
{
    sync->mbBorrowed = true;
    mSyncs[eSync_Contribution].InsertBefore(sync, mSyncs[eSync_Contribution].GetHead());
}

void ChoreAgentInst::OnControllerStopped(PlaybackController*)
{
    SetController(nullptr);
    ReleaseCameraLayer();
    mpAgent = nullptr;
    EmptySyncs();
}
