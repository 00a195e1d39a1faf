#pragma once

// WalkAnimator: the agent's walk animator (object data of the agent's node, empty name, made by the
// walk-animator module's set-up). It moves the agent's animation with the blend graphs of its
// locomotion manager: each frame while the agent moves it queues the start graph when walking
// begins and updates the graphs; when the agent stops it queues the stop graph and updates until the
// stop is done, then rests (WalkAnimatorBlendGraphs.cpp). It also keeps the whole-skeleton pose an
// idle look-at computed, so that a dialog-chore look-at measures the host joint's frame from it, and
// its module defines the four "Look-at ..." keys every look-at reads. It reaches the skeleton layer
// through the look-at hooks (skeleton/LookAtWalkAnimatorHooks.h) and the chores through their walk
// slots, filled at start-up (WalkAnimatorModule.cpp).
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "animation/AnimOrChore.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/math/Quaternion.h"
#include "core/math/TRange.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "playback/PlaybackController.h"
#include "resources/Handle.h"

class Agent;
class BlendGraphManager;
class BlendGraphManagerInst;
class PropertySet;
class SkeletonPose;

class WalkAnimator
{
public:
    // Defaults of the look-at keys of the walk-animator module.
    static constexpr bool kLookAtActiveDefault = true;
    static constexpr float kLookAtBufferAngleDefault = 0.0f;
    static constexpr float kLookAtMinBufferAngleDefault = 0.0f;
    static constexpr float kLookAtFadeTimeDefault = 1.0f;

    // Bits of the priority-mode word all walk animators share.
    enum : uint32_t
    {
        ePriorities_Current = 0x1,
        ePriorities_Set = 0x2,
    };
    // The priorities of the two walk controllers, before and after UsePrioritiesVer2.
    static constexpr int32_t kWalkControllerPriorities[2] = {-599, -598};
    static constexpr int32_t kWalkControllerPrioritiesVer2[2] = {-549, -548};

    // Sets both bits of the priority-mode word.
    static void UseCurrentPriorities();
    // The same, and the walk controllers take the second pair of priorities.
    static void UsePrioritiesVer2();
    static uint32_t GetPriorityMode();
    // The priority of walk controller 0 or 1.
    static int32_t GetWalkControllerPriority(int32_t index);
    // Back to the start values (a new run of the engine).
    static void ResetPriorities();

    // The agent's walk animator, or null.
    static WalkAnimator* FindForAgent(const Agent* pAgent);
    // The agent's walk animator, made and attached to its node when it has none (null without a node).
    static WalkAnimator* GetOrCreateForAgent(Agent* pAgent);
    // Adds the four "Look-at ..." keys with their defaults to a module set.
    static void AddLookAtKeys(PropertySet& moduleProps);

    WalkAnimator() = default;
    // Stops the blend graphs.
    ~WalkAnimator();
    WalkAnimator(const WalkAnimator&) = delete;
    WalkAnimator& operator=(const WalkAnimator&) = delete;

    // ---- The agent and the keys it watches (WalkAnimatorKeys.cpp) --------------------------------
    // The priority of the manager controller a new locomotion manager plays under.
    static constexpr int32_t kManagerControllerPriority = -549;

    // Watches the agent's "Locomotion Blend Graph Manager" and "Idle Agent Remap" keys from now on
    // (the old agent's keys no longer); both are read at once. Null only lets go.
    void SetAgent(const Ptr<Agent>& agent);
    Agent* GetAgent() const { return mpAgent.Get(); }
    // The names a chore played for the agent maps to actors: "default", "Default" and "DEFAULT" to
    // the agent, overridden and extended by the agent's "Idle Agent Remap" key.
    const Map<String, String>& GetAgentRemap() const { return mAgentRemap; }
    // Key callbacks: a new locomotion manager replaces the running one; a new remap is taken.
    void OnLocomotionManagerChanged(Handle<BlendGraphManager> hManager);
    void OnAgentRemapChanged(const Map<String, String>& remap);
    // The agent's animation manager takes the names of "Walk Animation - Animation Set".
    void OnAnimationSetChanged(const Set<String>& names);

    // ---- Each frame (WalkAnimatorMotion.cpp) ----------------------------------------------------
    // Every agent's walk animator, by the frame delta (frame step after the periodics).
    static void UpdateAll(float dt);
    // Measures how the agent moved since the last update, writes the motion keys ("Walk Animator -
    // Forward Velocity" and the rest), plays the blend graphs and the idle and forward controllers
    // from it. Nothing for a non-positive or non-finite delta or a switched-off walk animator.
    void Update(float dt);
    // The agent's motion of the last update, in its own frame: metres and degrees a second.
    struct Motion
    {
        float mSpeed = 0.0f;
        float mForwardVelocity = 0.0f;
        // The speed the agent's walk asks for: its path mover's while it walks a path, else the
        // measured forward velocity.
        float mDesiredForwardVelocity = 0.0f;
        float mLateralVelocity = 0.0f;
        float mAngularVelocity = 0.0f;
        bool mbMoving = false;
    };
    const Motion& GetMotion() const { return mMotion; }
    // The next motion is measured from this position and the agent's present rotation (a script
    // that places its agent says so, and the jump is no walk).
    void SetPrevPos(const Vector3& position);

    // ---- Blend graphs (WalkAnimatorBlendGraphs.cpp) ---------------------------------------------
    // The minimum speed at which a moving agent cancels the stops it queued.
    static constexpr float kMovingSpeed = 1e-6f;

    // Plays the manager's graphs on the agent from now on (the old manager's graphs stop); an empty
    // or unloadable handle only stops them. False when a manager was given but could not start.
    bool SetBlendGraphManager(Agent* pAgent, const Handle<BlendGraphManager>& hManager);
    // The running manager instance, or null.
    BlendGraphManagerInst* GetBlendGraphManagerInst() const;
    // The manager controller (the parent of the graph controllers), or null.
    PlaybackController* GetBlendGraphController() const { return mpBlendGraphController.Get(); }
    // One frame of walking: `moving` while the agent walks at `speed`.
    void UpdateBlendGraphs(float dt, bool moving, float speed);
    // The manager's state (0 "Inactive" without one) and its display text.
    int32_t GetBlendGraphState() const;
    static const char* StateToText(int32_t state);
    // Asks the walk animator to take a new look at what drives its agent at its next update.
    void RequestRefresh() { mbRefreshRequested = true; }
    bool IsRefreshRequested() const { return mbRefreshRequested; }

    // Keeps the first `boneCount` bone transforms of the pose (SetBlendGraphSkeleton).
    void SetLookAtPose(const SkeletonPose& pose, int32_t boneCount);
    // Drops the kept pose (ClearPoseValid).
    void ClearLookAtPose();
    // The kept pose, or null.
    const std::vector<Transform>* GetLookAtPose() const { return mbLookAtPoseValid ? &mLookAtPose : nullptr; }

    // ---- The idle and forward controllers (WalkAnimatorControllers.cpp) -------------------------
    // Fade times without the "Walk Animation - Fade In Time" and "Fade Out Time" keys.
    static constexpr float kDefaultFadeInTime = 0.25f;
    static constexpr float kDefaultFadeOutTime = 0.25f;
    // Walking fades the forward clip ("Walk Animation - Forward") in and the idle ("Walk Animation -
    // Idle") out; halting does the reverse once the blend graphs are at rest (their stop played).
    void UpdateWalkControllers(bool moving);
    // Ends both controllers at once (a refresh plays them again from the keys).
    void StopWalkControllers();
    // Fades both controllers out (each ends with its fade) and lets go of those that ended.
    void FadeOutWalkControllers();
    // The agent's fade times, or the defaults.
    float GetFadeInTime() const;
    float GetFadeOutTime() const;

    // ---- Switched off ("Walk Animator - Enabled" false; WalkAnimatorSwitch.cpp) -----------------
    // While switched off the walk animator measures nothing; it fades its clips and its graphs out
    // (the current graph held from handing over), and once the graphs' fade is over it releases the
    // hold and resets them. Switched on again, the graphs have their full say back and the agent's
    // motion is measured from where it stands then.
    void UpdateSwitchedOff();
    void SwitchOn();
    bool IsSwitchedOff() const { return mbSwitchedOff; }
    bool AreBlendGraphsFadingOut() const { return mbGraphsFadingOut; }

    // The controllers of the idle and the forward walk while they play, else null.
    PlaybackController* GetIdleController() const { return mpIdleController.Get(); }
    PlaybackController* GetForwardController() const { return mpForwardController.Get(); }
    // The root velocity of the forward animation (metres a second, in the agent's space).
    const Vector3& GetForwardAnimVelocity() const { return mForwardAnimVelocity; }

    // ---- Its description and the clips it keeps (WalkAnimator.cpp) -----------------------------
    // Defaults of "Idle Scale Range" and "Idle Force Start".
    static constexpr TRange<float> kIdleScaleRangeDefault = {0.85f, 1.15f};
    static constexpr float kIdleForceStartDefault = -1.0f;
    // The members in described order (pointers, placement, idle timing); the preload and the
    // referenced-resource operations visit the five clips below.
    static void DescribeMembers(MetaClassDescription* d);
    // Takes the five clips and the idle timing from the agent's keys.
    void ReadAgentClips();
    // The clips of "Walk Animation - Idle", "Walk Animation - Idle Face", "Walk Animation - Forward",
    // "Walk Animation - Eyes" and "Talking Idle", in that order.
    static constexpr int32_t kClipCount = 5;
    static constexpr int32_t kClipIdle = 0;
    static constexpr int32_t kClipForward = 2;
    const AnimOrChore& GetClip(int32_t index) const { return mClips[index]; }

    Ptr<Agent> mpAgent;
    Ptr<PlaybackController> mpIdleController;
    // Kept for the idle stand of blend graphs, the face idle, the eyes and talking; nothing plays
    // them yet.
    Ptr<PlaybackController> mpBGMIdleStandController;
    Ptr<PlaybackController> mpFaceIdleController;
    Ptr<PlaybackController> mpEyeController;
    Ptr<PlaybackController> mpTalkController;
    Ptr<PlaybackController> mpForwardController;
    // Where the agent stood at the last update: its motion is measured from there.
    Vector3 mPrevPos;
    Quaternion mPrevQuat;
    TRange<float> mIdleScaleRange = kIdleScaleRangeDefault;
    float mIdleForceStart = kIdleForceStartDefault;
    Vector3 mForwardAnimVelocity;

private:
    void StopBlendGraphs();
    void ResetAgentRemap();
    void MeasureMotion(float dt);
    void WriteMotionKeys(float angularStep, float forwardStep);

    Map<String, String> mAgentRemap;
    AnimOrChore mClips[kClipCount];

    std::vector<Transform> mLookAtPose;
    bool mbLookAtPoseValid = false;
    // The manager controller (the parent of the graph controllers), holding the manager instance.
    Ptr<PlaybackController> mpBlendGraphController;
    Handle<BlendGraphManager> mhBlendGraphManager;
    bool mbRefreshRequested = false;
    Motion mMotion;
    bool mbSwitchedOff = false;
    bool mbGraphsFadingOut = false;
    // False until the first update has taken the agent's placement.
    bool mbHasPrevPlacement = false;
    float mForwardDistance = 0.0f;
    float mAngularDistance = 0.0f;
};

// Fills and empties the walking-agent slots of the script host's engine category.
bool InstallWalkingAgentScriptSlots();
void RemoveWalkingAgentScriptSlots();

// Fills and empties the look-at hooks of the skeleton layer (start-up row of movement).
bool InstallWalkAnimatorLookAtHooks();
void RemoveWalkAnimatorLookAtHooks();

// Fills and empties the walk-animator module's set-up, the chores' walk slots and the line player's
// talking query (start-up row of movement).
bool InstallWalkAnimatorModule();
void RemoveWalkAnimatorModule();

constexpr const char* MetaTypeNameOf(MetaTypeTag<WalkAnimator>)
{
    return "WalkAnimator";
}
template <>
MetaClassDescription* GetMetaClassDescription<WalkAnimator>();
