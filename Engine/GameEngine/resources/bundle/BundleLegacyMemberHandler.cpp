// Bundle files of version 0 have no explicit entry table: their entries are the stored member
// "mResourceInfo", an array of entries whose name and type were the entry members "mResName" and
// "mDescSymbol", which the current entry layout no longer has. The meta stream hands every stored
// member it cannot place to this handler.
#include "resources/bundle/BundleContainers.h"
#include "resources/bundle/ResourceBundle.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"
#include "streams/SerializedVersionInfo.h"

namespace
{
bool IsMember(const SerializedVersionMemberDesc& member, const char* name)
{
    return member.mName.Compare(String(name)) == 0;
}
} // namespace

bool ResourceBundle::LegacyMemberHandler(MetaStream* pStream, const SerializedVersionMemberDesc* pMember,
                                         void* pUserData)
{
    auto* state = static_cast<LegacyReadState*>(pUserData);
    if (pStream == nullptr || pMember == nullptr || state == nullptr || state->mpBundle == nullptr ||
        !pStream->IsRead())
        return false;
    ResourceBundle& bundle = *state->mpBundle;
    DCArray<ResourceInfo>& entries = bundle.mResourceInfo;

    if (IsMember(*pMember, "mResourceInfo"))
    {
        for (ResourceInfo& entry : bundle.Entries())
            bundle.ReleaseEntry(entry);
        entries.ClearElements();
        state->mNextEntry = 0;
        // The array reads a negative count as none; a bundle refuses it, as it does in its table.
        const uint64_t start = pStream->GetPos();
        int32_t count = 0;
        pStream->SerializeInt32(&count);
        pStream->SetPos(start);
        if (count < 0)
        {
            state->mbFailed = true;
            return true;
        }
        MetaClassDescription* type = GetMetaClassDescription<DCArray<ResourceInfo>>();
        // Consumed either way: a failed array read fails the bundle instead of being read again.
        if (GetSerializeOperation(type)(&entries, type, nullptr, pStream) != eMetaOp_Succeed)
            state->mbFailed = true;
        return true;
    }

    const bool name = IsMember(*pMember, "mResName");
    if (!name && !IsMember(*pMember, "mDescSymbol"))
        return false;
    Symbol value;
    pStream->SerializeSymbol(&value);
    // Only the entry being read can take it: a name outside an entry array belongs to no entry.
    if (state->mNextEntry >= entries.mSize)
        return true;
    ResourceInfo& entry = entries[state->mNextEntry];
    entry.mState = ResourceInfo::eState_Stored;
    if (name)
    {
        entry.mResNameSymbol = value;
        return true;
    }
    entry.mpType = value.IsEmpty() ? nullptr : FindMetaClassDescription(value);
    ++state->mNextEntry;
    return true;
}
