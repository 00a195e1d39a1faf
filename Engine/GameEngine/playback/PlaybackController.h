#pragma once

// PlaybackController: one playing timeline. Whatever plays over time (an animation on an agent, a
// chore and each resource in it, a voice line, music, an idle, timed text, a look-at, a path move)
// is driven by one. A controller keeps its own clock (length, time, time scale, loops) and the
// weights of what it drives (contribution, additive mix, sound volume), and derives from its parent
// the values in force: effective time, contribution and sound volume, and whether it is effectively
// playing. It reports changes of its active contribution, priority and additive mix to the mixer
// entries it drives, fires four rings of callbacks (end, stopped, play state, fade done), keeps
// resources locked while it lives, owns named objects (ObjOwner) and knows its scene weakly.
//
// Every controller sits in one global list in creation order. Holders count it through Ptr; a count
// of 0 deletes nothing: the frame update (UpdateAll) deletes the unreferenced controllers it visits,
// so a controller released inside its own callbacks stays valid until the walk has left it.
//
// Main thread only, apart from the reference count (atomic).
//
// Controllers sit below the script host, which waits on them from above (script threads, script
// objects); what a controller asks of higher layers goes through hooks: releasing its script object
// (playback/ControllerScriptReleaseHook.h), the scene's time scale (playback/SceneTimeFactorHook.h),
// and its mixer entries marking their mixers dirty (AnimationMixerValueInfo).

#include "core/memory/PooledAllocation.h"
#include "core/object/Callbacks.h"
#include "core/object/Flags.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "meta/ObjOwner.h"
#include "playback/AnimationMixerValueInfo.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class HandleObjectInfo;
class Scene;
class TransitionMap;

class PlaybackController : public ListNode<PlaybackController, 0>, public ObjOwner
{
public:
    // Bits of mFlags; kind bits (looping, mirrored, end pause, drift, sound categories...) have no
    // setter: their users write them directly. The other bits are the controller's own.
    // eController_TimeFollowsParent is the following itself: SyncTimeToParent sets it, and a write
    // through the description (a script, a copy of the flags) starts or ends following the same way.
    enum : uint32_t
    {
        eController_NoPose = 0x1,
        eController_ExternallyDriven = 0x2,
        eController_PlayPending = 0x4,
        eController_EndReached = 0x8,
        eController_Active = 0x10,
        eController_Paused = 0x20,
        eController_Looping = 0x40,
        eController_TimeFollowsParent = 0x80,
        eController_FadingIn = 0x100,
        eController_FadingOut = 0x200,
        eController_Fading = 0x400,
        eController_ScriptLocked = 0x800,
        eController_Completed = 0x1000,
        eController_Voice = 0x2000,
        eController_TimeSyncDisabled = 0x8000,
        eController_Music = 0x10000,
        eController_EndPause = 0x20000,
        eController_Drift = 0x40000,
        eController_Ambient = 0x80000,
        eController_TimeJumped = 0x100000,
        eController_Muted = 0x200000,
        eController_SubtitleRule = 0x400000,
        eController_PauseAtFadeEnd = 0x800000,
        eController_Playing = 0x1000000,
        eController_PageAdvanced = 0x2000000,
        eController_AdditivePass = 0x4000000,
        eController_Mirrored = 0x8000000,
        eController_RelativeMover = 0x10000000,
    };

    // The fade bits cleared together when a fade is cut short.
    static constexpr uint32_t kFadeBits =
        eController_FadingIn | eController_FadingOut | eController_Fading | eController_PauseAtFadeEnd;

    // Lengths below this end the controller at its first step.
    static constexpr float kMinPlayableLength = 1e-4f;

    POOLED_ALLOCATION("PlaybackController")

    // A new controller, unheld, at the tail of the global list (null when the pool is exhausted).
    static PlaybackController* New();

    explicit PlaybackController(Symbol name = Symbol());
    ~PlaybackController() override;
    PlaybackController(const PlaybackController&) = delete;
    PlaybackController& operator=(const PlaybackController&) = delete;

    // ---- Tree ----------------------------------------------------------------------------------
    Ptr<PlaybackController> GetParent() const { return mpParent; }
    PlaybackController* GetRoot();
    // Leaves the current parent, then joins the new one (null: stays alone). The child leaves the
    // parent again when the parent completes.
    void SetParent(Ptr<PlaybackController> parent);
    // Leaves `parent` (the delegate bodies are called with the parent that fires).
    void RemoveFromParent(PlaybackController* parent);
    // Follows the parent's time from now on; nothing without a parent. The only way to start
    // following: a controller keeps following, also under a later parent.
    void SyncTimeToParent();
    bool FollowsParentTime() const { return mFlags.Test(eController_TimeFollowsParent); }
    // How many children follow this controller's time.
    int32_t GetTimeFollowingChildCount() const;
    // Calls `visit` with every controller of the global list whose parent is `parent`.
    template <class Visit>
    static void ForEachChildOf(const PlaybackController* parent, Visit&& visit);
    // Delegate bodies for children that follow their parent's play state and completion.
    void OnParentPlayStateChanged(PlaybackController* parent);
    void CompleteWithParent(PlaybackController* parent);
    // Adds to the parent's rings the delegates that call OnParentPlayStateChanged and
    // CompleteWithParent on this child (what players of chore resources and lines do).
    void FollowParentPlayState();
    void CompleteWithParentToo();

    // ---- Derived values -------------------------------------------------------------------------
    void SetContribution(float contribution);
    void SetEffectiveContribution(float contribution, bool report);
    void NotifyContribution(float contribution);
    void SetEffectiveActive(bool active, bool force);
    void SetActive(bool active);
    void ForceActive(bool active);
    void SetMuted(bool muted);
    void SetSoundVolume(float volume);
    void SetEffectiveSoundVolume(float volume);
    void SetAdditiveMix(float mix);
    void SetPriority(int32_t priority);
    // Stores the time in force and passes it to the children that follow this controller's time.
    void SetEffectiveTime(float time)
    {
        if (time == mEffectiveTime)
            return;
        mEffectiveTime = time;
        if (mpFirstChild)
            PassTimeToFollowers();
    }
    void SetLength(float length) { mLength = length; }
    void SetName(Symbol name) { mName = name; }

    bool IsPlaying() const { return mFlags.Test(eController_Playing); }
    bool IsPaused() const { return mFlags.Test(eController_Paused); }
    bool IsMuted() const { return mFlags.Test(eController_Muted); }
    bool IsCompleted() const { return mFlags.Test(eController_Completed); }
    int32_t GetRefCount() const { return mRefCount.load(); }

    // ---- Scene ----------------------------------------------------------------------------------
    // The scene the controller's tree plays in, kept on the root. The scene's own layer calls this
    // (it sees Scene whole, so the scene converts to its weak-pointer base there).
    template <class SceneType>
    void SetScene(SceneType* scene)
    {
        SetSceneRecord(scene, scene);
    }
    void SetScene(std::nullptr_t) { SetSceneRecord(nullptr, nullptr); }
    void SetSceneRecord(Scene* scene, WeakPointerID* sceneID);
    // The root's scene; null when unset or gone.
    Scene* GetScene() const
    {
        const PlaybackController* root = this;
        while (const PlaybackController* parent = root->mpParent.Get())
            root = parent;
        return root->mSceneRef.Get() != nullptr ? root->mpScene : nullptr;
    }
    // mTimeScale times the scene factor of this controller's own scene entry.
    float GetEffectiveTimeScale() const;
    // How fast the root's scene runs its controllers: 1 without a scene, else the scene's time scale
    // while it is active and 0 while it is not.
    float SceneFactor() const
    {
        const Scene* scene = GetScene();
        return scene != nullptr ? TimeFactorOfScene(scene) : 1.0f;
    }
    // The scene's time scale changed: every controller playing in it realigns its sound.
    static void MarkTimeJumpedInScene(const Scene* scene);

    // ---- Mixer entries --------------------------------------------------------------------------
    void AddMixerValueInfo(AnimationMixerValueInfo* info);
    bool RemoveMixerValueInfo(AnimationMixerValueInfo* info);
    void RefreshMixerValueInfos(const Handle<TransitionMap>& transitionMap);
    const MixerValueInfoList& GetMixerValueInfos() const { return mMixerValueInfos; }

    // ---- Resource locks -------------------------------------------------------------------------
    void AddResourceLock(HandleObjectInfo* record);
    void ReleaseResourceLocks();
    int32_t GetResourceLockCount() const { return static_cast<int32_t>(mResourceLocks.size()); }

    // ---- Callback rings (delegates taking the controller) ---------------------------------------
    Callbacks& GetEndCallbacks() { return mEndCallbacks; }
    Callbacks& GetStoppedCallbacks() { return mStoppedCallbacks; }
    Callbacks& GetPlayStateCallbacks() { return mPlayStateCallbacks; }
    Callbacks& GetFadeDoneCallbacks() { return mFadeDoneCallbacks; }

    // ---- Play state -----------------------------------------------------------------------------
    void Play();
    void Pause();
    void Stop();
    void Complete();
    void FireEndCallbacks();
    void Kill();

    // ---- Time -----------------------------------------------------------------------------------
    void SetTime(float time);
    void SetTimePercent(float percent) { SetTime(percent * mLength); }
    // One step of the own clock by the game delta (the real delta when time sync is disabled).
    void Advance(float gameDelta, float realDelta);

    // ---- Fades ----------------------------------------------------------------------------------
    void FadeIn(float duration, int32_t mode);
    void FadeOut(float duration, int32_t mode);
    void FadeTo(float duration, float from, float to, bool pauseAtEnd, int32_t mode);
    // A target within the sentinel range means the outgoing controller's effective contribution.
    static void CrossFade(Ptr<PlaybackController> outgoing, Ptr<PlaybackController> incoming, float duration,
                          float target, int32_t mode);
    static constexpr float kCrossFadeKeepTarget = -1.0f;
    // One fade step with the new time about to be stored and the game delta.
    void UpdateFade(float newTime, float gameDelta);

    // ---- The whole list -------------------------------------------------------------------------
    // The frame update: advances every controller and deletes those nothing holds.
    static void UpdateAll(float gameDelta, float realDelta);
    // Deletes every unreferenced controller (UpdateAll with no time passing).
    static void FlushDeleted();
    // Ends every controller (end callbacks, then Complete), then deletes the unreferenced ones.
    static void KillAll();
    static int CountControllers();
    static PlaybackController* GetFirstController();
    static PlaybackController* NextController(PlaybackController* controller)
    {
        return LinkedList<PlaybackController, 0>::Next(controller);
    }

    // A script object refers to the controller, or no longer does: a released looping or paused
    // controller that still wants to play is stopped and completed, unless it drifts, fades out or
    // has completed already.
    void ScriptLock() { mFlags.Set(eController_ScriptLocked); }
    void ScriptUnlock();

    // ---- Fields (the mixers, the sound system and the players read them directly) --------------
    float mEffectiveTime = 0.0f;
    float mEffectiveContribution = 1.0f;
    float mActiveContribution = 0.0f;
    float mEffectiveSoundVolume = 1.0f;
    int32_t mPriority = 0;
    Flags mFlags;
    Symbol mName;
    float mLength = 0.0f;
    float mTime = 0.0f;
    float mTimeScale = 1.0f;
    float mContribution = 1.0f;
    float mAdditiveMix = 1.0f;
    float mSoundVolume = 1.0f;
    int32_t mLoops = 0;
    float mFadeStartTime = 0.0f;
    float mFadeClock = 0.0f;
    float mFadeDuration = 0.0f;
    float mFadeFrom = 0.0f;
    float mFadeTo = 0.0f;
    int32_t mFadeMode = 0;

private:
    // What the frame update reads of every controller besides the clock fields above, kept just
    // after them so that a step touches few cache lines: the holders' count, how many children
    // follow this controller's time (none: a new time is not offered to the children at all),
    // whether this controller follows its parent's, the parent and the scene (a weak reference
    // through its weak-pointer base).
    std::atomic<int32_t> mRefCount{0};
    Ptr<PlaybackController> mpParent;
    WeakPtr<WeakPointerID> mSceneRef;

    friend void PtrModifyRefCount(PlaybackController* controller, int delta);

    // The parts of the frame update for one controller.
    void ProcessFrame(float gameDelta, float realDelta);
    // Starts a fade from `from` to `to` at the current time (the contribution jumps to `from`).
    void StartFade(float duration, float from, float to, int32_t mode);
    // Stores a time SetTime has accepted and passes it on as the effective time unless the
    // controller follows its parent's.
    void StoreTime(float time)
    {
        mTime = time;
        if (!FollowsParentTime())
            SetEffectiveTime(time);
    }
    void FireRing(Callbacks& ring);
    // Whether the controller, at a count of 0, may go: its script object is released first, while
    // the controller is whole, and that may give it a holder again.
    bool ReleaseBeforeDelete();
    void ReleaseScriptObject();
    // One pass of the frame update over the list; answers how many controllers it deleted.
    static int RunPass(bool process, float gameDelta, float realDelta);
    void PassContributionDown(bool report);
    float OwnTimesParentContribution() const;
    void PassSoundVolumeDown();
    void PassTimeToFollowers();
    // The scene's time scale through the scene's hook (1 while nobody fills it).
    static float TimeFactorOfScene(const Scene* scene);

    std::vector<HandleObjectInfo*> mResourceLocks;
    // The scene it was set from (read only while mSceneRef says the scene lives).
    Scene* mpScene = nullptr;
    Ptr<PlaybackController> mpFirstChild;
    Ptr<PlaybackController> mpNextSibling;
    Callbacks mEndCallbacks;
    Callbacks mStoppedCallbacks;
    Callbacks mPlayStateCallbacks;
    Callbacks mFadeDoneCallbacks;
    MixerValueInfoList mMixerValueInfos;
};

// Counted: holders change the count; the controller outlives a count of 0 until UpdateAll visits.
void PtrModifyRefCount(PlaybackController* controller, int delta);

constexpr const char* MetaTypeNameOf(MetaTypeTag<PlaybackController>)
{
    return "PlaybackController";
}

// Members, the script lock operations and the name (playback/PlaybackControllerDescription.cpp).
template <>
MetaClassDescription* GetMetaClassDescription<PlaybackController>();

template <class Visit>
void PlaybackController::ForEachChildOf(const PlaybackController* parent, Visit&& visit)
{
    for (PlaybackController* c = GetFirstController(); c != nullptr; c = NextController(c))
        if (c->mpParent.Get() == parent)
            visit(c);
}
