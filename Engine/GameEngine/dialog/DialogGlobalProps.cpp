#include "dialog/DialogGlobalProps.h"

#include "resources/HandleObjectInfo.h"
#include "scene/RuntimePropertySets.h"

namespace
{
PropertySet* gpDialogGlobalProps = nullptr;
// The handle of the outermost live DialogRuntimePropsScope of this thread, when it found the set.
thread_local const Handle<PropertySet>* tpScopedDialogRuntimeProps = nullptr;
} // namespace

Handle<PropertySet> GetDialogGlobalProps()
{
    if (gpDialogGlobalProps == nullptr)
        gpDialogGlobalProps = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    return gpDialogGlobalProps != nullptr ? gpDialogGlobalProps->GetHandle() : Handle<PropertySet>();
}

void ClearDialogGlobalProps()
{
    if (gpDialogGlobalProps != nullptr)
        gpDialogGlobalProps->Clear(0);
}

void DestroyDialogGlobalProps()
{
    if (gpDialogGlobalProps == nullptr)
        return;
    GetMetaClassDescription<PropertySet>()->Delete(gpDialogGlobalProps);
    gpDialogGlobalProps = nullptr;
}

bool HasDialogGlobalProps()
{
    return gpDialogGlobalProps != nullptr;
}

Handle<PropertySet> GetDialogRuntimeProps()
{
    if (tpScopedDialogRuntimeProps != nullptr)
        return *tpScopedDialogRuntimeProps;
    // Every query of an item's state comes here: the name is hashed once.
    static const Symbol sName(kDialogRuntimePropsName);
    return GetOrCreateCachePropertySet(sName);
}

DialogRuntimePropsScope::DialogRuntimePropsScope()
{
    if (tpScopedDialogRuntimeProps != nullptr)
        return;
    mhRuntime = GetDialogRuntimeProps();
    if (mhRuntime.GetObject() != nullptr)
        tpScopedDialogRuntimeProps = &mhRuntime;
}

DialogRuntimePropsScope::~DialogRuntimePropsScope()
{
    if (tpScopedDialogRuntimeProps == &mhRuntime)
        tpScopedDialogRuntimeProps = nullptr;
}

void ClearDialogRuntimeState()
{
    if (PropertySet* state = GetDialogRuntimeProps().GetObject())
        state->Clear(0);
}

void PinDialogRuntimeProps()
{
    Handle<PropertySet> state = GetDialogRuntimeProps();
    if (HandleObjectInfo* record = state.GetHandleObjectInfo(); record != nullptr && state.GetObject() != nullptr)
        record->SetNonPurgable(true);
}
