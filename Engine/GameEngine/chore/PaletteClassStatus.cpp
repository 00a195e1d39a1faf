#include "chore/PaletteClassStatus.h"

#include <cmath>

#include "animation/AnimationManager.h"
#include "chore/ChoreInst.h"
#include "chore/IdleAgentRemap.h"
#include "chore/StyleGuide.h"
#include "chore/StyleIdlePrefs.h"
#include "core/object/FunctionBase.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"

using PaletteClassStatus = ActingPaletteClass::PaletteClassStatus;

namespace
{
constexpr float kSpecialTransitionTime = 0.05f;
constexpr int32_t kStatusLinearFade = 0;
constexpr int32_t kStatusEasedFade = 1;
constexpr int32_t kStatusEaseInOutKind = 2;

bool ContributionNearOne(float contribution)
{
    return contribution >= 0.999999f && contribution <= 1.000001f;
}

bool ContributionNearZero(float contribution)
{
    return contribution >= -0.000001f && contribution <= 0.000001f;
}

void AddStatusStoppedDelegate(PlaybackController& controller, PaletteClassStatus* status)
{
    FunctionBase* delegate =
        NewMethodDelegate<PaletteClassStatus, PlaybackController*>(status, &PaletteClassStatus::OnControllerStopped);
    if (delegate != nullptr && !controller.GetStoppedCallbacks().AddCallback(delegate))
        delete delegate;
}

void RemoveStatusStoppedDelegate(PlaybackController& controller, PaletteClassStatus* status)
{
    const MethodOptimizedImpl<PaletteClassStatus, PlaybackController*> pattern(
        status, &PaletteClassStatus::OnControllerStopped);
    controller.GetStoppedCallbacks().RemoveCallback(&pattern);
}

void RemovePreviousDoneDelegate(PaletteClassStatus& previous, PaletteClassStatus* status)
{
    const MethodOptimizedImpl<PaletteClassStatus, Ptr<PaletteClassStatus>> pattern(
        status, &PaletteClassStatus::OnPreviousStatusDone);
    previous.mDoneCallbacks.RemoveCallback(&pattern);
}

} // namespace

namespace
{
Map<const PaletteClassStatus*, uint64_t>& LiveStatuses()
{
    static Map<const PaletteClassStatus*, uint64_t> sLive;
    return sLive;
}
uint64_t gNextStatusSerial = 0;
} // namespace

PaletteClassStatus::PaletteClassStatus() : mSerial(++gNextStatusSerial)
{
    LiveStatuses()[this] = mSerial;
}

bool PaletteClassStatus::IsLive(const PaletteClassStatus* pStatus, uint64_t serial)
{
    const auto& live = LiveStatuses();
    const auto found = live.find(pStatus);
    return found != live.end() && found->second == serial;
}

PaletteSpecialTransition& GetPaletteSpecialTransition()
{
    static PaletteSpecialTransition sRule;
    return sRule;
}

PaletteClassStatus::~PaletteClassStatus()
{
    CallDoneCallbacks();
    Detach();
    LiveStatuses().erase(this);
}

void PaletteClassStatus::Update()
{
    if (mState == eState_Pending)
        ApplyGroupChange();
    if (mState == eState_FadingIn && mpController && ContributionNearOne(mpController->mEffectiveContribution))
        MarkPlaying();
    if (mState == eState_FadingOut && mpController && ContributionNearZero(mpController->mEffectiveContribution))
        Finish();
}

ActingPaletteGroup* PaletteClassStatus::GetGroup() const
{
    return mpPaletteClass != nullptr ? mpPaletteClass->FindGroupByID(mPaletteGroupID) : nullptr;
}

bool PaletteClassStatus::GetSpecialTransitionTime(float& time) const
{
    time = 0.0f;
    const PaletteSpecialTransition& rule = GetPaletteSpecialTransition();
    if (rule.mGamePrefix.empty() || rule.mAgentName.empty() || rule.mpGetGameName == nullptr)
        return false;
    const char* game = rule.mpGetGameName();
    if (game == nullptr || !String(game).StartsWith(rule.mGamePrefix))
        return false;
    const Agent* agent = mpAgent.Get();
    if (agent == nullptr || !agent->mName.EqualsNoCase(rule.mAgentName))
        return false;
    if (mpPaletteClass == nullptr || mpPrevStatus == nullptr || mpPrevStatus->mpPaletteClass == nullptr)
        return false;
    const bool thisB = mpPaletteClass->mName.StartsWith(String("b"));
    const bool previousB = mpPrevStatus->mpPaletteClass->mName.StartsWith(String("b"));
    if (thisB == previousB)
        return false;
    time = kSpecialTransitionTime;
    return true;
}

void PaletteClassStatus::ApplyGroupChange()
{
    if (mState != eState_Pending)
        return;
    ActingPaletteGroup* group = GetGroup();
    const float inOverride = StyleIdlePrefFloat(PropertyKeys::StyleIdleTransitionInTimeOverride, -1.0f);
    float time = 0.0f;
    if (mpPrevStatus == nullptr && !IsUnsetStyleIdleTime(inOverride))
        time = inOverride;
    else
        time =
            ActingPaletteGroup::FindTransitionTime(mpPrevStatus != nullptr ? mpPrevStatus->GetGroup() : nullptr, group);
    float special = 0.0f;
    if (GetSpecialTransitionTime(special))
        time = special;
    if (mpPaletteClass != nullptr && mpPaletteClass->mInstantChange)
        time = 0.0f;
    if (mpPrevStatus != nullptr)
        WatchPreviousStatus();
    if (!(time > kMinFadeTime))
        time = kMinFadeTime;
    ForgetController();

    const bool ease = group != nullptr && group->mIdleTransitionKind.mVal == kStatusEaseInOutKind;
    static const AnimOrChore sNoIdle;
    const AnimOrChore& resource = mResource.GetName() != Symbol() ? mResource
                                  : group != nullptr              ? group->mIdle
                                                                  : sNoIdle;
    Agent* agent = mpAgent.Get();
    mpController = PlayResource(resource, mPriority, agent, mhStyleGuide, time, ease);
    PlaybackController* previous = mpPrevStatus != nullptr ? mpPrevStatus->mpController.Get() : nullptr;
    if (mpController)
    {
        AddStatusStoppedDelegate(*mpController, this);
        if (previous != nullptr)
            mpController->SetTime(previous->mEffectiveTime);
        mState = eState_FadingIn;
    }
    if (agent != nullptr)
    {
        if (PropertySet* props = agent->GetAgentProps())
        {
            props->SetKeyValue(PropertyKeys::TalkingIdle, group != nullptr ? group->mTalkingIdle : sNoIdle);
            if (group != nullptr && group->mMumbleMouth.HasObject())
                props->SetKeyValue(PropertyKeys::MumbleMouthAnimation, group->mMumbleMouth);
        }
    }
    // The new idle starts at the old one's phase.
    if (mpController && previous != nullptr && previous->mLength > 0.0f)
        mpController->SetTimePercent(previous->mEffectiveTime / previous->mLength);
    if (mState != eState_FadingIn)
        MarkPlaying();
}

void PaletteClassStatus::Stop(float fadeTime)
{
    if (!mpController || (mState != eState_FadingIn && mState != eState_Playing))
    {
        Finish();
        return;
    }
    if (IsUnsetStyleIdleTime(fadeTime))
        fadeTime = ActingPaletteGroup::FindTransitionTime(GetGroup(), nullptr);
    if (fadeTime > 0.0f)
    {
        // Fading out before the fade starts: a controller without contribution stops at once, and
        // its stopped callback then leaves this status finished rather than fading out forever.
        mState = eState_FadingOut;
        const Ptr<PlaybackController> controller = mpController;
        controller->FadeOut(fadeTime, kStatusLinearFade);
        return;
    }
    const Ptr<PlaybackController> controller = mpController;
    RemoveStatusStoppedDelegate(*controller, this);
    controller->Stop();
    controller->Complete();
    Finish();
}

void PaletteClassStatus::MarkPlaying()
{
    if (mpPrevStatus != nullptr)
        mpPrevStatus->Stop(kPreviousStatusFadeTime);
    mState = eState_Playing;
}

void PaletteClassStatus::Finish()
{
    MarkPlaying();
    CallDoneCallbacks();
    Detach();
}

void PaletteClassStatus::Detach()
{
    if (mpPrevStatus != nullptr)
    {
        RemovePreviousDoneDelegate(*mpPrevStatus, this);
        mpPrevStatus = nullptr;
    }
    ForgetController();
    mState = eState_Finished;
    mpPaletteClass = nullptr;
}

void PaletteClassStatus::OnPreviousStatusDone(Ptr<PaletteClassStatus> status)
{
    mPriority = kDefaultPriority;
    if (mpController)
        mpController->SetPriority(kDefaultPriority);
    if (status)
        RemovePreviousDoneDelegate(*status, this);
    mpPrevStatus = nullptr;
}

void PaletteClassStatus::OnControllerStopped(PlaybackController*)
{
    Detach();
}

void PaletteClassStatus::CallDoneCallbacks()
{
    Ptr<PaletteClassStatus> self(this);
    mDoneCallbacks.Call(&self, ::GetMetaClassDescription<Ptr<PaletteClassStatus>>());
}

void PaletteClassStatus::WatchPreviousStatus()
{
    RemovePreviousDoneDelegate(*mpPrevStatus, this);
    FunctionBase* delegate =
        NewMethodDelegate<PaletteClassStatus, Ptr<PaletteClassStatus>>(this, &PaletteClassStatus::OnPreviousStatusDone);
    if (delegate != nullptr && !mpPrevStatus->mDoneCallbacks.AddCallback(delegate))
        delete delegate;
}

void PaletteClassStatus::ForgetController()
{
    if (!mpController)
        return;
    RemoveStatusStoppedDelegate(*mpController, this);
    mpController = nullptr;
}

Ptr<PlaybackController> PaletteClassStatus::PlayResource(const AnimOrChore& resource, int32_t priority, Agent* pAgent,
                                                         const Handle<StyleGuide>& hGuide, float fadeTime,
                                                         bool easeInOut)
{
    Ptr<PlaybackController> controller;
    const int32_t fadeMode = easeInOut ? kStatusEasedFade : kStatusLinearFade;
    if (Animation* animation = resource.mhAnim.GetObject())
    {
        AnimationManager* manager = pAgent != nullptr ? AnimationManager::GetOrCreate(pAgent) : nullptr;
        if (manager != nullptr)
            manager->SetAgent(pAgent);
        controller = PlaybackController::New();
        if (!controller)
            return controller;
        if (!hGuide.IsEmpty())
            controller->AddResourceLock(hGuide.GetHandleObjectInfo());
        controller->SetLength(animation->mLength);
        controller->SetPriority(priority);
        if (manager != nullptr)
            manager->ApplyAnimation(controller, animation, AnimationManager::eApply_All, Handle<TransitionMap>());
        controller->SetName(animation->mName);
        controller->Play();
        controller->FadeIn(fadeTime, fadeMode);
        controller->mFlags.Set(PlaybackController::eController_Looping);
        return controller;
    }
    Chore* chore = resource.mhChore.GetObject();
    if (chore == nullptr)
        return controller;
    const Map<String, String> remap = DefaultIdleAgentRemap(pAgent);
    controller = PlaybackController::New();
    if (!controller)
        return controller;
    if (!hGuide.IsEmpty())
        controller->AddResourceLock(hGuide.GetHandleObjectInfo());
    Ptr<ChoreInst> inst;
    chore->CreateInstance(inst, pAgent != nullptr ? pAgent->GetScene() : nullptr, priority, &remap, controller, true,
                          false, HandleBase(), -1);
    controller->Play();
    controller->FadeIn(fadeTime, fadeMode);
    controller->mFlags.Set(PlaybackController::eController_Looping);
    return controller;
}
