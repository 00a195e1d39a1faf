#include "dlg/DlgContext.h"

#include <new>

#include "core/diag/Diagnostics.h"
#include "dlg/Dlg.h"
#include "dlg/DlgManager.h"
#include "lua.hpp"
#include "meta/ContainerDescriber.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "script/host/ScriptManager.h"

namespace
{
const Symbol kDlgExecutionCountMapKey("id_execution_count_map");

template <class Holder>
Holder* HoldOnce(Holder* holder)
{
    if (holder != nullptr)
        ++holder->mRefCount;
    return holder;
}

template <class Holder>
void ReleaseHolder(Holder*& holder)
{
    if (holder != nullptr && --holder->mRefCount == 0)
        delete holder;
    holder = nullptr;
}

// The script table a run's scripts may fill; none while no script state exists.
LuaRef MakeDlgUserTable()
{
    lua_State* L = GetLuaState();
    if (L == nullptr)
        return LuaRef();
    lua_newtable(L);
    LuaRef table(L, -1);
    lua_pop(L, 1);
    return table;
}
} // namespace

DlgRunPropsHolder::~DlgRunPropsHolder()
{
    delete mpRunProps;
}

PropertySet* DlgRunPropsHolder::GetRunProps()
{
    if (mpRunProps == nullptr)
        mpRunProps = new (std::nothrow) PropertySet();
    return mpRunProps;
}

DlgContext::DlgContext(const Handle<Dlg>& dialog, int32_t mode, UID::Generator* pGenerator, PropertySet* pStateProps)
    : mpStateProps(pStateProps), mMode(mode), mhDlg(dialog)
{
    DlgManager* manager = DlgManager::Get();
    if (pGenerator == nullptr)
        pGenerator = manager;
    if (pGenerator != nullptr)
        miUniqueID = pGenerator->GetNextUniqueID(true);
    // The manager's set is followed, not kept: it may be released and made anew while the run
    // lasts. Asking for it here also makes it when missing.
    PropertySet* managerState = manager != nullptr ? manager->GetRuntimeStateSet() : nullptr;
    if (mpStateProps == managerState)
        mpStateProps = nullptr;
    mpRunPropsHolder = HoldOnce(new (std::nothrow) DlgRunPropsHolder());
    mpRequestListHolder = HoldOnce(new (std::nothrow) DlgRequestListHolder());
    PropertySet* state = mpStateProps != nullptr ? mpStateProps : managerState;
    if (state == nullptr || !state->mPropertyFlags.Test(PropertySet::ePropFlag_RunTime))
        EngineLog(LogLevel::Ordinary, nullptr,
                  "Dialog context %d is built on a state property set that is not an in-memory runtime set\n",
                  miUniqueID);
    mUserTable = MakeDlgUserTable();
}

DlgContext::DlgContext(const Handle<Dlg>& dialog, int32_t mode, const Handle<PropertySet>& state,
                       const DCArray<Ptr<DlgContextVisitor>>& visitors)
    : DlgContext(dialog, mode, nullptr, state.GetHandleObjectInfo() != nullptr ? state.GetObject() : nullptr)
{
    for (int32_t i = 0; i < visitors.GetSize(); ++i)
        InsertVisitor(visitors[i]);
}

DlgContext::DlgContext(const DlgContext& parent, const Handle<Dlg>& dialog)
    : UID::Owner(parent), mpStateProps(parent.mpStateProps), mpRunPropsHolder(HoldOnce(parent.mpRunPropsHolder)),
      mpRequestListHolder(HoldOnce(parent.mpRequestListHolder)), mMode(parent.mMode), mhDlg(parent.mhDlg),
      mVisitors(parent.mVisitors), mUserTable(parent.mUserTable)
{
    // Nodes are mostly made for their parent's own dialog: the lock stays where it is.
    if (dialog.GetHandleObjectInfo() != nullptr && dialog.GetHandleObjectInfo() != mhDlg.GetHandleObjectInfo())
        mhDlg = dialog;
}

DlgContext::~DlgContext()
{
    ReleaseHolder(mpRunPropsHolder);
    ReleaseHolder(mpRequestListHolder);
}

void DlgContext::Accept(const Ptr<DlgContextVisitor>&) {}

PropertySet* DlgContext::GetStateProps() const
{
    if (mpStateProps != nullptr)
        return mpStateProps;
    DlgManager* manager = DlgManager::Get();
    return manager != nullptr ? manager->GetRuntimeStateSet() : nullptr;
}

Ptr<DlgContextVisitor> DlgContext::AddVisitor(DlgContextVisitorFactory& factory)
{
    Ptr<DlgContextVisitor> visitor = factory.Create();
    InsertVisitor(visitor);
    return visitor;
}

void DlgContext::InsertVisitor(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor == nullptr)
        return;
    int32_t at = 0;
    while (at < mVisitors.GetSize() && mVisitors[at].Get() < visitor.Get())
        ++at;
    if (at < mVisitors.GetSize() && mVisitors[at].Get() == visitor.Get())
        return;
    mVisitors.AddElement(at, nullptr, &visitor, nullptr);
}

void DlgContext::RunVisitors()
{
    // A copy: a visit may add visitors to this context.
    const DCArray<Ptr<DlgContextVisitor>> visitors = mVisitors;
    for (int32_t i = 0; i < visitors.GetSize(); ++i)
        Accept(visitors[i]);
    mbVisited = true;
}

void DlgContext::RunVisitorsFirstTime()
{
    if (mVisitors.GetSize() == 0)
        mbVisited = true;
    else
        RunVisitors();
}

void DlgContext::SetDlgHandle(const Handle<Dlg>& dialog)
{
    mhDlg = dialog;
}

Dlg* LoadDlg(const Handle<Dlg>& dialog)
{
    HandleObjectInfo* record = dialog.GetHandleObjectInfo();
    if (record == nullptr)
        return nullptr;
    record->EnsureLoaded();
    return dialog.GetObject();
}

Dlg* DlgContext::GetDlg() const
{
    return LoadDlg(mhDlg);
}

PropertySet* DlgContext::FetchRunProps()
{
    if (mpRunProps == nullptr && mpRunPropsHolder != nullptr)
        mpRunProps = mpRunPropsHolder->GetRunProps();
    return mpRunProps;
}

DlgRequestList* DlgContext::FetchRequestList()
{
    if (mpRequestList == nullptr && mpRequestListHolder != nullptr)
        mpRequestList = mpRequestListHolder->GetRequestList();
    return mpRequestList;
}

bool DlgContext::ReadRunPausedKey()
{
    PropertySet* props = GetRunProps();
    const bool* paused = props != nullptr ? props->GetKeyValue<bool>(DlgRunKeys::kIsPaused) : nullptr;
    return paused != nullptr && *paused;
}

void DlgContext::SetRunPaused(bool paused)
{
    if (PropertySet* props = GetRunProps())
    {
        props->SetKeyValue(DlgRunKeys::kIsPaused, paused);
        mpRunPropsHolder->mbPauseKeySet = true;
    }
}

void DlgContext::SetNodeCountRemaining(int32_t count)
{
    if (PropertySet* props = GetRunProps())
    {
        props->SetKeyValue(DlgRunKeys::kNodeCountRemaining, count);
        mpRunPropsHolder->mbNodeCountSet = true;
    }
}

int32_t DlgContext::GetNodeCountRemaining()
{
    PropertySet* props = GetRunProps();
    const int32_t* count = props != nullptr ? props->GetKeyValue<int32_t>(DlgRunKeys::kNodeCountRemaining) : nullptr;
    return count != nullptr ? *count : kDlgNoNodeLimit;
}

int32_t DlgContext::ConsumeNodeCount()
{
    if (mpRunPropsHolder == nullptr || !mpRunPropsHolder->mbNodeCountSet)
        return kDlgNoNodeLimit;
    PropertySet* props = GetRunProps();
    int32_t* count = props != nullptr ? props->GetKeyValue<int32_t>(DlgRunKeys::kNodeCountRemaining) : nullptr;
    if (count == nullptr || *count == kDlgNoNodeLimit)
        return kDlgNoNodeLimit;
    const int32_t remaining = *count - 1;
    props->SetKeyValue(DlgRunKeys::kNodeCountRemaining, remaining);
    return remaining;
}

void DlgContext::AddPostExitScriptCall(const String& text)
{
    PropertySet* props = GetRunProps();
    if (props == nullptr)
        return;
    DCArray<String>* calls = props->GetKeyValue<DCArray<String>>(DlgRunKeys::kPostExitScriptCalls);
    if (calls == nullptr)
    {
        props->SetKeyValue(DlgRunKeys::kPostExitScriptCalls, DCArray<String>());
        calls = props->GetKeyValue<DCArray<String>>(DlgRunKeys::kPostExitScriptCalls);
    }
    if (calls != nullptr)
        calls->Push(text);
}

void DlgContext::CountVisit(const DlgObjID& id)
{
    if (DlgExecutionCountMap* counts = DlgGetExecutionCountMap(GetStateProps()))
        ++(*counts)[id];
}

int32_t DlgContext::GetVisitCount(const DlgObjID& id) const
{
    const int* count = DlgFindExecutionCount(GetStateProps(), id);
    return count != nullptr ? *count : 0;
}

Symbol DlgContext::GetIdleGroupName() const
{
    return Symbol(String::Format("DlgContext%d", miUniqueID).c_str());
}

DlgExecutionCountMap* DlgGetExecutionCountMap(PropertySet* pStateProps)
{
    if (pStateProps == nullptr)
        return nullptr;
    if (DlgExecutionCountMap* counts = pStateProps->GetKeyValue<DlgExecutionCountMap>(kDlgExecutionCountMapKey))
        return counts;
    if (pStateProps->ExistKey(kDlgExecutionCountMapKey, true))
        EngineLog(LogLevel::Ordinary, nullptr,
                  "Dialog state key id_execution_count_map holds another type: an empty count map replaces it\n");
    pStateProps->SetKeyValue(kDlgExecutionCountMapKey, DlgExecutionCountMap());
    return pStateProps->GetKeyValue<DlgExecutionCountMap>(kDlgExecutionCountMapKey);
}

const int* DlgFindExecutionCount(PropertySet* pStateProps, const DlgObjID& id)
{
    if (pStateProps == nullptr)
        if (DlgManager* manager = DlgManager::Get())
            pStateProps = manager->GetRuntimeStateSet();
    DlgExecutionCountMap* counts = DlgGetExecutionCountMap(pStateProps);
    if (counts == nullptr)
        return nullptr;
    const auto found = counts->find(id);
    return found != counts->end() ? &found->second : nullptr;
}

int32_t DlgGetExecutionCount(PropertySet* pStateProps, const DlgObjID& id)
{
    const int* count = DlgFindExecutionCount(pStateProps, id);
    return count != nullptr ? *count : 0;
}

void DlgClearExecutionCount(PropertySet* pStateProps, const DlgObjID& id)
{
    if (DlgExecutionCountMap* counts = DlgGetExecutionCountMap(pStateProps))
        counts->erase(id);
}
