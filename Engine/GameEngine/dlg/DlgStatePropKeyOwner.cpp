#include "dlg/DlgStatePropKeyOwner.h"

#include "properties/PropertySet.h"

const Symbol& DlgStatePropKeyOwner::AddStatePropKey(const DlgObjID& owner, int32_t id, const char* suffix)
{
    const auto [at, added] = mStatePropKeys.try_emplace(id);
    if (added)
    {
        at->second = owner.mID;
        at->second.Concat(suffix);
    }
    return at->second;
}

const Symbol& DlgStatePropKeyOwner::GetStatePropKey(int32_t id) const
{
    auto found = mStatePropKeys.find(id);
    return found != mStatePropKeys.end() ? found->second : Symbol::EmptySymbol;
}

void DlgStatePropKeyOwner::RemoveStatePropKeys(PropertySet* pState) const
{
    if (pState == nullptr)
        return;
    for (const auto& [id, key] : mStatePropKeys)
        pState->RemoveKey(key);
}
