// The per-frame trigger tests and the script callbacks they raise.

#include <vector>

#include "core/geometry/VolumeIntersection.h"
#include "core/text/Symbol.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/logic/Trigger.h"
#include "scene/select/Selectable.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptObject.h"

#include "lua.hpp"

namespace
{
// What a trigger's turn works with; re-read after every callback, since a callback may destroy
// any of it.
struct TriggerTurn
{
    WeakPtr<Trigger> mTrigger;
    WeakPtr<Scene> mScene;
    Trigger* mpTrigger = nullptr;
    Agent* mpOwner = nullptr;
    Selectable* mpOwn = nullptr;
    Scene* mpScene = nullptr;
    bool mbTargetMode = false;

    // False when the trigger, its agent, its box or its scene is gone (the agent moving to another
    // scene ends the turn as well).
    bool Refresh()
    {
        mpTrigger = mTrigger.Get();
        mpOwner = mpTrigger ? mpTrigger->GetAgent() : nullptr;
        Node* node = mpOwner ? mpOwner->GetNode() : nullptr;
        mpOwn = node ? node->GetObjData<Selectable>(Symbol()) : nullptr;
        mpScene = mScene.Get();
        return mpOwn && mpScene && mpOwner->GetScene() == mpScene;
    }
};

void PushTriggerAgent(lua_State* L, Agent* pAgent)
{
    Ptr<ScriptObject> object = pAgent->GetScriptObject();
    if (object)
        object->PushToLua(L);
    else
        lua_pushnil(L);
}

// Calls the entry or exit function; everything it needs is copied first, because the call may
// destroy the trigger and both agents.
void RaiseTriggerCallback(const TriggerTurn& turn, Agent* pTested, bool bEntered)
{
    lua_State* L = GetLuaState();
    if (!L)
        return;
    const String name = bEntered ? turn.mpTrigger->mEnteredCallback : turn.mpTrigger->mExitedCallback;
    if (name.empty())
    {
        String defaultName = pTested->GetName();
        defaultName += bEntered ? "Entered" : "Exited";
        defaultName += turn.mpOwner->GetName();
        ScriptManager::CallGlobalFunction(defaultName.c_str());
        return;
    }
    const int top = lua_gettop(L);
    int index = 0;
    if (!ScriptManager::PushGlobalFunction(name.c_str(), index) || !lua_checkstack(L, 2))
    {
        lua_settop(L, top);
        return;
    }
    if (!turn.mpTrigger->mTargetName.empty())
        PushTriggerAgent(L, turn.mpOwner);
    else
    {
        PushTriggerAgent(L, pTested);
        PushTriggerAgent(L, turn.mpOwner);
    }
    ScriptManager::CallFunction(L, index);
    lua_settop(L, top);
}

// One pair: records an entry or exit and raises its callback. True when a callback was raised
// (the turn must then be refreshed).
bool TestTriggerSelectable(const TriggerTurn& turn, Selectable* pSelectable)
{
    Agent* tested = pSelectable->GetAgent();
    if (!tested)
        return false;
    Trigger* trigger = turn.mpTrigger;
    const bool inside = trigger->IsInside(pSelectable);
    bool overlapping = false;
    if (!tested->IsHidden())
    {
        Node* ownNode = turn.mpOwner->GetNode();
        Node* testedNode = tested->GetNode();
        overlapping = testedNode && OrientedBoxesIntersect(turn.mpOwn->mBoundingBox, ownNode->GetGlobalTransform(),
                                                           pSelectable->mBoundingBox, testedNode->GetGlobalTransform());
    }
    if (overlapping == inside)
        return false;
    if (overlapping)
        trigger->mInside.emplace_back(pSelectable);
    else
        trigger->RemoveSelectable(pSelectable);
    RaiseTriggerCallback(turn, tested, overlapping);
    return true;
}

// The trigger's turn against a snapshot of the selectable list.
void UpdateTrigger(const WeakPtr<Trigger>& weakTrigger, const std::vector<WeakPtr<Selectable>>& selectables)
{
    Trigger* trigger = weakTrigger.Get();
    Agent* owner = trigger ? trigger->GetAgent() : nullptr;
    Scene* scene = owner ? owner->GetScene() : nullptr;
    if (!trigger || !trigger->mbEnabled || !scene || !scene->IsActive())
        return;
    TriggerTurn turn;
    turn.mTrigger = weakTrigger;
    turn.mScene = scene;
    turn.mbTargetMode = !trigger->mTargetName.empty();
    if (!turn.Refresh())
        return;

    if (turn.mbTargetMode)
    {
        Scene::AgentInfo* info = scene->FindAgentInfo(Symbol(trigger->mTargetName));
        Agent* target = info ? info->mpAgent.Get() : nullptr;
        Node* node = target ? target->GetNode() : nullptr;
        if (Selectable* selectable = node ? node->GetObjData<Selectable>(Symbol()) : nullptr)
            TestTriggerSelectable(turn, selectable);
        return;
    }
    for (const WeakPtr<Selectable>& entry : selectables)
    {
        Selectable* selectable = entry.Get();
        if (!selectable || selectable == turn.mpOwn)
            continue;
        const Agent* agent = selectable->GetAgent();
        if (!agent || agent->GetScene() != turn.mpScene)
            continue;
        if (TestTriggerSelectable(turn, selectable) && !turn.Refresh())
            return;
    }
}

// The walk's snapshots; a callback that runs the update again finds it busy and returns.
struct TriggerWalk
{
    std::vector<WeakPtr<Trigger>> mTriggers;
    std::vector<WeakPtr<Selectable>> mSelectables;
    bool mbRunning = false;
};
} // namespace

void Trigger::Update()
{
    std::vector<WeakPtr<Selectable>> selectables;
    if (mTargetName.empty())
    {
        selectables.reserve(static_cast<size_t>(Selectable::List().GetCount()));
        for (Selectable* s = Selectable::List().GetHead(); s; s = LinkedList<Selectable, 0>::Next(s))
            selectables.emplace_back(s);
    }
    UpdateTrigger(WeakPtr<Trigger>(this), selectables);
}

void Trigger::UpdateAll()
{
    static TriggerWalk sWalk;
    if (sWalk.mbRunning || List().IsEmpty())
        return;
    sWalk.mbRunning = true;
    for (Trigger* t = List().GetHead(); t; t = LinkedList<Trigger, 0>::Next(t))
        sWalk.mTriggers.emplace_back(t);
    for (Selectable* s = Selectable::List().GetHead(); s; s = LinkedList<Selectable, 0>::Next(s))
        sWalk.mSelectables.emplace_back(s);
    for (const WeakPtr<Trigger>& trigger : sWalk.mTriggers)
        UpdateTrigger(trigger, sWalk.mSelectables);
    // Dropping the handles may free the slots of what died during the walk.
    sWalk.mTriggers.clear();
    sWalk.mSelectables.clear();
    sWalk.mbRunning = false;
}
