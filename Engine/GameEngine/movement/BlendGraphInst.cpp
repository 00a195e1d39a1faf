#include "movement/BlendGraphInst.h"

#include <map>

#include "animation/AnimationManager.h"
#include "animation/MixerRouting.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreInst.h"
#include "chore/IdleAgentRemap.h"
#include "containers/Map.h"
#include "core/diag/Diagnostics.h"
#include "core/object/FunctionBase.h"
#include "movement/Mover.h"
#include "scene/agent/Agent.h"

namespace
{
// Bits a pose compound of an entry carries besides its kind.
constexpr uint32_t kBlendPoseCompoundFlags = 0x84000;
// Added to every mixer of the composite animation.
constexpr uint32_t kBlendMixerFlag = 0x800000;

bool EntryPlaysNothing(const BlendEntry& entry)
{
    return entry.mAnimOrChore.mhAnim.GetObject() == nullptr && entry.mAnimOrChore.mhChore.IsNull();
}

template <class Owner>
void AddBlendStoppedDelegate(PlaybackController& controller, Owner* owner, void (Owner::*method)(PlaybackController*))
{
    auto* delegate = NewMethodDelegate<Owner, PlaybackController*>(owner, method);
    if (delegate != nullptr && !controller.GetStoppedCallbacks().AddCallback(delegate))
        delete delegate;
}

template <class Owner>
void RemoveBlendStoppedDelegate(PlaybackController& controller, Owner* owner,
                                void (Owner::*method)(PlaybackController*))
{
    MethodOptimizedImpl<Owner, PlaybackController*> pattern(owner, method);
    controller.GetStoppedCallbacks().RemoveCallback(&pattern);
}
} // namespace

void BlendEntry::GetSortedCorrespondencePoints(DCArray<const CorrespondencePoint*>& out) const
{
    std::map<float, int32_t> byTime;
    for (int32_t i = 0; i < mCorrespondencePoints.GetSize(); ++i)
        byTime[mCorrespondencePoints[i].mfTime] = i;
    for (const auto& [time, index] : byTime)
        out.Push(&mCorrespondencePoints[index]);
}

void RequestMoverReanchor(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    if (Mover* mover = node != nullptr ? node->GetObjData<Mover>(Symbol()) : nullptr)
        mover->mFlags.Set(Mover::eMover_Reanchor);
}

// ---- Entry instances ----------------------------------------------------------------------------

BlendEntryInst::BlendEntryInst(const BlendEntry* pEntry, Ptr<PlaybackController> controller,
                               Ptr<ChoreAgentInst> choreAgentInst)
    : mpEntry(pEntry), mpController(std::move(controller)), mpChoreAgentInst(std::move(choreAgentInst))
{
    if (mpEntry != nullptr)
        mpEntry->GetSortedCorrespondencePoints(mSortedPoints);
}

BlendEntryInst::~BlendEntryInst()
{
    if (mpController)
        RemoveBlendStoppedDelegate(*mpController, this, &BlendEntryInst::OnControllerStopped);
}

void BlendEntryInst::OnControllerStopped(PlaybackController* pController)
{
    if (pController != nullptr)
    {
        pController->ReleaseResourceLocks();
        RemoveBlendStoppedDelegate(*pController, this, &BlendEntryInst::OnControllerStopped);
    }
    mpEntry = nullptr;
    mpController = nullptr;
    mpChoreAgentInst = nullptr;
    mSortedPoints.ClearElements();
}

// ---- Graph instances ----------------------------------------------------------------------------

std::unique_ptr<BlendGraphInst> BlendGraph::CreateInstance(Ptr<Agent> agent, Ptr<PlaybackController> controller)
{
    auto instance = std::make_unique<BlendGraphInst>(std::move(agent), GetHandle(), std::move(controller));
    instance->CreateEntries();
    return instance;
}

BlendGraphInst::BlendGraphInst(Ptr<Agent> agent, Handle<BlendGraph> graph, Ptr<PlaybackController> controller)
    : mpController(std::move(controller)), mhGraph(std::move(graph)), mpAgent(std::move(agent))
{
}

BlendGraphInst::~BlendGraphInst()
{
    if (mpController)
    {
        RemoveBlendStoppedDelegate(*mpController, this, &BlendGraphInst::OnControllerStopped);
        mpController->Kill();
    }
    // The entry controllers go with their entries (each entry first leaves its controller's ring).
    for (std::unique_ptr<BlendEntryInst>& entry : mEntryInsts)
    {
        Ptr<PlaybackController> controller = entry->mpController;
        entry.reset();
        if (controller)
            controller->Kill();
    }
    mEntryInsts.clear();
    mAnimation.ReleaseValues();
}

bool BlendGraphInst::IsLooping() const
{
    const BlendGraph* graph = GetGraph();
    return graph == nullptr || graph->mBlendGraphType.mVal == BlendGraph::eBlendgraph_Looping;
}

void BlendGraphInst::CreateEntries()
{
    BlendGraph* graph = GetGraph();
    if (graph == nullptr || !mpController)
        return;
    // An entry that plays nothing would leave the graph half built: such a graph creates nothing.
    for (int32_t i = 0; i < graph->mEntries.GetSize(); ++i)
        if (EntryPlaysNothing(graph->mEntries[i]))
        {
            EngineLog(LogLevel::Ordinary, "BlendGraph", "blend graph %s: entry %d plays no animation or chore\n",
                      mhGraph.GetObjectName().AsString(), i);
            return;
        }
    mpController->SetContribution(0.0f);
    mAnimation.ReleaseValues();
    const bool looping = IsLooping();
    int32_t priority = kFirstEntryPriority;
    for (int32_t i = 0; i < graph->mEntries.GetSize(); ++i, --priority)
        if (!CreateEntry(graph->mEntries[i], priority, looping))
            return;

    AnimationManager* manager = AnimationManager::GetOrCreate(mpAgent.Get());
    AddBlendStoppedDelegate(*mpController, this, &BlendGraphInst::OnControllerStopped);
    if (manager == nullptr)
        return;
    manager->SetAgent(mpAgent.Get());
    manager->ApplyAnimation(mpController, &mAnimation, AnimationManager::eApply_All, Handle<TransitionMap>());
}

bool BlendGraphInst::CreateEntry(const BlendEntry& entry, int32_t priority, bool looping)
{
    Ptr<PlaybackController> controller(PlaybackController::New());
    if (!controller)
        return false;
    controller->SetPriority(priority);
    if (looping)
        controller->mFlags.Set(PlaybackController::eController_Looping);
    else
        controller->mFlags.Clear(PlaybackController::eController_Looping);
    controller->SetLength(entry.mfAnimOrChoreLength);
    controller->SetParent(mpController);
    controller->mFlags.Set(PlaybackController::eController_ExternallyDriven);
    controller->SetName(entry.mAnimOrChore.GetName());
    controller->mFlags.Set(PlaybackController::eController_RelativeMover);

    Ptr<ChoreAgentInst> choreAgentInst;
    if (Animation* animation = entry.mAnimOrChore.mhAnim.GetObject())
        RouteAnimationValues(*animation, controller.Get());
    else
        choreAgentInst = CreateChoreEntry(entry, controller);

    auto instance = std::make_unique<BlendEntryInst>(&entry, controller, choreAgentInst);
    if (mEntryInsts.empty())
        for (int32_t j = 0; j < instance->mSortedPoints.GetSize(); ++j)
            mGraphPoints.Push(*instance->mSortedPoints[j]);
    controller->SetContribution(0.0f);
    AddBlendStoppedDelegate(*controller, instance.get(), &BlendEntryInst::OnControllerStopped);
    instance->mfTime = 0.0f;
    mEntryInsts.push_back(std::move(instance));
    return true;
}

void BlendGraphInst::RouteAnimationValues(Animation& animation, PlaybackController* entryController)
{
    RouteValuesIntoMixers(mAnimation, animation, entryController,
                          MixerRoutingFlags{kBlendMixerFlag, kBlendPoseCompoundFlags});
}

Ptr<ChoreAgentInst> BlendGraphInst::CreateChoreEntry(const BlendEntry& entry,
                                                     const Ptr<PlaybackController>& entryController)
{
    auto* choreInst = new ChoreInst();
    if (choreInst == nullptr)
        return Ptr<ChoreAgentInst>();
    if (!entryController->AddObjData(Symbol(), choreInst))
    {
        delete choreInst;
        return Ptr<ChoreAgentInst>();
    }
    choreInst->SetChore(entry.mAnimOrChore.mhChore);
    choreInst->SetController(entryController);
    Chore* chore = choreInst->GetChore();
    Agent* agent = mpAgent.Get();
    if (chore == nullptr || agent == nullptr)
        return Ptr<ChoreAgentInst>();
    // The chore's agent of this name plays here; a chore made for any agent names it "default".
    const Map<String, String> remap = DefaultIdleAgentRemap(agent);
    int32_t index = chore->FindAgentIndex(agent->GetNameSymbol());
    if (index < 0 && agent->GetName() != String("default"))
        index = chore->FindAgentIndex(Symbol("default"));
    ChoreAgent* choreAgent = chore->GetAgent(index);
    if (choreAgent == nullptr)
        return Ptr<ChoreAgentInst>();
    Ptr<ChoreAgentInst> agentInst;
    choreInst->CreateAgentInst(agentInst, Ptr<ChoreAgent>(choreAgent), mpAgent, &remap);
    if (!agentInst)
        return agentInst;
    if (HandleObjectInfo* record = agentInst->mAnimation.GetHandleObjectInfo())
        entryController->AddResourceLock(record);
    RouteAnimationValues(agentInst->mAnimation, entryController.Get());
    return agentInst;
}

void BlendGraphInst::OnControllerStopped(PlaybackController* pController)
{
    if (pController == nullptr)
        return;
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    if (AnimationManager* manager = node != nullptr ? node->GetObjData<AnimationManager>(Symbol()) : nullptr)
        manager->RemoveController(pController);
    pController->ReleaseResourceLocks();
    for (std::unique_ptr<BlendEntryInst>& entry : mEntryInsts)
        if (entry->mpController)
            entry->mpController->Kill();
    RemoveBlendStoppedDelegate(*pController, this, &BlendGraphInst::OnControllerStopped);
    if (mpController.Get() == pController)
        mpController = nullptr;
}
