#pragma once

// What both line players hand their controller: a dialog instance's id record, the line's subtitle
// (its sequence marks from the chore resource, the playing chore's name), and the pieces that play
// attached through their own type's attach operation.

#include <cstdint>

#include "chore/AttachToControllerInfo.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/Handle.h"

class ChoreAgentInst;
class PlaybackController;
class Subtitle;

// Runs the attach operation of the type on the object (a type without one, or no object, does
// nothing).
void AttachLinePiece(void* object, MetaClassDescription* type, AttachToControllerInfo& context);

template <class T>
void AttachLineHandle(const Handle<T>& handle, AttachToControllerInfo& context)
{
    if (!handle.IsEmpty())
        AttachLinePiece(handle.GetObject(), GetMetaClassDescription<T>(), context);
}

// Adds the record "dialog_instance" holding the id, unless the id is -1.
void TagLineDialogInstance(PlaybackController& controller, int32_t dialogInstanceID);

// A new subtitle with the sequence marks of the resource's flags 0x100 and 0x200 and the name of
// the chore the agent instance plays; null when none can be made.
Subtitle* NewLineSubtitle(const ChoreAgentInst& agentInst, uint32_t resourceFlags);

// The controller owns the subtitle from now on, under the name "anon" and its address, at the head
// of its records; false (the caller keeps it) when no record can be made.
bool AddObjDataAnon(PlaybackController& controller, Subtitle* subtitle);

// The resource flags under which a line plays without its animation (and lip sync).
inline constexpr uint32_t kLineNoAnimationResourceFlags = 0x2 | 0x400;
// The priority of a playing line's controller.
inline constexpr int32_t kLineControllerPriority = 10000;

// The attach operation of a line type (meta operation 3): pUserData is the chore's attach record,
// handed to the line's AddToChore.
template <class Line>
int32_t AttachLineToController(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Skipped;
    auto* context = dynamic_cast<AttachToControllerInfo*>(static_cast<ChoreAttachRequest*>(pUserData));
    return context != nullptr ? static_cast<Line*>(pObj)->AddToChore(*context) : eMetaOp_Skipped;
}
