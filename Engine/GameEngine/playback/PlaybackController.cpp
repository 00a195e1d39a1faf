// Playback controllers: the record, its tree, its derived values, its rings and its lifetime. The
// clock, the fades and the frame update are in PlaybackControllerClock.cpp.

#include "playback/PlaybackController.h"

#include "core/object/FunctionBase.h"
#include "meta/MetaClassDescription.h"
#include "playback/ControllerScriptReleaseHook.h"
#include "playback/SceneTimeFactorHook.h"
#include "resources/HandleObjectInfo.h"

#include <algorithm>

namespace
{
LinkedList<PlaybackController, 0> gPlaybackControllers;

using ControllerMethod = void (PlaybackController::*)(PlaybackController*);

// A delegate calling a member of a controller with the controller that fires the ring. It holds a
// reference on its controller, so a child stays alive while its parent's rings know it.
class ControllerMethodDelegate final : public MethodImplBase<PlaybackController*>
{
public:
    ControllerMethodDelegate(PlaybackController* controller, ControllerMethod method)
        : mpController(controller), mpMethod(method)
    {
    }

    bool Equals(const FunctionBase* pOther) const override
    {
        const auto* other = dynamic_cast<const ControllerMethodDelegate*>(pOther);
        return other != nullptr && other->mpController.Get() == mpController.Get() && other->mpMethod == mpMethod;
    }
    void* GetObject() const override { return mpController.Get(); }
    void Call(const void* pArg) override { Run(pArg); }
    void Call(const void* pArg, MetaClassDescription*) override { Run(pArg); }

    POOLED_ALLOCATION("MethodOptimizedImpl")

private:
    // The delegate may be removed (and deleted) by the call it makes: nothing of it is read after.
    void Run(const void* pArg) const
    {
        PlaybackController* target = mpController.Get();
        const ControllerMethod method = mpMethod;
        PlaybackController* firing = pArg != nullptr ? *static_cast<PlaybackController* const*>(pArg) : nullptr;
        if (target != nullptr)
            (target->*method)(firing);
    }

    Ptr<PlaybackController> mpController;
    ControllerMethod mpMethod;
};

void AddControllerDelegate(Callbacks& ring, PlaybackController* controller, ControllerMethod method)
{
    auto* delegate = new ControllerMethodDelegate(controller, method);
    if (delegate != nullptr && !ring.AddCallback(delegate))
        delete delegate;
}

void RemoveControllerDelegate(Callbacks& ring, PlaybackController* controller, ControllerMethod method)
{
    const ControllerMethodDelegate pattern(controller, method);
    ring.RemoveCallback(&pattern);
}

// Stores a changed value and tells every mixer entry (old, new); an equal value tells nobody.
template <class Value>
void ChangeAndTellEntries(Value& field, Value value, AnimationMixerValueInfo* head,
                          void (AnimationMixerValueInfo::*tell)(Value, Value))
{
    if (value == field)
        return;
    const Value old = field;
    field = value;
    for (AnimationMixerValueInfo* info = head; info != nullptr; info = info->mpNextInController)
        (info->*tell)(old, value);
}
} // namespace

PlaybackController* PlaybackController::New()
{
    return new PlaybackController();
}

PlaybackController::PlaybackController(Symbol name) : mName(name)
{
    gPlaybackControllers.AddTail(this);
}

PlaybackController::~PlaybackController()
{
    if (PlaybackController* parent = mpParent.Get())
        RemoveFromParent(parent);
    gPlaybackControllers.Remove(this);
    if (mFlags.Test(eController_ScriptLocked))
        ReleaseScriptObject();
    ReleaseResourceLocks();
    DeleteAllObjData();
    mFadeDoneCallbacks.Clear();
    mPlayStateCallbacks.Clear();
    mStoppedCallbacks.Clear();
    mEndCallbacks.Clear();
    mpNextSibling = nullptr;
    mpFirstChild = nullptr;
    mpParent = nullptr;
    mSceneRef.Reset();
}

void PtrModifyRefCount(PlaybackController* controller, int delta)
{
    controller->mRefCount.fetch_add(delta);
}

int PlaybackController::CountControllers()
{
    return gPlaybackControllers.GetCount();
}

PlaybackController* PlaybackController::GetFirstController()
{
    return gPlaybackControllers.GetHead();
}

void PlaybackController::FireRing(Callbacks& ring)
{
    PlaybackController* self = this;
    ring.Call(&self, GetMetaClassDescription<PlaybackController*>());
}

// ---- Script object ------------------------------------------------------------------------------

void PlaybackController::ReleaseScriptObject()
{
    // Unbinding runs the unlock operation, which may stop and complete the controller; the script
    // layer does it through its hook.
    RunControllerScriptRelease(this);
    mFlags.Clear(eController_ScriptLocked);
}

bool PlaybackController::ReleaseBeforeDelete()
{
    if (mFlags.Test(eController_ScriptLocked))
        ReleaseScriptObject();
    return mRefCount.load() == 0;
}

void PlaybackController::ScriptUnlock()
{
    mFlags.Clear(eController_ScriptLocked);
    const bool stopIt = !mFlags.Test(eController_Completed) && mFlags.Test(eController_Active) &&
                        mFlags.Test(eController_Looping | eController_Paused) && !mFlags.Test(eController_FadingOut) &&
                        !mFlags.Test(eController_Drift);
    if (!stopIt)
        return;
    Stop();
    Complete();
}

// ---- Tree ---------------------------------------------------------------------------------------

PlaybackController* PlaybackController::GetRoot()
{
    PlaybackController* root = this;
    while (PlaybackController* parent = root->mpParent.Get())
        root = parent;
    return root;
}

void PlaybackController::SetParent(Ptr<PlaybackController> parent)
{
    if (PlaybackController* old = mpParent.Get())
        RemoveFromParent(old);
    mpParent = parent;
    PlaybackController* p = parent.Get();
    if (p == nullptr)
        return;
    AddControllerDelegate(p->mStoppedCallbacks, this, &PlaybackController::RemoveFromParent);
    mpNextSibling = p->mpFirstChild;
    p->mpFirstChild = this;
    if (FollowsParentTime())
        SetEffectiveTime(p->mEffectiveTime);
    if (!IsMuted())
    {
        const float contribution = p->mEffectiveContribution * mContribution;
        if (contribution != mEffectiveContribution)
        {
            mEffectiveContribution = contribution;
            PassContributionDown(false);
        }
    }
    const float volume = p->mEffectiveSoundVolume * mSoundVolume;
    if (volume != mEffectiveSoundVolume)
    {
        mEffectiveSoundVolume = volume;
        PassSoundVolumeDown();
    }
    SetEffectiveActive(p->IsPlaying(), true);
}

void PlaybackController::RemoveFromParent(PlaybackController* parent)
{
    // Called by a parent's ring as well: a stale call from a former parent changes nothing.
    if (parent == nullptr || parent != mpParent.Get())
        return;
    RemoveControllerDelegate(parent->mStoppedCallbacks, this, &PlaybackController::RemoveFromParent);
    RemoveControllerDelegate(parent->mPlayStateCallbacks, this, &PlaybackController::OnParentPlayStateChanged);
    if (parent->mpFirstChild.Get() == this)
        parent->mpFirstChild = mpNextSibling;
    else
    {
        for (PlaybackController* sibling = parent->mpFirstChild.Get(); sibling != nullptr;
             sibling = sibling->mpNextSibling.Get())
            if (sibling->mpNextSibling.Get() == this)
            {
                sibling->mpNextSibling = mpNextSibling;
                break;
            }
    }
    // The parent may lose its last holder here; it is deleted only by the frame update.
    mpParent = nullptr;
    mpNextSibling = nullptr;
    if (FollowsParentTime() && mTime != mEffectiveTime)
        SetEffectiveTime(mTime);
    if (!IsMuted() && mContribution != mEffectiveContribution)
    {
        mEffectiveContribution = mContribution;
        PassContributionDown(false);
    }
    if (mSoundVolume != mEffectiveSoundVolume)
    {
        mEffectiveSoundVolume = mSoundVolume;
        PassSoundVolumeDown();
    }
    SetEffectiveActive(mFlags.Test(eController_Active), true);
}

void PlaybackController::SyncTimeToParent()
{
    PlaybackController* parent = mpParent.Get();
    if (parent == nullptr)
        return;
    mFlags.Set(eController_TimeFollowsParent);
    SetEffectiveTime(parent->mEffectiveTime);
}

void PlaybackController::OnParentPlayStateChanged(PlaybackController* parent)
{
    const bool playing = parent != nullptr && parent->IsPlaying();
    if (playing)
        mFlags.Set(eController_Active);
    else
        mFlags.Clear(eController_Active);
    if (mpParent.Get() == nullptr)
        SetEffectiveActive(playing, false);
    FireRing(mPlayStateCallbacks);
}

void PlaybackController::CompleteWithParent(PlaybackController* parent)
{
    if (parent != nullptr)
        RemoveControllerDelegate(parent->mStoppedCallbacks, this, &PlaybackController::CompleteWithParent);
    Complete();
}

void PlaybackController::FollowParentPlayState()
{
    if (PlaybackController* parent = mpParent.Get())
        AddControllerDelegate(parent->mPlayStateCallbacks, this, &PlaybackController::OnParentPlayStateChanged);
}

void PlaybackController::CompleteWithParentToo()
{
    if (PlaybackController* parent = mpParent.Get())
        AddControllerDelegate(parent->mStoppedCallbacks, this, &PlaybackController::CompleteWithParent);
}

// ---- Derived values -----------------------------------------------------------------------------

void PlaybackController::PassContributionDown(bool report)
{
    for (PlaybackController* child = mpFirstChild.Get(); child != nullptr; child = child->mpNextSibling.Get())
        if (!child->IsMuted())
            child->SetEffectiveContribution(mEffectiveContribution * child->mContribution, report);
}

void PlaybackController::PassSoundVolumeDown()
{
    for (PlaybackController* child = mpFirstChild.Get(); child != nullptr; child = child->mpNextSibling.Get())
        child->SetEffectiveSoundVolume(mEffectiveSoundVolume * child->mSoundVolume);
}

float PlaybackController::OwnTimesParentContribution() const
{
    const PlaybackController* parent = mpParent.Get();
    return parent != nullptr ? mContribution * parent->mEffectiveContribution : mContribution;
}

void PlaybackController::SetContribution(float contribution)
{
    mContribution = contribution;
    if (!IsMuted())
        SetEffectiveContribution(OwnTimesParentContribution(), true);
}

void PlaybackController::SetEffectiveContribution(float contribution, bool report)
{
    if (contribution == mEffectiveContribution)
        return;
    mEffectiveContribution = contribution;
    PassContributionDown(report);
    if (report && IsPlaying())
        NotifyContribution(contribution);
}

void PlaybackController::NotifyContribution(float contribution)
{
    ChangeAndTellEntries(mActiveContribution, contribution, mMixerValueInfos.mpHead,
                         &AnimationMixerValueInfo::OnContributionChanged);
}

void PlaybackController::SetEffectiveActive(bool active, bool force)
{
    if (!force && IsPlaying() == active)
        return;
    if (active)
        mFlags.Set(eController_Playing);
    else
        mFlags.Clear(eController_Playing);
    for (PlaybackController* child = mpFirstChild.Get(); child != nullptr; child = child->mpNextSibling.Get())
        child->SetEffectiveActive(active, force);
    NotifyContribution(active ? mEffectiveContribution : 0.0f);
}

void PlaybackController::SetActive(bool active)
{
    if (active != IsPlaying())
        ForceActive(active);
}

void PlaybackController::ForceActive(bool active)
{
    if (active)
        mFlags.Set(eController_Active);
    else
        mFlags.Clear(eController_Active);
    if (mpParent.Get() == nullptr)
        SetEffectiveActive(active, false);
    FireRing(mPlayStateCallbacks);
}

void PlaybackController::SetMuted(bool muted)
{
    if (muted == IsMuted())
        return;
    if (muted)
        mFlags.Set(eController_Muted);
    else
        mFlags.Clear(eController_Muted);
    SetEffectiveContribution(muted ? 0.0f : OwnTimesParentContribution(), true);
}

void PlaybackController::SetSoundVolume(float volume)
{
    mSoundVolume = volume;
    if (PlaybackController* parent = mpParent.Get())
        volume *= parent->mEffectiveSoundVolume;
    SetEffectiveSoundVolume(volume);
}

void PlaybackController::SetEffectiveSoundVolume(float volume)
{
    if (volume == mEffectiveSoundVolume)
        return;
    mEffectiveSoundVolume = volume;
    PassSoundVolumeDown();
}

void PlaybackController::SetAdditiveMix(float mix)
{
    ChangeAndTellEntries(mAdditiveMix, mix, mMixerValueInfos.mpHead, &AnimationMixerValueInfo::OnAdditiveMixChanged);
}

void PlaybackController::SetPriority(int32_t priority)
{
    ChangeAndTellEntries(mPriority, priority, mMixerValueInfos.mpHead, &AnimationMixerValueInfo::OnPriorityChanged);
}

void PlaybackController::PassTimeToFollowers()
{
    for (PlaybackController* child = mpFirstChild.Get(); child != nullptr; child = child->mpNextSibling.Get())
        if (child->FollowsParentTime())
            child->SetEffectiveTime(mEffectiveTime);
}

int32_t PlaybackController::GetTimeFollowingChildCount() const
{
    int32_t count = 0;
    for (const PlaybackController* child = mpFirstChild.Get(); child != nullptr; child = child->mpNextSibling.Get())
        if (child->FollowsParentTime())
            ++count;
    return count;
}

// ---- Scene --------------------------------------------------------------------------------------

void PlaybackController::SetSceneRecord(Scene* scene, WeakPointerID* sceneID)
{
    PlaybackController* root = GetRoot();
    root->mSceneRef = sceneID;
    root->mpScene = sceneID != nullptr ? scene : nullptr;
}

float PlaybackController::TimeFactorOfScene(const Scene* scene)
{
    return RunSceneTimeFactor(scene);
}

float PlaybackController::GetEffectiveTimeScale() const
{
    if (mSceneRef.Get() == nullptr)
        return mTimeScale;
    return mTimeScale * TimeFactorOfScene(mpScene);
}

void PlaybackController::MarkTimeJumpedInScene(const Scene* scene)
{
    if (scene == nullptr)
        return;
    for (PlaybackController* c = gPlaybackControllers.GetHead(); c != nullptr; c = NextController(c))
        if (c->GetScene() == scene)
            c->mFlags.Set(eController_TimeJumped);
}

// ---- Mixer entries ------------------------------------------------------------------------------

void PlaybackController::AddMixerValueInfo(AnimationMixerValueInfo* info)
{
    if (info == nullptr)
        return;
    info->mpNextInController = nullptr;
    info->mpPrevInController = mMixerValueInfos.mpTail;
    if (mMixerValueInfos.mpTail != nullptr)
        mMixerValueInfos.mpTail->mpNextInController = info;
    else
        mMixerValueInfos.mpHead = info;
    mMixerValueInfos.mpTail = info;
    ++mMixerValueInfos.mCount;
}

bool PlaybackController::RemoveMixerValueInfo(AnimationMixerValueInfo* info)
{
    if (info == nullptr)
        return false;
    const bool linked =
        info->mpPrevInController != nullptr || info->mpNextInController != nullptr || mMixerValueInfos.mpHead == info;
    if (!linked)
        return false;
    if (info->mpPrevInController != nullptr)
        info->mpPrevInController->mpNextInController = info->mpNextInController;
    else
        mMixerValueInfos.mpHead = info->mpNextInController;
    if (info->mpNextInController != nullptr)
        info->mpNextInController->mpPrevInController = info->mpPrevInController;
    else
        mMixerValueInfos.mpTail = info->mpPrevInController;
    info->mpPrevInController = nullptr;
    info->mpNextInController = nullptr;
    --mMixerValueInfos.mCount;
    return true;
}

void PlaybackController::RefreshMixerValueInfos(const Handle<TransitionMap>& transitionMap)
{
    for (AnimationMixerValueInfo* info = mMixerValueInfos.mpHead; info != nullptr; info = info->mpNextInController)
        info->RefreshTransitionMap(transitionMap);
}

// ---- Resource locks -----------------------------------------------------------------------------

void PlaybackController::AddResourceLock(HandleObjectInfo* record)
{
    if (record == nullptr)
        return;
    // The array grows by its capacity, and by at least 10.
    if (mResourceLocks.size() == mResourceLocks.capacity())
        mResourceLocks.reserve(mResourceLocks.capacity() + std::max<size_t>(10, mResourceLocks.capacity()));
    record->ModifyLockCount(1);
    mResourceLocks.push_back(record);
}

void PlaybackController::ReleaseResourceLocks()
{
    for (HandleObjectInfo* record : mResourceLocks)
        record->ModifyLockCount(-1);
    mResourceLocks.clear();
}
