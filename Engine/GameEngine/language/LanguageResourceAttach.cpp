// The line player of the older lines: the line's controller speaks at line priority, carries the
// legacy dialog instance starting it and the line's subtitle, and plays the line's animation and
// voice through their own types' attach operations, so both start, stop and fade with the line.

#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreResource.h"
#include "dialog/DialogManager.h"
#include "language/LanguageResource.h"
#include "language/LinePieces.h"
#include "language/Subtitle.h"

int32_t LanguageResource::AddToChore(AttachToControllerInfo& context)
{
    ChoreAgentInst* agentInst = context.mpAgentInst;
    PlaybackController* controller = context.mpController;
    if (agentInst == nullptr || controller == nullptr)
        return eMetaOp_Skipped;
    const Ptr<PlaybackController> keep(controller);
    controller->SetPriority(kLineControllerPriority);
    controller->mFlags.Set(PlaybackController::eController_Voice);
    TagLineDialogInstance(*controller, DialogManager::Get().GetChoreCreatorID());

    const uint32_t resourceFlags = context.mpResource != nullptr ? context.mpResource->GetFlags() : 0;
    if (Subtitle* subtitle = NewLineSubtitle(*agentInst, resourceFlags))
    {
        subtitle->Setup(keep, Handle<LanguageResource>::HandleFromName(GetName()));
        if (!AddObjDataAnon(*controller, subtitle))
            delete subtitle;
    }

    const bool silent = mFlags.Test(eFlag_IsSilent);
    if ((resourceFlags & kLineNoAnimationResourceFlags) == 0 && !silent)
        AttachLineHandle(GetAnimationHandle(), context);
    if (!silent)
        AttachLineHandle(GetVoiceHandle(), context);
    return eMetaOp_Succeed;
}
