#include "dialog/DialogGlobalProps.h"

#include "resources/HandleObjectInfo.h"
#include "scene/RuntimePropertySets.h"

namespace
{
PropertySet* gpDialogGlobalProps = nullptr;
// The handle of the outermost live DialogRuntimePropsScope of this thread, when it found the set.
thread_local const Handle<PropertySet>* tpScopedDialogRuntimeProps = nullptr;

// The runtime state set's record as last found, kept without a reference: holding one would tell
// the cache that someone else uses the set, and a release of the runtime sets would then empty it
// instead of letting it go. It is used while the cache's change count is the one it was found at.
struct KnownRuntimeRecord
{
    HandleObjectInfo* mpRecord = nullptr;
    uint64_t mChangeCount = 0;
};
thread_local KnownRuntimeRecord tKnownRuntimeRecord;

// What finding the set by name would answer, without the lookup: the record is still listed under
// the name with the same loaded object, and pinned as the lookup leaves it.
HandleObjectInfo* KnownRuntimeRecordIfCurrent()
{
    const KnownRuntimeRecord& known = tKnownRuntimeRecord;
    if (known.mpRecord == nullptr || known.mChangeCount != HandleObjectInfo::GetChangeCount())
        return nullptr;
    constexpr uint32_t kCurrent =
        HandleObjectInfo::eFlag_InTable | HandleObjectInfo::eFlag_Loaded | HandleObjectInfo::eFlag_NonPurgable;
    if ((known.mpRecord->mFlags & kCurrent) != kCurrent || known.mpRecord->GetObject() == nullptr)
        return nullptr;
    return known.mpRecord;
}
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
    // cache changed, and the name is hashed once.
    if (HandleObjectInfo* record = KnownRuntimeRecordIfCurrent())
        return Handle<PropertySet>(record);
    static const Symbol sName(kDialogRuntimePropsName);
    Handle<PropertySet> found = GetOrCreateCachePropertySet(sName);
    HandleObjectInfo* record = found.GetHandleObjectInfo();
    const bool listed = record != nullptr && (record->mFlags & HandleObjectInfo::eFlag_InTable) != 0;
    // The count is read after the lookup, which may have made or reloaded the set.
    tKnownRuntimeRecord =
        listed ? KnownRuntimeRecord{record, HandleObjectInfo::GetChangeCount()} : KnownRuntimeRecord{};
    return found;
}

PropertySet* GetDialogRuntimePropsObject()
{
    if (tpScopedDialogRuntimeProps != nullptr)
        return tpScopedDialogRuntimeProps->GetObject();
    // No handle is made and dropped: the set's record keeps its reference count as it is.
    if (HandleObjectInfo* record = KnownRuntimeRecordIfCurrent())
        return static_cast<PropertySet*>(record->GetHandleObjectPointer());
    return GetDialogRuntimeProps().GetObject();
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
