#include "language/LinePieces.h"

#include <cstdio>

#include "chore/AttachToControllerInfo.h"
#include "chore/Chore.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreInst.h"
#include "dialog/DialogInstance.h"
#include "language/Subtitle.h"
#include "meta/MetaOperations.h"

namespace
{
constexpr uint32_t kBeginsSequenceResourceFlag = 0x100;
constexpr uint32_t kEndsSequenceResourceFlag = 0x200;
} // namespace

void AttachLinePiece(void* object, MetaClassDescription* type, AttachToControllerInfo& context)
{
    if (object != nullptr && type != nullptr && type->GetOperation(eMetaOpId_AttachToController) != nullptr)
        PerformMetaOperation(object, type, nullptr, eMetaOpId_AttachToController, nullptr, &context);
}

void TagLineDialogInstance(PlaybackController& controller, int32_t dialogInstanceID)
{
    if (dialogInstanceID == -1)
        return;
    auto* record = new DialogInstance::InstanceID;
    if (record == nullptr)
        return;
    record->mID = dialogInstanceID;
    if (!controller.AddObjData(Symbol("dialog_instance"), record))
        delete record;
}

Subtitle* NewLineSubtitle(const ChoreAgentInst& agentInst, uint32_t resourceFlags)
{
    auto* subtitle = new Subtitle;
    if (subtitle == nullptr)
        return nullptr;
    if (resourceFlags & kBeginsSequenceResourceFlag)
        subtitle->mFlags |= Subtitle::eFlag_BeginsSequence;
    if (resourceFlags & kEndsSequenceResourceFlag)
        subtitle->mFlags |= Subtitle::eFlag_EndsSequence;
    const ChoreInst* inst = agentInst.GetChoreInst();
    const Chore* chore = inst != nullptr ? inst->GetChore() : nullptr;
    if (chore != nullptr)
        subtitle->mChoreName = chore->mName;
    return subtitle;
}

bool AddObjDataAnon(PlaybackController& controller, Subtitle* subtitle)
{
    char name[32];
    std::snprintf(name, sizeof(name), "anon%p", static_cast<void*>(subtitle));
    return controller.AddObjDataFirst(Symbol(name), GetMetaClassDescription<Subtitle>(), subtitle);
}
