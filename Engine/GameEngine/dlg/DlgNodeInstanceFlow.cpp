#include "dlg/DlgNodeInstanceFlow.h"

#include "chore/IdleGroup.h"
#include "chore/IdleManager.h"
#include "dlg/Dlg.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgInstance.h"
#include "lua.hpp"
#include "script/host/ScriptManagerState.h"
#include "script/host/ScriptThread.h"

namespace
{
constexpr int32_t kDlgJumpRequestPriority = 500;
constexpr int32_t kDlgExitRequestPriority = 1000;
// The idle slot's own transition.
constexpr int32_t kDlgIdleDefaultStyle = 1;
constexpr float kDlgIdleDefaultTime = -1.0f;
// Running script threads looked at when a script node checks on its own.
constexpr int kDlgScriptThreadScan = 256;

const Symbol kDlgJumpToNodeIDArg("jump to node id");
const Symbol kDlgJumpToNodeDlgArg("jump to node dlg");

void VisitDlgNodeInstance(DlgNodeInstance* instance, const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor != nullptr)
        visitor->VisitNodeInstance(Ptr<DlgNodeInstance>(instance));
}

// Whether the thread is still among the running (not stopped) script threads.
bool IsDlgScriptThreadRunning(const ScriptThread* thread)
{
    if (thread == nullptr)
        return false;
    ScriptThread* running[kDlgScriptThreadScan];
    const int count = GetRunningScriptThreads(running, kDlgScriptThreadScan);
    for (int i = 0; i < count && i < kDlgScriptThreadScan; ++i)
        if (running[i] == thread)
            return true;
    return false;
}
} // namespace

// The node kinds' instance slots.
#define DLG_NODE_INSTANCE_MAKER(Node, Instance)                                           \
    DlgNodeInstance* Node::CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) \
    {                                                                                     \
        return MakeDlgNodeInstance<Instance>(pParent, dialog, this);                      \
    }
DLG_NODE_INSTANCE_MAKER(DlgNodeStart, DlgNodeInstanceStart)
DLG_NODE_INSTANCE_MAKER(DlgNodeText, DlgNodeInstancePassThrough)
DLG_NODE_INSTANCE_MAKER(DlgNodeMarker, DlgNodeInstancePassThrough)
DLG_NODE_INSTANCE_MAKER(DlgNodeStoryBoard, DlgNodeInstancePassThrough)
DLG_NODE_INSTANCE_MAKER(DlgNodeStats, DlgNodeInstancePassThrough)
DLG_NODE_INSTANCE_MAKER(DlgNodeNotes, DlgNodeInstancePassThrough)
DLG_NODE_INSTANCE_MAKER(DlgNodeExit, DlgNodeInstanceExit)
DLG_NODE_INSTANCE_MAKER(DlgNodeWait, DlgNodeInstanceWait)
DLG_NODE_INSTANCE_MAKER(DlgNodeLogic, DlgNodeInstanceLogic)
DLG_NODE_INSTANCE_MAKER(DlgNodeIdle, DlgNodeInstanceIdle)
DLG_NODE_INSTANCE_MAKER(DlgNodeScript, DlgNodeInstanceScript)
DLG_NODE_INSTANCE_MAKER(DlgNodeJump, DlgNodeInstanceJump)
#undef DLG_NODE_INSTANCE_MAKER

void DlgNodeInstancePassThrough::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    VisitDlgNodeInstance(this, visitor);
}

int32_t DlgNodeInstancePassThrough::Update()
{
    RunVisitorsOnce();
    if (GetMode() != eDlgMode_Evaluate)
        CountNodeVisit();
    SetState(eDlgNodeState_Finished);
    return GetState();
}

int32_t DlgNodeInstanceStart::Update()
{
    const bool played = GetState() == eDlgNodeState_Entered && GetMode() == eDlgMode_Execute;
    DlgNodeInstancePassThrough::Update();
    if (played)
        RequestPreload();
    return GetState();
}

void DlgNodeInstanceExit::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    VisitDlgNodeInstance(this, visitor);
}

int32_t DlgNodeInstanceExit::Update()
{
    RunVisitorsOnce();
    if (GetMode() == eDlgMode_Evaluate)
    {
        SetState(eDlgNodeState_Running);
        return GetState();
    }
    if (GetMode() == eDlgMode_EvaluateAndCount)
    {
        CountNodeVisit();
        SetState(eDlgNodeState_Finished);
        return GetState();
    }
    if (GetState() == eDlgNodeState_Entered)
    {
        CountNodeVisit();
        if (DlgRequestList* requests = GetRequestList())
            requests->QueueRequest(eDlgRequest_Exit, kDlgExitRequestPriority);
        SetState(eDlgNodeState_Running);
    }
    return GetState();
}

DlgNodeInstanceWait::DlgNodeInstanceWait(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog, DlgNode* pNode)
    : DlgNodeInstance(parent, dialog, pNode),
      DlgConditionSetInstance(pNode != nullptr ? static_cast<DlgNodeWait*>(pNode) : nullptr)
{
}

void DlgNodeInstanceWait::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    VisitDlgNodeInstance(this, visitor);
}

int32_t DlgNodeInstanceWait::Update()
{
    if (!RunUpdatePrologue(true))
        return GetState();
    if (GetState() == eDlgNodeState_Entered)
    {
        CountNodeVisit();
        SetState(eDlgNodeState_Running);
    }
    if (EvaluateAll(this))
        SetState(eDlgNodeState_Finished);
    return GetState();
}

void DlgNodeInstanceIdle::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    VisitDlgNodeInstance(this, visitor);
}

int32_t DlgNodeInstanceIdle::Update()
{
    if (!RunUpdatePrologue(true))
        return GetState();
    RequestPreload();
    if (GetState() != eDlgNodeState_Entered)
        return GetState();
    CountNodeVisit();
    SetState(eDlgNodeState_Finished);
    auto* node = static_cast<DlgNodeIdle*>(GetNode());
    if (node == nullptr)
        return GetState();
    // Idle nodes name no group of their own: one group per run.
    const Symbol groupName = node->GetIdleGroupName() != Symbol() ? node->GetIdleGroupName() : GetIdleGroupName();
    IdleGroup* group = IdleManager::Get().GetIdleGroup(groupName, true);
    IdleInstance* slot = group != nullptr ? group->GetInstance(node->mIdleSlot) : nullptr;
    if (slot == nullptr)
        return GetState();
    const int32_t style =
        node->mOverrideOptionStyle == DlgNodeIdle::eOverride ? node->mTransitionStyleOverride : kDlgIdleDefaultStyle;
    const float time =
        node->mOverrideOptionTime == DlgNodeIdle::eOverride ? node->mTransitionTimeOverride : kDlgIdleDefaultTime;
    slot->Play(node->mhIdle, style, time);
    return GetState();
}

void DlgNodeInstanceLogic::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    VisitDlgNodeInstance(this, visitor);
}

int32_t DlgNodeInstanceLogic::Update()
{
    if (!RunUpdatePrologue(true))
        return GetState();
    if (GetState() != eDlgNodeState_Entered)
        return GetState();
    CountNodeVisit();
    SetState(eDlgNodeState_Finished);
    if (DlgNodeLogic* node = static_cast<DlgNodeLogic*>(GetNode()))
    {
        if (node->mRule.Evaluate())
            node->mRule.PerformActions();
        else
            node->mRule.PerformElseActions();
    }
    return GetState();
}

void DlgNodeInstanceScript::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    VisitDlgNodeInstance(this, visitor);
}

int32_t DlgNodeInstanceScript::Update()
{
    if (!RunUpdatePrologue(true))
        return GetState();
    if (GetState() == eDlgNodeState_Entered)
    {
        DlgNodeScript* node = static_cast<DlgNodeScript*>(GetNode());
        if (node == nullptr)
        {
            SetState(eDlgNodeState_Finished);
            return GetState();
        }
        CountNodeVisit();
        if (!IsDlgScriptThreadRunning(mpThread) && !node->mScriptText.empty())
        {
            if (node->mbExecuteOnInstanceRetire)
                AddPostExitScriptCall(node->mScriptText);
            else
                mpThread = StartScript(node->mScriptText);
        }
        SetState(node->mbBlocking ? eDlgNodeState_Running : eDlgNodeState_Finished);
    }
    if (GetState() == eDlgNodeState_Running && !IsDlgScriptThreadRunning(mpThread))
    {
        mpThread = nullptr;
        SetState(eDlgNodeState_Finished);
    }
    return GetState();
}

ScriptThread* DlgNodeInstanceScript::StartScript(const String& text)
{
    ScriptManagerState& state = GetScriptManagerState();
    lua_State* L = state.mainState;
    if (L == nullptr)
        return nullptr;
    const int top = lua_gettop(L);
    // Dialog data is code from outside: text chunks only.
    if (luaL_loadbufferx(L, text.c_str(), text.length(), text.c_str(), "t") != LUA_OK)
    {
        LogScriptError(L, -1, "");
        lua_settop(L, top);
        return nullptr;
    }
    const int chunk = lua_gettop(L);
    if (lua_getupvalue(L, chunk, 1) != nullptr)
    {
        // A fresh environment with "self", reading and writing every other global through.
        const int globals = lua_gettop(L);
        lua_newtable(L);
        GetUserTable().Push(L);
        lua_setfield(L, -2, "self");
        lua_newtable(L);
        lua_pushvalue(L, globals);
        lua_setfield(L, -2, "__index");
        lua_pushvalue(L, globals);
        lua_setfield(L, -2, "__newindex");
        lua_setmetatable(L, -2);
        lua_setupvalue(L, chunk, 1);
        lua_pop(L, 1);
    }
    ScriptThread* thread = RunFunctionAsThread(L, chunk, 0);
    lua_settop(L, top);
    return IsDlgScriptThreadRunning(thread) ? thread : nullptr;
}

DlgNodeInstanceJump::DlgNodeInstanceJump(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog, DlgNode* pNode)
    : DlgNodeInstance(parent, dialog, pNode)
{
    // The chain a jump runs applies go-to and return requests, never the run's exit.
    mExecutor.mFlags = eDlgExecutor_AppliesJumps;
}

void DlgNodeInstanceJump::GetActiveInstance(Ptr<DlgNodeInstance>& out)
{
    Ptr<DlgInstance> nested = mExecutor.GetSoleInstance();
    if (nested != nullptr && nested->GetCurrentNodeInstance() != nullptr)
        nested->GetCurrentNodeInstance()->GetActiveInstance(out);
    else
        out = this;
}

int32_t DlgNodeInstanceJump::UpdateOrganized()
{
    bool started = false;
    if (GetState() == eDlgNodeState_Entered)
    {
        if (GetMode() != eDlgMode_Evaluate)
            CountNodeVisit();
        const DlgObjID start = GetTarget();
        if (start.IsNull())
            SetState(eDlgNodeState_Finished);
        else
        {
            const Handle<Dlg> own = GetDlgHandle();
            SetDlgHandle(GetJumpDialog());
            const int32_t id = mExecutor.StartInstance(Ptr<DlgContext>(this), start, true);
            SetDlgHandle(own);
            Ptr<DlgInstance> nested = id != -1 ? mExecutor.GetInstance(id) : nullptr;
            // A target that does not start finishes the jump rather than leaving it entered.
            if (nested == nullptr || nested->GetState() == eDlgInstance_Finished)
                SetState(eDlgNodeState_Finished);
            else if (nested->GetState() == eDlgInstance_Running)
                SetState(eDlgNodeState_Running);
            started = true;
        }
    }
    if (GetState() == eDlgNodeState_Running)
    {
        if (mExecutor.GetInstanceCount() > 0 && !started)
            mExecutor.UpdateInstances();
        if (mExecutor.GetInstanceCount() == 0)
            SetState(eDlgNodeState_Finished);
    }
    return GetState();
}

void DlgNodeInstanceJump::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    VisitDlgNodeInstance(this, visitor);
}

Handle<Dlg> DlgNodeInstanceJump::GetJumpDialog()
{
    DlgNodeJump* node = static_cast<DlgNodeJump*>(GetNode());
    if (node != nullptr && LoadDlg(node->mhJumpToDlg) != nullptr)
        return node->mhJumpToDlg;
    return GetDlgHandle();
}

DlgObjID DlgNodeInstanceJump::GetTarget()
{
    DlgNodeJump* node = static_cast<DlgNodeJump*>(GetNode());
    return node != nullptr ? node->GetJumpTarget(GetDlgHandle()) : DlgObjID();
}

bool DlgNodeInstanceJump::CanJumpTo(const Handle<Dlg>& dialog, const DlgObjID& target, const Ptr<DlgContext>& context,
                                    bool obeyVisibility)
{
    Dlg* loaded = context != nullptr ? LoadDlg(dialog) : nullptr;
    DlgNode* node = loaded != nullptr ? loaded->FindNode(target) : nullptr;
    if (node == nullptr)
        return false;
    if (!obeyVisibility)
        return true;
    Ptr<DlgNodeInstance> probe(node->CreateInstance(context.Get(), dialog));
    return probe != nullptr && probe->EvaluateVisibility(node, probe.Get());
}

int32_t DlgNodeInstanceJump::Update()
{
    if (!RunStepPrologue(true))
        return GetState();
    DlgNodeJump* node = static_cast<DlgNodeJump*>(GetNode());
    if (node == nullptr)
    {
        SetState(eDlgNodeState_Finished);
        return GetState();
    }
    if (node->mJumpBehavior == DlgNodeJump::eJumpExecuteAndReturn)
    {
        if (GetState() == eDlgNodeState_Entered && mExecutor.GetInstanceCount() == 0)
        {
            const DlgObjID target = GetTarget();
            if (!target.IsNull() && node->mVisibilityBehavior == DlgNodeJump::eObeyVisibility &&
                !CanJumpTo(GetJumpDialog(), target, Ptr<DlgContext>(this), true))
            {
                SetState(eDlgNodeState_Finished);
                return GetState();
            }
        }
        return UpdateOrganized();
    }
    if (GetState() == eDlgNodeState_Entered)
    {
        // Every mode takes the jump: an evaluation follows it as a played run would.
        CountNodeVisit();
        if (GetMode() == eDlgMode_Execute)
            MarkDiedOff(node, this);
        DlgRequestList* requests = GetRequestList();
        if (node->mJumpBehavior == DlgNodeJump::eReturn)
        {
            if (requests != nullptr)
                requests->QueueRequest(eDlgRequest_Return, kDlgJumpRequestPriority);
        }
        else if (node->mJumpBehavior == DlgNodeJump::eJumpAndExecute)
        {
            const DlgObjID target = GetTarget();
            if (target.IsNull() && GetMode() == eDlgMode_Execute)
            {
                SetState(eDlgNodeState_Finished);
                return GetState();
            }
            if (!target.IsNull())
            {
                const Handle<Dlg> dialog = GetJumpDialog();
                const bool obey = node->mVisibilityBehavior == DlgNodeJump::eObeyVisibility;
                if (!CanJumpTo(dialog, target, Ptr<DlgContext>(this), obey))
                {
                    SetState(eDlgNodeState_Finished);
                    return GetState();
                }
                if (DlgRequestList::Request* request =
                        requests != nullptr ? requests->QueueRequest(eDlgRequest_GoToNode, kDlgJumpRequestPriority)
                                            : nullptr)
                {
                    request->mArguments.SetKeyValue(kDlgJumpToNodeIDArg, target);
                    request->mArguments.SetKeyValue(kDlgJumpToNodeDlgArg, dialog);
                }
            }
        }
        SetState(eDlgNodeState_Running);
        return GetState();
    }
    if (node->mJumpBehavior == DlgNodeJump::eReturn)
        if (DlgRequestList* requests = GetRequestList())
            if (const DlgRequestList::Request* head = requests->GetFront())
                if (head->mKind == eDlgRequest_Return)
                {
                    requests->PopFront();
                    SetState(eDlgNodeState_Finished);
                }
    return GetState();
}
