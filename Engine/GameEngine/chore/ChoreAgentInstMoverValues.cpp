// Mover values (kind 4) of a resource taken into a chore agent instance: the agent's absolute-node
// track goes to the mixer inside a blocking wrapper, which applies the chore's offset where the
// agent hangs as the chore expects, unless the agent's own attachment is to keep it bare; a packed
// path-distance track follows the time of the resource controller's parent.

#include <new>

#include "animation/BlockingValue.h"
#include "animation/CompressedPathBlockingValue.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreKeys.h"
#include "chore/ChoreResource.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"

namespace
{
// Attachments decide only while the legacy preference exists and is off.
bool AttachmentsDecideWrapping()
{
    static const Symbol sKey("Legacy- Enable Targeted Blocking on Attachments");
    PropertySet* prefs = GetGlobalPrefs().GetObject();
    const bool* value = prefs != nullptr ? prefs->GetKeyValue<bool>(sKey) : nullptr;
    return value != nullptr && !*value;
}

bool AttachesToSomething(const ChoreAgent* agent)
{
    return agent != nullptr && agent->mAttachment.mbDoAttach &&
           !agent->mAttachment.mAttachTo.EqualsNoCase(String("nothing"));
}
} // namespace

bool ChoreAgentInst::AttachmentBlocksWrapping(const AttachToControllerInfo& record) const
{
    if (!AttachmentsDecideWrapping())
        return false;
    const ChoreAgent* nested =
        record.mpNestedAgentInst != nullptr ? record.mpNestedAgentInst->GetChoreAgent() : nullptr;
    return AttachesToSomething(mpChoreAgent.Get()) || AttachesToSomething(nested);
}

AnimationValueInterfaceBase* ChoreAgentInst::PrepareMoverValue(AttachToControllerInfo& record,
                                                               AnimationValueInterfaceBase& value)
{
    if (value.mName == ChoreKeys::kAbsoluteNode)
    {
        if (record.mpAbsoluteNodeValue == nullptr || AttachmentBlocksWrapping(record))
            return &value;
        auto* wrapper = new (std::nothrow) BlockingValue();
        if (wrapper == nullptr)
            return &value;
        wrapper->Setup(mpChoreAgent->GetAgentName(), &value, record.mpAbsoluteNodeValue, record.mpTargetedBlockingValue,
                       Ptr<PlaybackController>(record.mpController));
        wrapper->mFlags.Set(eAnimValue_OwnedByHolder);
        return wrapper;
    }
    if (value.mName == ChoreKeys::kPathDistanceNode &&
        !(record.mpResource->GetFlags() & ChoreResource::eFlag_PathBlocking) &&
        value.GetMetaClassDescription() == GetMetaClassDescription<CompressedPathBlockingValue>())
        static_cast<CompressedPathBlockingValue&>(value).AttachToController(record.mpController);
    return &value;
}
