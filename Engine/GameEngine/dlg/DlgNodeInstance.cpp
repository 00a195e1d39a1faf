#include "dlg/DlgNodeInstance.h"

#include "containers/Map.h"
#include "dlg/Dlg.h"
#include "dlg/DlgChildInstance.h"
#include "dlg/DlgInstance.h"
#include "dlg/DlgNode.h"
#include "lua.hpp"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"
#include "script/lua/LuaRecords.h"

namespace
{
const Symbol kDlgPreloadSecondsKey("Preload - Seconds of Content");

// The callback keys of every node, of a choice taken and of a case taken.
constexpr int32_t kDlgCallbackAnyNode = 22;
constexpr int32_t kDlgCallbackChoiceTaken = 23;
constexpr int32_t kDlgCallbackCaseTaken = 24;

struct DlgNodeCallbackMaps
{
    Map<int, String> mBegin;
    Map<int, String> mEnd;
};

DlgNodeCallbackMaps& DlgNodeCallbacks()
{
    static DlgNodeCallbackMaps sMaps;
    return sMaps;
}

// Pushes the value a dotted name reaches from the globals, one field at a time; false (nothing
// pushed) when a step is not a table.
bool PushDlgCallbackFunction(lua_State* L, const String& name)
{
    if (name.find('.') == String::npos)
    {
        lua_getglobal(L, name.c_str());
        return true;
    }
    lua_pushglobaltable(L);
    size_t start = 0;
    while (true)
    {
        const size_t dot = name.find('.', start);
        const size_t end = dot == String::npos ? name.length() : dot;
        if (!lua_istable(L, -1))
        {
            lua_pop(L, 1);
            return false;
        }
        lua_pushlstring(L, name.c_str() + start, end - start);
        lua_gettable(L, -2);
        lua_remove(L, -2);
        if (dot == String::npos)
            return true;
        start = dot + 1;
    }
}

void RunDlgNodeCallback(const String& functionName, const String& dialogName, const DlgObjID& id, int32_t instance,
                        int32_t count)
{
    ScriptManagerState& state = GetScriptManagerState();
    lua_State* L = state.currentThreadState != nullptr ? state.currentThreadState : state.mainState;
    if (L == nullptr)
        return;
    const int top = lua_gettop(L);
    if (!PushDlgCallbackFunction(L, functionName))
        return;
    lua_pushlstring(L, dialogName.c_str(), dialogName.length());
    PushSymbolText(L, id);
    lua_pushnumber(L, static_cast<lua_Number>(instance));
    lua_pushnumber(L, static_cast<lua_Number>(count));
    ScriptManager::ProtectedCall(L, 4, 0);
    lua_settop(L, top);
}
} // namespace

DlgNodeInstance::DlgNodeInstance(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog, DlgNode* pNode)
    : DlgContext(*parent, dialog), DlgVisibilityConditionsOwnerInstance(pNode != nullptr ? &pNode->mVisCond : nullptr),
      mpNode(pNode)
{
}

DlgNodeInstance::~DlgNodeInstance() = default;

void DlgNodeInstance::Init()
{
    if (DlgNode* node = GetNode())
        EnsureDiedOffKey(*node, node->mDlgObjID);
}

bool DlgNodeInstance::EvaluateDownstream()
{
    DlgNode* node = GetNode();
    if (node == nullptr)
        return false;
    const DlgDownstreamVisibilityConditions& downstream = node->mVisCond.mDownstreamVisCond;
    // One budget for both tests.
    int32_t budget = downstream.mMaxNumNodeEvals;
    DlgObjID nextChild;
    if (PeekNextChild(nextChild))
        if (DlgChild* child = FindDlgChildOfNode(node, nextChild))
            if (downstream.Evaluate(Ptr<DlgContext>(this), budget, node, child))
                return true;
    return downstream.Evaluate(Ptr<DlgContext>(this), budget, node, nullptr);
}

void DlgNodeInstance::RequestPreload()
{
    Dlg* dialog = GetDlg();
    PreloadPackage::RuntimeDataDialog* preload = dialog != nullptr ? dialog->mhPreload.GetObject() : nullptr;
    if (preload == nullptr)
        return;
    float seconds = 0.0f;
    DlgNode* node = GetNode();
    if (node != nullptr)
        if (PropertySet* user = node->mDlgObjectProps.GetOrCreateProps(DlgObjectProps::eUserProps))
            if (const float* value = user->GetKeyValue<float>(kDlgPreloadSecondsKey))
                seconds = *value;
    // Fixed arguments: no start offset, -1, a job rather than at once, on the bottom scene's clock.
    preload->PreloadDialog(node != nullptr ? node->mDlgObjID : DlgObjID(), 0.0f, seconds, -1, false, false, true);
}

void DlgNodeInstance::GetActiveInstance(Ptr<DlgNodeInstance>& out)
{
    out = this;
}

Ptr<DlgInstance> DlgNodeInstance::GetSubInstance()
{
    return nullptr;
}

Ptr<DlgChildInstance> DlgNodeInstance::CreateChildInstance(const DlgObjID&)
{
    return nullptr;
}

void DlgNodeInstance::ApplyStopRequest()
{
    if (!mbStopRequested || mState == eDlgNodeState_Terminated)
        return;
    OnStop();
    mState = eDlgNodeState_Terminated;
}

bool DlgNodeInstance::RunStepPrologue(bool testVisibility)
{
    // The test decides only whether the visitors run: once they have, it is made only when it may
    // set something off (a waiting node steps every frame).
    if (!WasVisited())
    {
        DlgNode* node = GetNode();
        if (node == nullptr || !testVisibility || EvaluateVisibility(node, this))
            RunVisitorsOnce();
    }
    else if (testVisibility && VisibilityTestHasEffects())
    {
        if (DlgNode* node = GetNode())
            EvaluateVisibility(node, this);
    }
    ApplyStopRequest();
    return mState != eDlgNodeState_Terminated;
}

bool DlgNodeInstance::RunUpdatePrologue(bool testVisibility)
{
    if (!RunStepPrologue(testVisibility))
        return false;
    if (GetMode() == eDlgMode_Evaluate)
    {
        mState = eDlgNodeState_Finished;
        return false;
    }
    if (GetMode() == eDlgMode_EvaluateAndCount)
    {
        CountNodeVisit();
        mState = eDlgNodeState_Finished;
        return false;
    }
    return true;
}

void DlgNodeInstance::CountNodeVisit()
{
    if (mState != eDlgNodeState_Entered)
        return;
    if (DlgNode* node = GetNode())
        CountVisit(node->mDlgObjID);
}

void DlgNodeInstance::FireNodeCallback(bool begin)
{
    DlgNode* node = GetNode();
    if (GetMode() != eDlgMode_Execute || node == nullptr)
        return;
    const int32_t kind = node->GetType();
    // Most nodes have no function to call: nothing is looked up for them.
    if (!HasDlgNodeCallback(begin, kind))
        return;
    static const String sNoName;
    Dlg* dialog = GetDlg();
    FireDlgNodeCallback(begin, kind, dialog != nullptr ? dialog->mName : sNoName, node->mDlgObjID, GetID(),
                        GetVisitCount(node->mDlgObjID));
}

void DlgSetCallbackNodeBegin(int32_t kind, const String& functionName)
{
    DlgNodeCallbacks().mBegin[kind] = functionName;
    gDlgAnyNodeCallback = true;
}

void DlgSetCallbackNodeEnd(int32_t kind, const String& functionName)
{
    DlgNodeCallbacks().mEnd[kind] = functionName;
    gDlgAnyNodeCallback = true;
}

void ClearDlgNodeCallbacks()
{
    DlgNodeCallbacks().mBegin.clear();
    DlgNodeCallbacks().mEnd.clear();
    gDlgAnyNodeCallback = false;
}

bool HasDlgNodeCallback(bool begin, int32_t kind)
{
    const Map<int, String>& map = begin ? DlgNodeCallbacks().mBegin : DlgNodeCallbacks().mEnd;
    if (map.empty())
        return false;
    const auto own = map.find(kind);
    if (own != map.end() && !own->second.empty())
        return true;
    if (kind == kDlgCallbackChoiceTaken || kind == kDlgCallbackCaseTaken)
        return false;
    const auto any = map.find(kDlgCallbackAnyNode);
    return any != map.end() && !any->second.empty();
}

void FireDlgNodeCallback(bool begin, int32_t kind, const String& dialogName, const DlgObjID& id, int32_t instance,
                         int32_t count)
{
    // Each entry is looked up again just before it runs: a callback may register others. Its name
    // is read before the call, so the entry may change meanwhile.
    const Map<int, String>& map = begin ? DlgNodeCallbacks().mBegin : DlgNodeCallbacks().mEnd;
    const auto own = map.find(kind);
    if (own != map.end() && !own->second.empty())
        RunDlgNodeCallback(own->second, dialogName, id, instance, count);
    if (kind == kDlgCallbackChoiceTaken || kind == kDlgCallbackCaseTaken)
        return;
    const auto any = map.find(kDlgCallbackAnyNode);
    if (any != map.end() && !any->second.empty())
        RunDlgNodeCallback(any->second, dialogName, id, instance, count);
}
