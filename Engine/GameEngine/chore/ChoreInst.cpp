// The life of a chore instance: the global list and its walk, the chore lock, the controller hook,
// the agent-name remaps and the per-frame update.

#include "chore/ChoreInst.h"

#include "chore/ChoreAgent.h"
#include "chore/ChoreInstHooks.h"
#include "core/object/FunctionBase.h"
#include "scene/agent/Agent.h"
#include "scene/camera/CameraLayer.h"

namespace
{
LinkedList<ChoreInst>& ChoreInstances()
{
    static LinkedList<ChoreInst> sInstances;
    return sInstances;
}

LinkedList<ChoreInst, 1>& LiveChoreInstances()
{
    static LinkedList<ChoreInst, 1> sInstances;
    return sInstances;
}

// The instance the running walk visits next: unlisting it moves the walk on, so an update may stop
// (unlist) any instance, itself included.
ChoreInst* gChoreInstWalkNext = nullptr;

Map<String, String>& GlobalChoreAgentRemap()
{
    static Map<String, String> sRemap;
    return sRemap;
}

MethodImplBase<PlaybackController*>* NewStoppedDelegate(ChoreInst* inst)
{
    return NewMethodDelegate<ChoreInst, PlaybackController*>(inst, &ChoreInst::OnControllerStopped);
}
} // namespace

ChoreInstHooks& GetChoreInstHooks()
{
    static ChoreInstHooks sHooks;
    return sHooks;
}

ChoreInst::ChoreInst()
{
    ChoreInstances().AddTail(this);
    LiveChoreInstances().AddTail(this);
}

ChoreInst::ChoreInst(const ChoreInst& other)
    : ListNode<ChoreInst, 0>(other), ListNode<ChoreInst, 1>(other), mhChore(other.mhChore),
      mpController(other.mpController), mAgentNameRemap(other.mAgentNameRemap), mpClipFilter(other.mpClipFilter),
      mpParentInst(other.mpParentInst)
{
    ChoreInstances().AddTail(this);
    LiveChoreInstances().AddTail(this);
}

ChoreInst::~ChoreInst()
{
    if (Ptr<PlaybackController> controller = mpController)
    {
        // Unhooked first: the kill fires the stopped callbacks, which must not reach this instance.
        UnhookController();
        mpController = nullptr;
        controller->Kill();
        controller = nullptr;
        PlaybackController::FlushDeleted();
    }
    while (ChoreAgentInst* agentInst = mAgentInsts.GetHead())
    {
        mAgentInsts.Remove(agentInst);
        delete agentInst;
    }
    mAgentNameRemap.clear();
    mhChore.Clear();
    Unlist();
    LiveChoreInstances().Remove(this);
}

void ChoreInst::Unlist()
{
    if (!IsListed())
        return;
    if (gChoreInstWalkNext == this)
        gChoreInstWalkNext = LinkedList<ChoreInst>::Next(this);
    ChoreInstances().Remove(this);
}

bool ChoreInst::IsListed() const
{
    const ListNode<ChoreInst, 0>& links = *this;
    return links.mpPrev != nullptr || links.mpNext != nullptr || ChoreInstances().GetHead() == this;
}

int32_t ChoreInst::CountLiveInstancesOf(const Chore& chore)
{
    const HandleObjectInfo* record = chore.GetHandleObjectInfo();
    if (record == nullptr)
        return 0;
    int32_t count = 0;
    for (ChoreInst* inst = LiveChoreInstances().GetHead(); inst != nullptr; inst = LinkedList<ChoreInst, 1>::Next(inst))
        count += inst->mhChore.GetHandleObjectInfo() == record ? 1 : 0;
    return count;
}

int32_t ChoreInst::CountInstances()
{
    return ChoreInstances().GetCount();
}

void ChoreInst::SetChore(const Handle<Chore>& chore)
{
    mhChore = chore;
}

Chore* ChoreInst::GetChore() const
{
    return mhChore.GetObject();
}

void ChoreInst::UnhookController()
{
    PlaybackController* controller = mpController.Get();
    auto* pattern = controller != nullptr ? NewStoppedDelegate(this) : nullptr;
    if (pattern == nullptr)
        return;
    controller->GetStoppedCallbacks().RemoveCallback(pattern);
    delete pattern;
}

void ChoreInst::SetController(const Ptr<PlaybackController>& controller)
{
    mpController = controller;
    if (!mpController)
        return;
    auto* delegate = NewStoppedDelegate(this);
    if (delegate != nullptr && !mpController->GetStoppedCallbacks().AddCallback(delegate))
        delete delegate;
}

String ChoreInst::RemapAgentName(const String& name, bool followParents) const
{
    String result = name;
    for (const ChoreInst* inst = this; inst != nullptr; inst = followParents ? inst->mpParentInst : nullptr)
    {
        const auto found = inst->mAgentNameRemap.find(result);
        if (found != inst->mAgentNameRemap.end())
            result = found->second;
    }
    return result;
}

ChoreAgentInst* ChoreInst::FindAgentInst(const Agent* agent) const
{
    for (ChoreAgentInst* inst = mAgentInsts.GetHead(); inst != nullptr; inst = LinkedList<ChoreAgentInst>::Next(inst))
        if (inst->GetAgent() == agent)
            return inst;
    return nullptr;
}

ChoreAgentInst* ChoreInst::FindAgentInstByName(const Symbol& name) const
{
    for (ChoreAgentInst* inst = mAgentInsts.GetHead(); inst != nullptr; inst = LinkedList<ChoreAgentInst>::Next(inst))
        if (const ChoreAgent* choreAgent = inst->GetChoreAgent();
            choreAgent != nullptr && Symbol(choreAgent->mAgentName.c_str()) == name)
            return inst;
    return nullptr;
}

ChoreAgentInst* ChoreInst::LastAgentInstOf(const ChoreAgent* choreAgent) const
{
    for (ChoreAgentInst* inst = mAgentInsts.GetTail(); inst != nullptr; inst = LinkedList<ChoreAgentInst>::Prev(inst))
        if (inst->GetChoreAgent() == choreAgent)
            return inst;
    return nullptr;
}

void ChoreInst::UpdateTimeSync(bool unused)
{
    for (ChoreAgentInst* inst = mAgentInsts.GetHead(); inst != nullptr; inst = LinkedList<ChoreAgentInst>::Next(inst))
        inst->UpdateTimeSyncFromController(unused);
}

void ChoreInst::UpdateAll()
{
    // A nested walk (an update called back from inside one) takes over the cursor; the outer walk
    // then ends where the inner one did, which visits nothing twice.
    ChoreInst* inst = ChoreInstances().GetHead();
    while (inst != nullptr)
    {
        gChoreInstWalkNext = LinkedList<ChoreInst>::Next(inst);
        if (inst->mpController && inst->mpController->IsPlaying())
            inst->UpdateTimeSync();
        inst = gChoreInstWalkNext;
    }
    gChoreInstWalkNext = nullptr;
}

void ChoreInst::OnControllerStopped(PlaybackController*)
{
    UnhookController();
    mpController = nullptr;
    if (const Chore* chore = GetChore())
    {
        RaiseRenderDelayFrames(chore->mRenderDelay);
        if (chore->mFlags.Test(Chore::eFlag_ResetNavCamsOnExit))
        {
            if (const auto reset = GetChoreInstHooks().resetNavCams)
                reset();
            else
                RaiseRenderDelayFrames(1);
        }
    }
    Unlist();
}

bool HasChoreInst(const PlaybackController& controller)
{
    return GetChoreInst(controller) != nullptr;
}

ChoreInst* GetChoreInst(const PlaybackController& controller)
{
    return controller.GetObjData<ChoreInst>(Symbol());
}

bool RemoveChoreInst(PlaybackController& controller)
{
    return controller.RemoveObjData<ChoreInst>(Symbol());
}

bool IsChorePlaying(const Symbol& choreName)
{
    constexpr uint32_t kStartingOrPlaying =
        PlaybackController::eController_PlayPending | PlaybackController::eController_Playing;
    for (ChoreInst* inst = ChoreInstances().GetHead(); inst != nullptr; inst = LinkedList<ChoreInst>::Next(inst))
    {
        if (!inst->mpController || !inst->mpController->mFlags.Test(kStartingOrPlaying))
            continue;
        const Chore* chore = inst->GetChore();
        if (chore != nullptr && Symbol(chore->mName.c_str()) == choreName)
            return true;
    }
    return false;
}

void SetChoreAgentRemap(const Map<String, String>& remap)
{
    GlobalChoreAgentRemap() = remap;
}

const Map<String, String>& GetChoreAgentRemap()
{
    return GlobalChoreAgentRemap();
}

void ClearChoreAgentRemap()
{
    GlobalChoreAgentRemap().clear();
}
