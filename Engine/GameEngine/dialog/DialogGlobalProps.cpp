#include "dialog/DialogGlobalProps.h"

#include "resources/HandleObjectInfo.h"
#include "scene/KnownRuntimeSet.h"
#include "scene/RuntimePropertySets.h"

namespace
{
PropertySet* gpDialogGlobalProps = nullptr;
// The handle of the outermost live DialogRuntimePropsScope of this thread, when it found the set.
thread_local const Handle<PropertySet>* tpScopedDialogRuntimeProps = nullptr;

// The runtime state set as last found, for the queries outside a scope.
thread_local KnownRuntimeSet tKnownRuntimeSet{Symbol(kDialogRuntimePropsName)};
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
    // Every query of an item's state comes here: the set is looked up by name only after the
    // cache changed.
    return tKnownRuntimeSet.GetHandle();
}

PropertySet* GetDialogRuntimePropsObject()
{
    if (tpScopedDialogRuntimeProps != nullptr)
        return tpScopedDialogRuntimeProps->GetObject();
    return tKnownRuntimeSet.GetObject();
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
    if (PropertySet* state = GetDialogRuntimePropsObject())
        state->Clear(0);
}

void PinDialogRuntimeProps()
{
    Handle<PropertySet> state = GetDialogRuntimeProps();
    if (HandleObjectInfo* record = state.GetHandleObjectInfo(); record != nullptr && state.GetObject() != nullptr)
        record->SetNonPurgable(true);
}
