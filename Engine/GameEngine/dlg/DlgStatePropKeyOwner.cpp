#include "dlg/DlgStatePropKeyOwner.h"

#include "properties/PropertySet.h"

void DlgStatePropKeyOwner::AddStatePropKey(const DlgObjID& owner, int32_t id, const char* suffix)
{
    if (mStatePropKeys.find(id) != mStatePropKeys.end())
        return;
    Symbol key = owner.mID;
    key.Concat(suffix);
    mStatePropKeys[id] = key;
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
