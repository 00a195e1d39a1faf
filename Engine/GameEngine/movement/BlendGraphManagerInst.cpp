#include "movement/BlendGraphManagerInst.h"

#include <cmath>

#include "core/object/FunctionBase.h"
#include "meta/MetaDescriptionTables.h"
#include "movement/WalkAnimator.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"

namespace
{
constexpr const char* kBlendStateTexts[] = {"Inactive", "Start Scheduled", "Starting", "Loop Scheduled",
                                            "Looping",  "Stop Scheduled",  "Stopping"};
// Set false when a non-looping graph reaches its end.
const Symbol kAnimationDrivenMovementKey("Walk Animator - Animation Driven Movement");

struct BlendGraphSlot
{
    const char* mpKey;
    Handle<BlendGraph> BlendGraphManager::*mpGraph;
    int32_t mKind;
};
const BlendGraphSlot kBlendGraphSlots[] = {
    {BlendGraphKeys::kFreewalkStart, &BlendGraphManager::mhFreewalkStartGraph, BlendGraphInst::eKind_Start},
    {BlendGraphKeys::kFreewalkLoop, &BlendGraphManager::mhFreewalkLoopGraph, BlendGraphInst::eKind_Loop},
    {BlendGraphKeys::kFreewalkStop, &BlendGraphManager::mhFreewalkStopGraph, BlendGraphInst::eKind_Stop},
    {BlendGraphKeys::kChoredMovementStart, &BlendGraphManager::mhChoredMovementStartGraph, BlendGraphInst::eKind_Start},
    {BlendGraphKeys::kChoredMovementLoop, &BlendGraphManager::mhChoredMovementLoopGraph, BlendGraphInst::eKind_Loop},
    {BlendGraphKeys::kChoredMovementStop, &BlendGraphManager::mhChoredMovementStopGraph, BlendGraphInst::eKind_Stop},
};

constexpr int32_t kFadingBits = BlendGraphInst::eGraph_InTransition | BlendGraphInst::eGraph_TransitionHold;

bool IsBlendGraphFading(const BlendGraphManagerInst::PlaybackData* pData)
{
    return pData != nullptr && pData->mpGraphInst != nullptr && (pData->mpGraphInst->mFlags & kFadingBits) != 0;
}

void DescribeBlendGraphManagerInst(MetaClassDescription* d)
{
    BeginDescription<BlendGraphManagerInst>(d, "BlendGraphManagerInst");
}
} // namespace

META_DESCRIPTION_GETTER(BlendGraphManagerInst, &DescribeBlendGraphManagerInst)

BlendGraphManagerInst::PlaybackData BlendGraphManagerInst::kEmptyPlaybackData;

const char* BlendGraphManagerInst::StateText(int32_t state)
{
    return state >= eState_Inactive && state <= eState_Stopping ? kBlendStateTexts[state] : "Invalid";
}

bool BlendGraphManagerInst::IsUsable(const PlaybackData* pData)
{
    return pData != nullptr && pData->mpGraphInst != nullptr && pData->mpController;
}

BlendGraphManagerInst* BlendGraphManagerInst::Create(BlendGraphManager& resource, Ptr<Agent> agent,
                                                     Ptr<PlaybackController> controller)
{
    if (!controller)
        return nullptr;
    auto* instance = new BlendGraphManagerInst(std::move(agent), resource.GetHandle(), controller);
    if (instance == nullptr)
        return nullptr;
    instance->mTransitionTime = resource.mfTransitionTime;
    if (!controller->AddObjData(Symbol(), GetMetaClassDescription<BlendGraphManagerInst>(), instance))
    {
        delete instance;
        return nullptr;
    }
    instance->CreateGraphs();
    auto* delegate =
        NewMethodDelegate<BlendGraphManagerInst, PlaybackController*>(instance, &BlendGraphManagerInst::StopGraphs);
    if (delegate != nullptr && !controller->GetStoppedCallbacks().AddCallback(delegate))
        delete delegate;
    return instance;
}

BlendGraphManagerInst::BlendGraphManagerInst(Ptr<Agent> agent, Handle<BlendGraphManager> manager,
                                             Ptr<PlaybackController> controller)
    : mpController(std::move(controller)), mhManager(std::move(manager)), mpAgent(std::move(agent))
{
}

BlendGraphManagerInst::~BlendGraphManagerInst()
{
    StopGraphs(nullptr);
    mQueue.clear();
}

void BlendGraphManagerInst::CreateGraphs()
{
    BlendGraphManager* resource = mhManager.IsNull() ? nullptr : mhManager.GetObject();
    if (resource == nullptr || !mpController)
        return;
    mpController->SetContribution(1.0f);
    const int32_t priority = WalkAnimator::GetWalkControllerPriority(0);
    for (const BlendGraphSlot& slot : kBlendGraphSlots)
    {
        const Handle<BlendGraph>& handle = resource->*slot.mpGraph;
        BlendGraph* graph = handle.IsNull() ? nullptr : handle.GetObject();
        if (graph == nullptr)
            continue;
        Ptr<PlaybackController> controller(PlaybackController::New());
        if (!controller)
            continue;
        graph->SetHandle(handle.GetHandleObjectInfo());
        BlendGraphInst* instance = CreateGraphInst(handle, controller, slot.mKind);
        if (instance == nullptr)
            continue;
        controller->SetPriority(priority);
        const String name = (mpAgent ? mpAgent->GetName() : String()) + ":" + slot.mpKey;
        controller->SetName(Symbol(name.c_str()));
        mPlaybackData[Symbol(slot.mpKey)] = PlaybackData{controller, instance, slot.mKind};
    }
}

BlendGraphInst* BlendGraphManagerInst::CreateGraphInst(const Handle<BlendGraph>& handle,
                                                       Ptr<PlaybackController> controller, int32_t kind)
{
    BlendGraph* graph = handle.IsNull() ? nullptr : handle.GetObject();
    if (graph == nullptr || !controller)
        return nullptr;
    controller->SetContribution(0.0f);
    if (graph->mBlendGraphType.mVal == BlendGraph::eBlendgraph_Looping)
        controller->mFlags.Set(PlaybackController::eController_Looping);
    else
        controller->mFlags.Clear(PlaybackController::eController_Looping);
    controller->SetLength(1.0f);
    controller->SetParent(mpController);
    controller->mFlags.Set(PlaybackController::eController_ExternallyDriven);
    std::unique_ptr<BlendGraphInst> instance = graph->CreateInstance(mpAgent, controller);
    if (!instance)
        return nullptr;
    instance->mKind = kind;
    mGraphInsts.push_back(std::move(instance));
    return mGraphInsts.back().get();
}

BlendGraphManagerInst::PlaybackData* BlendGraphManagerInst::Find(const Symbol& key)
{
    auto found = mPlaybackData.find(key);
    return found != mPlaybackData.end() ? &found->second : nullptr;
}

// ---- Queueing -----------------------------------------------------------------------------------

bool BlendGraphManagerInst::IsKnown(const PlaybackData* pData) const
{
    const BlendGraphInst* graph = pData->mpGraphInst;
    if ((mpCurrent != nullptr && mpCurrent->mpGraphInst == graph) ||
        (mpIncoming != nullptr && mpIncoming->mpGraphInst == graph))
        return true;
    for (const PlaybackData* queued : mQueue)
        if (queued->mpGraphInst == graph)
            return true;
    return false;
}

void BlendGraphManagerInst::Enqueue(PlaybackData* pData)
{
    if (pData != &kEmptyPlaybackData && IsUsable(pData))
    {
        switch (pData->mKind)
        {
        case BlendGraphInst::eKind_Start:
            if (!IsKnown(pData) || (mpIncoming != nullptr && mpIncoming->mKind == BlendGraphInst::eKind_Stop))
            {
                mQueue.clear();
                mQueue.push_back(pData);
            }
            break;
        case BlendGraphInst::eKind_Loop:
        {
            if (IsKnown(pData))
                break;
            // A loop graph only follows a start graph.
            bool afterStart = (IsUsable(mpCurrent) && mpCurrent->mKind == BlendGraphInst::eKind_Start &&
                               !IsBlendGraphFading(mpCurrent)) ||
                              (IsUsable(mpIncoming) && mpIncoming->mKind == BlendGraphInst::eKind_Start);
            for (const PlaybackData* queued : mQueue)
                afterStart = afterStart || (IsUsable(queued) && queued->mKind == BlendGraphInst::eKind_Start);
            if (afterStart)
                mQueue.push_back(pData);
            break;
        }
        case BlendGraphInst::eKind_Stop:
            if (!IsKnown(pData))
                mQueue.push_back(pData);
            break;
        default: break;
        }
    }
    UpdateState();
}

BlendGraphManagerInst::PlaybackData* BlendGraphManagerInst::PickFamily(const Symbol& preferred, const Symbol& other)
{
    PlaybackData* data = Find(preferred);
    return IsUsable(data) ? data : Find(other);
}

void BlendGraphManagerInst::QueueStart(bool preferFreewalk)
{
    using namespace BlendGraphKeys;
    mbReset = false;
    const Symbol freeStart(kFreewalkStart), choredStart(kChoredMovementStart);
    const Symbol freeLoop(kFreewalkLoop), choredLoop(kChoredMovementLoop);
    PlaybackData* start = preferFreewalk ? PickFamily(freeStart, choredStart) : PickFamily(choredStart, freeStart);
    PlaybackData* loop = preferFreewalk ? PickFamily(freeLoop, choredLoop) : PickFamily(choredLoop, freeLoop);
    Enqueue(start);
    Enqueue(loop);
}

void BlendGraphManagerInst::QueueStop(bool preferFreewalk)
{
    const Symbol freeStop(BlendGraphKeys::kFreewalkStop), choredStop(BlendGraphKeys::kChoredMovementStop);
    PlaybackData* stop = Find(preferFreewalk ? freeStop : choredStop);
    if (stop != &kEmptyPlaybackData && !IsUsable(stop))
    {
        stop = Find(preferFreewalk ? choredStop : freeStop);
        if (stop == nullptr)
            stop = &kEmptyPlaybackData;
    }
    Enqueue(stop);
}

void BlendGraphManagerInst::RemoveQueuedThrough(size_t index)
{
    for (size_t i = index + 1; i-- > 0;)
        mQueue.erase(mQueue.begin() + static_cast<std::ptrdiff_t>(i));
}

void BlendGraphManagerInst::CancelQueuedStops()
{
    for (size_t i = mQueue.size(); i-- > 0;)
        if (mQueue[i]->mKind == BlendGraphInst::eKind_Stop)
            mQueue.erase(mQueue.begin() + static_cast<std::ptrdiff_t>(i));
}

// ---- Frames -------------------------------------------------------------------------------------

void BlendGraphManagerInst::Silence(PlaybackData* pData)
{
    if (IsUsable(pData))
        pData->mpController->SetContribution(0.0f);
}

void BlendGraphManagerInst::MakeCurrent(PlaybackData* pData)
{
    Silence(mpCurrent);
    mpCurrent = pData;
    mpCurrent->mpController->SetContribution(1.0f);
    mpCurrent->mpGraphInst->mFlags &= ~BlendGraphInst::eGraph_InTransition;
}

bool BlendGraphManagerInst::Update(float dt)
{
    bool ended = false;
    if (!IsUsable(mpCurrent))
        AdvanceQueue();
    if (IsUsable(mpCurrent))
    {
        ended = mpCurrent->mpGraphInst->Update(dt);
        PropertySet* props = mpAgent ? mpAgent->GetAgentProps() : nullptr;
        PropertySet* owner = nullptr;
        PropertySet::KeyInfo* key =
            ended && props != nullptr
                ? props->FindKeyInfo(kAnimationDrivenMovementKey, PropertySet::eFind_WithParents, &owner)
                : nullptr;
        const bool animationDriven = false;
        if (key != nullptr)
            key->SetValue(owner, &animationDriven, GetMetaClassDescription<bool>());
    }
    if (mbTransitioning)
        UpdateTransition(dt);
    else if (!mQueue.empty())
        TryBeginTransition();
    UpdateState();
    return ended;
}

void BlendGraphManagerInst::AdvanceQueue()
{
    if (mpIncoming == &kEmptyPlaybackData)
    {
        Silence(mpCurrent);
        mpCurrent = nullptr;
        mpIncoming = nullptr;
    }
    else if (IsUsable(mpIncoming))
    {
        MakeCurrent(mpIncoming);
        mpIncoming = nullptr;
    }
    else if (!mQueue.empty())
    {
        PlaybackData* head = mQueue.front();
        if (head == &kEmptyPlaybackData)
        {
            Silence(mpCurrent);
            mpCurrent = nullptr;
            mQueue.erase(mQueue.begin());
        }
        else if (IsUsable(head))
        {
            MakeCurrent(head);
            mQueue.erase(mQueue.begin());
        }
    }
    UpdateState();
}

void BlendGraphManagerInst::TryBeginTransition()
{
    if (!IsUsable(mpCurrent) || IsBlendGraphFading(mpCurrent) || mQueue.empty())
        return;
    const int32_t letter = mpCurrent->mpGraphInst->mEaseLetter;
    if (letter == 0)
        return;
    for (size_t i = 0; i < mQueue.size(); ++i)
        if (IsUsable(mQueue[i]) && mQueue[i]->mpGraphInst->HasEaseIn(letter))
        {
            BeginTransition(mQueue[i], letter);
            RemoveQueuedThrough(i);
            return;
        }
}

void BlendGraphManagerInst::BeginTransition(PlaybackData* pData, int32_t letter)
{
    const float fraction = mpCurrent->mpGraphInst->mEaseFraction;
    pData->mpController->SetPriority(mpCurrent->mpController->mPriority + 1);
    mpIncoming = pData;
    mpCurrent->mpGraphInst->mFlags |= BlendGraphInst::eGraph_InTransition;
    mpIncoming->mpGraphInst->mFlags |= BlendGraphInst::eGraph_InTransition;
    mTransitionRemaining = mTransitionTime;
    mbTransitioning = true;
    mpIncoming->mpGraphInst->SyncToEaseIn(letter, fraction);
    mpIncoming->mpGraphInst->ApplyEntryTimes();
}

bool BlendGraphManagerInst::UpdateTransitionWeight(float dt)
{
    bool ended = false;
    float weight = 1.0f;
    if (mTransitionTime == 0.0f || std::isnan(mTransitionTime))
    {
        ended = true;
    }
    else
    {
        mTransitionRemaining -= dt;
        if (!(mTransitionRemaining > 0.0f))
        {
            mTransitionRemaining = 0.0f;
            ended = true;
        }
        weight = 1.0f - mTransitionRemaining / mTransitionTime;
    }
    if (IsUsable(mpIncoming))
        mpIncoming->mpController->SetContribution(weight);
    return ended;
}

void BlendGraphManagerInst::UpdateTransition(float dt)
{
    if (!mbTransitioning)
        return;
    const bool ended = UpdateTransitionWeight(dt);
    if (!ended && IsUsable(mpIncoming) && IsUsable(mpCurrent))
    {
        // The incoming graph follows the outgoing graph's window.
        mpIncoming->mpGraphInst->SyncToEaseIn(mpCurrent->mpGraphInst->mEaseLetter,
                                              mpCurrent->mpGraphInst->mEaseFraction);
        mpIncoming->mpGraphInst->ApplyEntryTimes();
    }
    if (ended)
    {
        mbTransitioning = false;
        if (IsUsable(mpCurrent))
        {
            mpCurrent->mpGraphInst->mFlags &= ~BlendGraphInst::eGraph_InTransition;
            mpCurrent->mpController->SetContribution(0.0f);
            mpCurrent->mpGraphInst->Reset();
        }
        if (IsUsable(mpIncoming))
        {
            mpIncoming->mpGraphInst->mFlags &= ~BlendGraphInst::eGraph_InTransition;
            mpIncoming->mpController->SetContribution(1.0f);
            mpCurrent = mpIncoming;
            mpCurrent->mpController->SetPriority(WalkAnimator::GetWalkControllerPriority(0));
            mpIncoming = nullptr;
        }
        if (mpCurrent == nullptr || mpCurrent->mKind == BlendGraphInst::eKind_Stop)
            RequestMoverReanchor(mpAgent.Get());
    }
    UpdateState();
}

void BlendGraphManagerInst::UpdateState()
{
    if (mpCurrent != nullptr && IsBlendGraphFading(mpCurrent) && mpIncoming != nullptr)
    {
        switch (mpIncoming->mKind)
        {
        case BlendGraphInst::eKind_Start: mState = eState_StartScheduled; break;
        case BlendGraphInst::eKind_Loop: mState = eState_LoopScheduled; break;
        case BlendGraphInst::eKind_Stop: mState = eState_StopScheduled; break;
        default: mState = eState_Inactive; break;
        }
        return;
    }
    if (mpCurrent == &kEmptyPlaybackData || IsUsable(mpCurrent))
    {
        if (mpCurrent->mKind == BlendGraphInst::eKind_Start)
            mState = eState_Starting;
        else if (mpCurrent->mKind == BlendGraphInst::eKind_Loop)
            mState = eState_Looping;
        // A stop graph that becomes current while nothing walks leaves the manager inactive.
        else if (mpCurrent->mKind == BlendGraphInst::eKind_Stop && mState != eState_Inactive)
            mState = eState_Stopping;
        return;
    }
    mState = eState_Inactive;
}

// ---- Queries ------------------------------------------------------------------------------------

int32_t BlendGraphManagerInst::GetState() const
{
    if (!IsUsable(mpCurrent) || !IsBlendGraphFading(mpCurrent))
        return mState;
    if (IsUsable(mpIncoming))
    {
        static constexpr int32_t kHeadingFor[] = {eState_Inactive, eState_Starting, eState_Looping, eState_Stopping};
        return mpIncoming->mKind >= 1 && mpIncoming->mKind <= 3 ? kHeadingFor[mpIncoming->mKind] : mState;
    }
    if (!mQueue.empty() && IsUsable(mQueue.front()))
        return mQueue.front()->mKind == BlendGraphInst::eKind_Start ? eState_Starting : eState_Looping;
    return mState;
}

bool BlendGraphManagerInst::IsStopDone() const
{
    if (mpCurrent == nullptr)
        return true;
    return mpCurrent->mKind == BlendGraphInst::eKind_Stop && mState == eState_Stopping &&
           mpCurrent->mpGraphInst != nullptr && mpCurrent->mpGraphInst->mEaseLetter != kStopNotDoneLetter;
}

bool BlendGraphManagerInst::IsManualSteering() const
{
    if (mState == eState_Looping)
        return true;
    return IsUsable(mpCurrent) && mpCurrent->mpGraphInst->IsManualSteering();
}

void BlendGraphManagerInst::SetTransitionHold(bool on)
{
    if (!IsUsable(mpCurrent))
        return;
    if (on)
        mpCurrent->mpGraphInst->mFlags |= BlendGraphInst::eGraph_TransitionHold;
    else
        mpCurrent->mpGraphInst->mFlags &= ~BlendGraphInst::eGraph_TransitionHold;
}

void BlendGraphManagerInst::StopCurrent()
{
    Silence(mpCurrent);
    mpCurrent = nullptr;
    UpdateState();
}

// ---- Reset and stop -----------------------------------------------------------------------------

void BlendGraphManagerInst::Reset()
{
    if (mbReset)
        return;
    mbTransitioning = false;
    mTransitionRemaining = 0.0f;
    mQueue.clear();
    Silence(mpCurrent);
    Silence(mpIncoming);
    mpCurrent = nullptr;
    mpIncoming = nullptr;
    mState = eState_Inactive;
    for (auto& [key, data] : mPlaybackData)
        if (data.mpGraphInst != nullptr)
            data.mpGraphInst->Reset();
    mbReset = true;
}

void BlendGraphManagerInst::StopGraphs(PlaybackController*)
{
    Silence(mpCurrent);
    Silence(mpIncoming);
    mpCurrent = nullptr;
    mpIncoming = nullptr;
    mQueue.clear();
    for (auto& [key, data] : mPlaybackData)
    {
        if (data.mpGraphInst != nullptr && data.mpGraphInst->mpController)
            data.mpGraphInst->mpController->Kill();
        if (data.mpController)
            data.mpController->Kill();
        data.mpController = nullptr;
        data.mpGraphInst = nullptr;
    }
    mPlaybackData.clear();
    // Nobody refers to the graph instances any more.
    mGraphInsts.clear();
    if (mpController)
    {
        MethodOptimizedImpl<BlendGraphManagerInst, PlaybackController*> pattern(this,
                                                                                &BlendGraphManagerInst::StopGraphs);
        mpController->GetStoppedCallbacks().RemoveCallback(&pattern);
    }
    mpAgent = nullptr;
    mpController = nullptr;
    mhManager.Clear();
}
