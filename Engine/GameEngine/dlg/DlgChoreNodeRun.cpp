#include "chore/Chore.h"
#include "chore/ChoreFadeTime.h"
#include "chore/ChoreInst.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgNodeInstanceChore.h"

DlgNodeInstance* DlgNodeChore::CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog)
{
    return MakeDlgNodeInstance<DlgNodeInstanceChore>(pParent, dialog, this);
}

DlgNodeChore* DlgNodeInstanceChore::GetChoreNode() const
{
    DlgNode* node = GetNode();
    return node != nullptr && node->GetType() == eDlgNode_Chore ? static_cast<DlgNodeChore*>(node) : nullptr;
}

void DlgNodeInstanceChore::GetChoreHandle(Handle<Chore>& out)
{
    DlgNodeChore* node = GetChoreNode();
    out = node != nullptr ? node->mChore : Handle<Chore>();
}

void DlgNodeInstanceChore::StartPlaying()
{
    Handle<Chore> handle;
    GetChoreHandle(handle);
    Chore* chore = handle.GetObject();
    DlgNodeChore* node = GetChoreNode();
    if (chore == nullptr || node == nullptr)
        return;
    const float fade = chore->mFlags.Test(Chore::eFlag_BackgroundFade) ? GetDefaultChoreFadeTime() : 0.0f;
    PlaybackController* controller = nullptr;
    {
        DlgCurrentInstanceScope scope(GetID());
        controller = TakeNewController();
        if (controller == nullptr)
            return;
        Ptr<ChoreInst> instance;
        chore->CreateInstance(instance, nullptr, node->mPriority, nullptr, GetController());
    }
    if (node->mLooping)
        controller->mFlags.Set(PlaybackController::eController_Looping);
    else
        controller->mFlags.Clear(PlaybackController::eController_Looping);
    if (fade > 0.0f)
        controller->FadeIn(fade, 0);
    else
        controller->Play();
    FindCrossfadeTime();
    SetState(eDlgNodeState_Running);
}
