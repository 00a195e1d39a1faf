#include "chore/ChorePropertyAccess.h"

namespace
{
// The class flag under which two distinct types still share their values.
constexpr uint32_t kSharedValueClassFlag = 0x200;

bool ChoreValueTypeMatches(const MetaClassDescription* pStored, const MetaClassDescription* pWanted)
{
    if (pStored == nullptr || pWanted == nullptr)
        return false;
    return pStored == pWanted ||
           ((pStored->mFlags & kSharedValueClassFlag) != 0 && (pWanted->mFlags & kSharedValueClassFlag) != 0);
}
} // namespace

void* FindChoreKeyValuePtr(PropertySet& set, Symbol key, bool searchParents, MetaClassDescription* pWanted)
{
    const int32_t mode = searchParents ? PropertySet::eFind_WithParents : PropertySet::eFind_Local;
    PropertySet::KeyInfo* info = set.FindKeyInfo(key, mode);
    if (info == nullptr || !ChoreValueTypeMatches(info->mValue.GetType(), pWanted))
        return nullptr;
    return info->mValue.GetValuePtr();
}
