#include "dlg/DlgNodeInstanceChorePlayer.h"

#include "animation/KeyframedValue.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreResource.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNode.h"
#include "scene/Scene.h"

namespace
{
const Symbol kDlgChoreCrossfadeTrack("Chore Crossfade");
const String kDlgSceneAgentSuffix(".scene");

// The resource's control track of that name when it is a keyframed bool (never made here).
KeyframedValue<bool>* FindControlKeyframedBool(const ChoreResource& resource, const Symbol& name)
{
    return dynamic_cast<KeyframedValue<bool>*>(resource.GetControlValue(name, 0));
}
} // namespace

DlgNodeInstanceChorePlayer::DlgNodeInstanceChorePlayer(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog,
                                                       DlgNode* pNode)
    : DlgNodeInstance(parent, dialog, pNode)
{
}

DlgNodeInstanceChorePlayer::~DlgNodeInstanceChorePlayer() = default;

void DlgNodeInstanceChorePlayer::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor != nullptr)
        visitor->VisitNodeInstance(Ptr<DlgNodeInstance>(this));
}

int32_t DlgNodeInstanceChorePlayer::Update()
{
    if (!RunStepPrologue(true))
        return GetState();
    if (GetMode() == eDlgMode_Execute)
        RequestPreload();
    if (GetMode() == eDlgMode_EvaluateAndCount)
        CountNodeVisit();
    if (GetMode() != eDlgMode_Execute)
    {
        SetState(eDlgNodeState_Finished);
        return GetState();
    }
    if (GetState() == eDlgNodeState_Entered)
    {
        CountNodeVisit();
        SetState(eDlgNodeState_Finished);
        StartPlaying();
    }
    else if (GetState() == eDlgNodeState_Running)
        UpdatePlaying();
    return GetState();
}

void DlgNodeInstanceChorePlayer::Pause()
{
    if (mpController != nullptr)
        mpController->Pause();
}

void DlgNodeInstanceChorePlayer::Resume()
{
    if (mpController != nullptr && mpController->IsPaused())
        mpController->Play();
}

void DlgNodeInstanceChorePlayer::OnStop()
{
    if (mpController == nullptr)
        return;
    if (!mpController->IsCompleted())
    {
        mpController->Stop();
        mpController->Kill();
    }
    mpController = nullptr;
}

PlaybackController* DlgNodeInstanceChorePlayer::TakeNewController()
{
    mpController = PlaybackController::New();
    if (mpController == nullptr)
        return nullptr;
    if (Scene* scene = Scene::GetBottomScene())
        mpController->SetScene(scene);
    return mpController.Get();
}

void DlgNodeInstanceChorePlayer::FindCrossfadeTime()
{
    Handle<Chore> handle;
    GetChoreHandle(handle);
    Chore* chore = handle.GetObject();
    if (chore == nullptr)
        return;
    DCArray<int32_t> indices;
    for (int32_t i = 0; i < chore->GetNumAgents(); ++i)
    {
        ChoreAgent* agent = chore->GetAgent(i);
        if (agent == nullptr || !agent->GetAgentName().EndsWith(kDlgSceneAgentSuffix))
            continue;
        if (!chore->FindResourcesByName(Symbol(agent->GetAgentName()), indices))
            continue;
        ChoreResource* resource = chore->GetResource(indices[0]);
        KeyframedValue<bool>* track =
            resource != nullptr ? FindControlKeyframedBool(*resource, kDlgChoreCrossfadeTrack) : nullptr;
        if (track == nullptr)
            continue;
        // Only the key times count: the last key of the last such track wins.
        for (int32_t key = 0; key < track->GetNumKeys(); ++key)
            mCrossfadeTime = track->mSamples[key].mTime;
    }
}

void DlgNodeInstanceChorePlayer::CheckCrossfade()
{
    if (mpController == nullptr || !(mCrossfadeTime > 0.0f) || mCrossfadeTime > mpController->mTime)
        return;
    mCrossfadeTime = 0.0f;
    SetState(eDlgNodeState_Finished);
    mpController->SetPriority(mpController->mPriority + 1);
    mpController->FadeOut(mpController->mLength - mpController->mTime, 0);
}

void DlgNodeInstanceChorePlayer::UpdatePlaying()
{
    CheckCrossfade();
    if (mpController != nullptr && mpController->IsCompleted())
    {
        OnStop();
        SetState(eDlgNodeState_Finished);
    }
}

DlgCurrentInstanceScope::DlgCurrentInstanceScope(int32_t id)
{
    if (DlgManager* manager = DlgManager::Get())
        manager->mCurrentInstanceID = id;
}

DlgCurrentInstanceScope::~DlgCurrentInstanceScope()
{
    if (DlgManager* manager = DlgManager::Get())
        manager->mCurrentInstanceID = -1;
}
