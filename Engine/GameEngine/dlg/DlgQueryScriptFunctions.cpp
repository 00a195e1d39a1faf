// The dialog functions that read a dialog's graph without changing it or running it: finding
// objects, moving along chains, jump targets and behaviours, start output indexes, visibility,
// the chain heads of folders, and evaluations that walk from an object to the nodes of given kinds.

#include "dlg/Dlg.h"
#include "dlg/DlgChildInstance.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgFolder.h"
#include "dlg/DlgKindNames.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNodeChoices.h"
#include "dlg/DlgNodeCriteria.h"
#include "dlg/DlgNodeInstance.h"
#include "dlg/DlgScriptArguments.h"
#include "dlg/DlgStartUp.h"
#include "lua.hpp"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaRecords.h"
#include "script/lua/LuaResourceArguments.h"

#include <new>

namespace
{
constexpr int32_t kDlgQueryNoKind = 21;
constexpr int32_t kDlgQueryNoOutputIndex = -1;
const char* const kDlgQueryAnonymousName = "?anonymous?";
const Symbol kDlgQueryCutFolder("cut");

// Resolves arguments 1 and 2 and clears the stack.
DlgScriptObject TakeDlgQueryObject(lua_State* L)
{
    DlgScriptObject object = GetDlgObjectFromLua(L, 1, 2);
    lua_settop(L, 0);
    return object;
}

// Nodes pass when their kind is among the kinds (22: every kind).
DlgNodeCriteria DlgKindCriteria(const int32_t* kinds, int32_t count)
{
    DlgNodeCriteria criteria;
    criteria.ClearClasses();
    criteria.mTestType.mVal = DlgNodeCriteria::eRequired;
    criteria.mFlagsThreshold.mVal = DlgNodeCriteria::eAny;
    criteria.mCriteriaThreshold.mVal = DlgNodeCriteria::eAny;
    criteria.mDefaultResult.mVal = DlgNodeCriteria::eDefaultToNotPass;
    for (int32_t i = 0; i < count; ++i)
        criteria.AddClassID(kinds[i]);
    return criteria;
}

// Whether the object is visible to a played run of the dialog (a context made for the question).
bool IsDlgObjectVisible(const DlgScriptObject& object)
{
    Dlg* dialog = LoadDlg(object.mhDlg);
    if (dialog == nullptr)
        return false;
    Ptr<DlgContext> context(new (std::nothrow) DlgContext(object.mhDlg, eDlgMode_Execute));
    if (context == nullptr)
        return false;
    if (object.mpNode != nullptr)
    {
        Ptr<DlgNodeInstance> instance(object.mpNode->CreateInstance(context.Get(), Handle<Dlg>()));
        if (instance != nullptr)
            return instance->EvaluateVisibility(object.mpNode, instance.Get());
        // Kinds without a run-time instance are judged by their conditions alone.
        DlgVisibilityConditionsOwnerInstance visibility(&object.mpNode->mVisCond);
        EnsureDiedOffKey(*object.mpNode, object.mpNode->mDlgObjID);
        return visibility.EvaluateVisibility(object.mpNode, context.Get());
    }
    if (object.mpChild == nullptr || object.mpChildOwner == nullptr)
        return false;
    Ptr<DlgChildInstance> instance(
        new (std::nothrow) DlgChildInstance(context, Handle<Dlg>(), object.mpChildOwner, object.mpChild->mDlgObjID));
    if (instance == nullptr)
        return false;
    instance->Init();
    return instance->EvaluateVisibility(object.mpChild, instance.Get());
}

int luaDlgStartGetOutputIndex(lua_State* L)
{
    const DlgScriptObject object = TakeDlgQueryObject(L);
    int32_t index = kDlgQueryNoOutputIndex;
    if (object.mpNode != nullptr && object.mpNode->GetType() == eDlgNode_Start)
        index = static_cast<DlgNodeStart*>(object.mpNode)->GetOutputIndex();
    lua_pushinteger(L, index);
    return 1;
}

int luaDlgGetJumpBehavior(lua_State* L)
{
    static const char* const kBehaviors[] = {"Jump", "JumpAndReturn", "Return"};
    const DlgScriptObject object = TakeDlgQueryObject(L);
    const int32_t behavior = object.mpNode != nullptr && object.mpNode->GetType() == eDlgNode_Jump
                                 ? static_cast<DlgNodeJump*>(object.mpNode)->mJumpBehavior
                                 : 0;
    if (behavior >= DlgNodeJump::eJumpAndExecute && behavior <= DlgNodeJump::eReturn)
        lua_pushstring(L, kBehaviors[behavior - DlgNodeJump::eJumpAndExecute]);
    else
        lua_pushnil(L);
    return 1;
}

int luaDlgIsObjVisible(lua_State* L)
{
    const DlgScriptObject object = TakeDlgQueryObject(L);
    lua_pushboolean(L, IsDlgObjectVisible(object) ? 1 : 0);
    return 1;
}

int luaDlgGetNodeName(lua_State* L)
{
    TakeDlgQueryObject(L);
    lua_pushstring(L, kDlgQueryAnonymousName);
    return 1;
}

int luaDlgGetChainHeadNodes(lua_State* L)
{
    Handle<Dlg> handle;
    GetHandleFromLua(handle, L, 1);
    Symbol filter;
    if (lua_gettop(L) >= 2 && lua_isstring(L, 2))
        if (const char* text = lua_tostring(L, 2); text != nullptr && text[0] != 0)
            filter = Symbol(text);
    lua_settop(L, 0);
    Dlg* dialog = LoadDlg(handle);
    if (dialog == nullptr)
        return 0;
    lua_newtable(L);
    int32_t next = 1;
    for (int32_t f = 0; f < dialog->GetNumFolders(); ++f)
    {
        DlgFolder* folder = dialog->GetFolder(f);
        if (folder == nullptr || (filter != Symbol() ? folder->mName != filter : folder->mName == kDlgQueryCutFolder))
            continue;
        for (int32_t c = 0; c < folder->GetNumChildren(); ++c)
        {
            DlgChild* child = folder->GetChild(c);
            if (child == nullptr || child->mLink.IsNull())
                continue;
            PushSymbolText(L, child->mLink.mDlgObjID);
            lua_rawseti(L, -2, next++);
        }
    }
    return 1;
}

int luaDlgCollectAllNodesInChain(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
}

// The evaluation's context: mode 3 when it counts, else 2.
Ptr<DlgContext> MakeDlgEvaluationContext(const Handle<Dlg>& dialog, bool count)
{
    return Ptr<DlgContext>(new (std::nothrow)
                               DlgContext(dialog, count ? eDlgMode_EvaluateAndCount : eDlgMode_Evaluate));
}

// The first node a walk from the object reaches that passes the criteria, pushed as its table.
int PushDlgEvaluatedNode(lua_State* L, const DlgScriptObject& object, const DlgNodeCriteria& criteria, bool count)
{
    DlgManager* manager = DlgManager::Get();
    Ptr<DlgContext> context = MakeDlgEvaluationContext(object.mhDlg, count);
    DlgNodeRef found;
    if (manager != nullptr && context != nullptr && LoadDlg(object.mhDlg) != nullptr)
    {
        if (object.mpNode != nullptr)
            found = manager->EvaluateToNode(context, object.mhDlg, criteria, object.mpNode->mDlgObjID, count);
        else if (object.mpChildOwner != nullptr)
            found = manager->EvaluateToNodeImpl(context, object.mhDlg, criteria, object.mpChildOwner->mDlgObjID,
                                                object.mpChild->mDlgObjID, count);
    }
    if (found.mpNode == nullptr)
        lua_pushnil(L);
    else
        PushDlgNodeTable(L, found.mpNode->mDlgObjID, found.mhDlg);
    return 1;
}

int luaDlgCollectNodesOfType(lua_State* L)
{
    const DlgScriptObject object = GetDlgObjectFromLua(L, 1, 2);
    const char* kindText = lua_tostring(L, 3);
    const int32_t kind = DlgKindSymbolToNumber(String(kindText != nullptr ? kindText : ""));
    const bool count = lua_toboolean(L, 4) != 0;
    lua_settop(L, 0);
    DlgManager* manager = DlgManager::Get();
    Ptr<DlgContext> context = MakeDlgEvaluationContext(object.mhDlg, count);
    DCArray<DlgObjIDAndDlg> found;
    const DlgNode* start = object.mpNode != nullptr ? object.mpNode : object.mpChildOwner;
    if (kind != kDlgQueryNoKind && manager != nullptr && context != nullptr && start != nullptr &&
        LoadDlg(object.mhDlg) != nullptr)
    {
        const DlgNodeCriteria criteria = DlgKindCriteria(&kind, 1);
        const DlgObjID childID = object.mpNode != nullptr ? DlgObjID() : object.mpChild->mDlgObjID;
        manager->CollectNodesOfType(found, context, object.mhDlg, criteria, start->mDlgObjID, childID, count);
    }
    if (found.GetSize() == 0)
    {
        lua_pushnil(L);
        return 1;
    }
    lua_newtable(L);
    for (int32_t i = 0; i < found.GetSize(); ++i)
    {
        PushDlgNodeTable(L, found[i].mID, found[i].mhDlg);
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int luaDlgEvaluateToNodeMultiType(lua_State* L)
{
    const DlgScriptObject object = GetDlgObjectFromLua(L, 1, 2);
    DCArray<int32_t> kinds;
    for (int i = 3; i <= lua_gettop(L); ++i)
    {
        const char* text = lua_tostring(L, i);
        kinds.Push(DlgKindSymbolToNumber(String(text != nullptr ? text : "")));
    }
    lua_settop(L, 0);
    const DlgNodeCriteria criteria = DlgKindCriteria(kinds.GetSize() > 0 ? &kinds[0] : nullptr, kinds.GetSize());
    return PushDlgEvaluatedNode(L, object, criteria, false);
}

int luaDlgEvaluateToNode(lua_State* L)
{
    const DlgScriptObject object = GetDlgObjectFromLua(L, 1, 2);
    const char* kindText = lua_tostring(L, 3);
    const int32_t kind = DlgKindSymbolToNumber(String(kindText != nullptr ? kindText : ""));
    const bool count = lua_toboolean(L, 4) != 0;
    lua_settop(L, 0);
    return PushDlgEvaluatedNode(L, object, DlgKindCriteria(&kind, 1), count);
}

int luaDlgNodeGetJumpTarget(lua_State* L)
{
    const DlgScriptObject object = TakeDlgQueryObject(L);
    if (object.mpNode == nullptr || object.mpNode->GetType() != eDlgNode_Jump)
    {
        lua_pushnil(L);
        return 1;
    }
    Handle<Dlg> targetDialog = object.mhDlg;
    const DlgObjID target = static_cast<DlgNodeJump*>(object.mpNode)->GetJumpTarget(object.mhDlg, &targetDialog);
    if (target.IsNull())
        lua_pushnil(L);
    else
        PushDlgNodeTable(L, target, targetDialog);
    return 1;
}

int luaDlgNodeGetChildNodes(lua_State* L)
{
    const bool visibleOnly = lua_gettop(L) == 3 && lua_toboolean(L, 3) != 0;
    const DlgScriptObject object = TakeDlgQueryObject(L);
    if (object.mpNode == nullptr || object.mpNode->mDlgObjID.IsNull())
    {
        lua_pushnil(L);
        return 1;
    }
    DCArray<DlgChildSet*> sets;
    object.mpNode->GetChildSets(sets);
    lua_newtable(L);
    int32_t next = 1;
    bool any = false;
    for (int32_t s = 0; s < sets.GetSize(); ++s)
        for (int32_t c = 0; sets[s] != nullptr && c < sets[s]->GetNumChildren(); ++c)
        {
            DlgChild* child = sets[s]->GetChild(c);
            if (child == nullptr)
                continue;
            if (visibleOnly && !IsDlgObjectVisible(DlgScriptObject{object.mhDlg, nullptr, child, object.mpNode}))
                continue;
            PushDlgNodeTable(L, child->mDlgObjID, object.mhDlg);
            if (child->GetType() == eDlgChild_PreChoice)
                lua_setfield(L, -2, "PreChoice");
            else if (child->GetType() == eDlgChild_PostChoice)
                lua_setfield(L, -2, "PostChoice");
            else
                lua_rawseti(L, -2, next++);
            any = true;
        }
    if (!any)
    {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return 1;
}

int luaDlgNodeGetParentNode(lua_State* L)
{
    const DlgScriptObject object = TakeDlgQueryObject(L);
    Dlg* dialog = LoadDlg(object.mhDlg);
    DlgNode* parent = dialog != nullptr && object.mpChild != nullptr && !object.mpChild->mDlgObjID.IsNull()
                          ? dialog->FindNode(object.mpChild->mParent.mDlgObjID)
                          : nullptr;
    if (parent == nullptr)
        lua_pushnil(L);
    else
        PushDlgNodeTable(L, parent->mDlgObjID, object.mhDlg);
    return 1;
}

int luaDlgNodeGetPrevNode(lua_State* L)
{
    const DlgScriptObject object = TakeDlgQueryObject(L);
    Dlg* dialog = LoadDlg(object.mhDlg);
    const DlgObjID prev =
        object.mpNode != nullptr && !object.mpNode->mDlgObjID.IsNull() ? object.mpNode->mPrev.mDlgObjID : DlgObjID();
    if (dialog == nullptr || prev.IsNull() || (dialog->FindNode(prev) == nullptr && dialog->FindChild(prev) == nullptr))
        lua_pushnil(L);
    else
        PushDlgNodeTable(L, prev, object.mhDlg);
    return 1;
}

int luaDlgNodeGetNextNode(lua_State* L)
{
    const DlgScriptObject object = TakeDlgQueryObject(L);
    Dlg* dialog = LoadDlg(object.mhDlg);
    DlgObjID next;
    if (object.mpNode != nullptr && !object.mpNode->mDlgObjID.IsNull())
        next = object.mpNode->mNext.mDlgObjID;
    else if (object.mpChild != nullptr && !object.mpChild->mDlgObjID.IsNull())
        next = object.mpChild->mLink.mDlgObjID;
    if (dialog == nullptr || next.IsNull() || dialog->FindNode(next) == nullptr)
        lua_pushnil(L);
    else
        PushDlgNodeTable(L, next, object.mhDlg);
    return 1;
}

int luaDlgFindNode(lua_State* L)
{
    const DlgScriptObject object = TakeDlgQueryObject(L);
    const DlgObjID id = object.mpNode != nullptr    ? object.mpNode->mDlgObjID
                        : object.mpChild != nullptr ? object.mpChild->mDlgObjID
                                                    : DlgObjID();
    if (id.IsNull())
        lua_pushnil(L);
    else
        PushDlgNodeTable(L, id, object.mhDlg);
    return 1;
}

// In the order of the script function list.
const ScriptFunctionEntry kDlgQueryScriptEntries[] = {
    {"DlgStartGetOutputIndex", &luaDlgStartGetOutputIndex},
    {"DlgGetJumpBehavior", &luaDlgGetJumpBehavior},
    {"DlgIsObjVisible", &luaDlgIsObjVisible},
    {"DlgGetNodeName", &luaDlgGetNodeName},
    {"DlgGetChainHeadNodes", &luaDlgGetChainHeadNodes},
    {"DlgCollectAllNodesInChain", &luaDlgCollectAllNodesInChain},
    {"DlgCollectNodesOfType", &luaDlgCollectNodesOfType},
    {"DlgEvaluateToNodeMultiType", &luaDlgEvaluateToNodeMultiType},
    {"DlgEvaluateToNode", &luaDlgEvaluateToNode},
    {"DlgNodeGetJumpTarget", &luaDlgNodeGetJumpTarget},
    {"DlgNodeGetChildNodes", &luaDlgNodeGetChildNodes},
    {"DlgNodeGetParentNode", &luaDlgNodeGetParentNode},
    {"DlgNodeGetPrevNode", &luaDlgNodeGetPrevNode},
    {"DlgNodeGetNextNode", &luaDlgNodeGetNextNode},
    {"DlgFindNode", &luaDlgFindNode},
};

const ScriptFunctionCategory kDlgQueryScriptFunctions = {
    48, nullptr, kDlgQueryScriptEntries,
    static_cast<int32_t>(sizeof(kDlgQueryScriptEntries) / sizeof(kDlgQueryScriptEntries[0]))};
} // namespace

bool ContributeDlgQueryScriptFunctions()
{
    AddScriptFunctionContribution(kDlgQueryScriptFunctions);
    return true;
}

void RemoveDlgQueryScriptFunctions()
{
    RemoveScriptFunctionContribution(kDlgQueryScriptFunctions);
}
