#pragma once

// The stored form of a save's agent placements is that of every DCArray, read more strictly: a
// save is written only by the engine, so a negative count is damage, not an empty array, and the
// read fails naming the record. Included before the save layer's container list is expanded.

#include "core/diag/Diagnostics.h"
#include "save/SaveGame.h"
#include "streams/ContainerSerialize.h"

template <>
struct ContainerSerializeOf<DCArray<SaveGame::AgentInfo>> : DCArraySerialize<SaveGame::AgentInfo>
{
    static int32_t MetaOperation_Serialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                           void* pUserData)
    {
        auto* stream = static_cast<MetaStream*>(pUserData);
        if (stream != nullptr && stream->IsRead() && stream->GetStreamType() == 0)
        {
            // The count is looked at and left in place for the array's own read.
            const uint64_t at = stream->GetPos();
            int32_t count = 0;
            stream->SerializeSignedLong(&count);
            stream->SetPos(at);
            if (count < 0)
                return RefuseDataWith(eMetaOp_Fail, "SaveGame", "%s: negative agent count %d",
                                      stream->GetName().AsString(), count);
        }
        return DCArraySerialize<SaveGame::AgentInfo>::MetaOperation_Serialize(pObj, pType, pMember, pUserData);
    }
};
