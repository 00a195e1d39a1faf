#pragma once

// NavCam: the navigation camera, the agent module that moves a camera agent by itself. It keeps a
// target agent in view (looking at it, orbiting it, or following a navigation animation at the time
// that frames it best), stands at a home position, at the scene's stored location, or beside a
// two-person conversation. Every setting is a key of the agent's property set ("NavCam - ..."), so
// designers, chores and scripts steer it by writing keys.
//
// It never writes the camera's node or field of view itself: it is an Animation of two values of its
// own, the "absoluteNode" transform and the "Field of View" float, played on the camera agent by an
// internal controller at priority -1000, so any chore or animation of higher priority on the camera
// wins. Each frame the update (NavCamUpdate.cpp) writes the wanted placement into the two values.
//
// A navigation camera lives on its agent's node (type NavCam, empty name) from the module's set-up
// until the agent goes. Every one sits in a global list in construction order. Main thread only.

#include <cmath>
#include <cstdint>

#include "animation/AnimOrChore.h"
#include "animation/Animation.h"
#include "animation/Polar.h"
#include "animation/SingleValue.h"
#include "animation/TransformKeyRules.h"
#include "containers/DCArray.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/memory/PooledAllocation.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/String.h"
#include "meta/EnumWrapperTables.h"
#include "meta/MetaFwd.h"
#include "meta/ObjOwner.h"
#include "movement/SingleContributionValue.h"
#include "playback/PlaybackController.h"

class Agent;
class Camera;
class ChoreAgentInst;
class PropertySet;
class ResourceConcreteLocation;

class NavCam : public Animation, public ListNode<NavCam, 0>, public ObjOwner
{
public:
    POOLED_ALLOCATION("NavCam")

    enum Mode : int32_t
    {
        eNone = 1,
        eLookAt = 2,
        eOrbit = 3,
        eAnimation_Track = 4,
        eAnimation_Time = 5,
        eAnimation_Pos_ProceduralLookAt = 6,
        eScenePosition = 7,
        eDynamicConversationCamera = 8,
    };

    // Bits of mOrbitFlags.
    enum : int32_t
    {
        eOrbit_MinReceived = 0x1,
        eOrbit_MaxReceived = 0x2,
        eOrbit_Applied = 0x4,
    };

    // The value kinds and flags the animation manager routes the two values by: the transform goes
    // to the agent's node (absolute, not root motion), the field of view to the agent's transient
    // "Field of View" key.
    static constexpr uint32_t kTransformKind = 4;
    static constexpr uint32_t kFieldOfViewKind = 5;
    static constexpr uint32_t kAbsoluteNodeFlag = 0x80000;
    static constexpr int32_t kControllerPriority = -1000;

    NavCam();
    // Copies every setting; the two values and the camera are shared with the source, the
    // controller and the agent are counted again. The navigation animation is copied unlocked (the
    // copy takes locks of its own when it is set) and the copy joins the global list.
    NavCam(const NavCam& other);
    NavCam& operator=(const NavCam&) = delete;
    ~NavCam() override;

    MetaClassDescription* GetMetaClassDescription() const override;

    // Binds to the agent (null: unbinds): a new internal controller, the key callbacks fired once,
    // the camera's own animation applied under the controller.
    void SetAgent(const Ptr<Agent>& agent);
    // The navigation animation, or a chore whose camera agent's animation serves as one.
    void SetAnimation(AnimOrChore value);
    // Clamped to [0, the controller's length]; the controller's time follows.
    void SetAnimationTime(float time);
    void SetOrbitOffset(Polar& offset);
    void SetOrbitMin(Polar& bound);
    void SetOrbitMax(Polar& bound);

    // The agent node's camera; without one, the current camera of the target's scene; else null.
    Camera* GetCamera() const;

    // --- Frame update (NavCamUpdate.cpp) ------------------------------------------------------------
    // Every navigation camera of the global list, first to last.
    static void UpdateAll();
    // The frame step of this camera: skipped without a camera or while its camera is not current.
    void UpdateOne();
    void Update();
    // The next update snaps; with the flag it runs at once.
    void Settle(bool bSnap);
    // Every navigation camera snaps at its next update, and the next frame is not drawn.
    static void ResetAll();
    // The navigation animation's time at which the target point is best framed.
    float FindBestAnimationTime(const Vector3& targetPoint);
    // The base field of view moved toward the navigation value by the controller's contribution.
    static float SampleFOV(AnimationValueInterfaceBase* pValue, float base, PlaybackController* pController);

    static LinkedList<NavCam, 0>& AllNavCams();

    // --- Key callbacks (NavCamKeys.cpp) ---------------------------------------------------------------
    // A number that is not finite (in any component) is refused: the member keeps its value, so
    // that no key can make the placement NaN.
    template <float NavCam::*Member>
    void StoreFiniteFloat(float value)
    {
        if (std::isfinite(value))
            this->*Member = value;
    }
    template <Vector3 NavCam::*Member>
    void StoreFiniteVector(const Vector3& value)
    {
        if (IsFinite(value))
            this->*Member = value;
    }
    template <bool NavCam::*Member>
    void StoreBool(bool value)
    {
        this->*Member = value;
    }
    void SetMode(NavCam_EnumMode mode) { mMode = mode; }
    void SetTargetAgentName(const String& name);
    void SetTargetNodeName(const String& name);
    void SetInterestingAgents(DCArray<String>& agents) { mInterestingAgents = agents; }
    void SetResetOnActivate(bool bReset);
    void SetDynConvReferenceAgent(String name) { mDynConvReferenceAgent = name; }
    void SetAlwaysActive(const bool& bAlways) { mbAlwaysActive = bAlways; }

    Ptr<Agent> mpAgent;
    NavCam_EnumMode mMode;
    Vector3 mHomePos;
    bool mbTargetResolved = false;
    String mTargetAgentName;
    String mTargetNodeName;
    WeakPtr<Agent> mpTarget;
    Vector3 mTargetOffset;
    Camera* mpCamera = nullptr;
    Ptr<PlaybackController> mpController;
    SingleValue<Transform>* mpTransformValue = nullptr;
    SingleContributionValue<float>* mpFOVValue = nullptr;
    DCArray<String> mInterestingAgents;
    bool mbAlwaysActive = false;
    bool mbResetOnActivate = true;
    bool mbResetPending = true;
    bool mbMoving = false;
    AnimOrChore mhNavCamAnim;
    Animation* mpNavAnimation = nullptr;
    float mAnimationTime = 0.0f;
    float mAnimationMinTime = 0.0f;
    float mAnimationMaxTime = 1000.0f;
    AnimationValueInterfaceBase* mpAnimTransformValue = nullptr;
    AnimationValueInterfaceBase* mpAnimFOVValue = nullptr;
    float mHorizontalTriggerPercentage = 0.25f;
    float mVerticalTriggerPercentage = 0.25f;
    float mDampenValue = 5.0f;
    bool mbLocked = false;
    float mMinMoveAmount = 0.1f;
    float mMinRotateAmount = 1.5f;
    Polar mOrbitPos;
    Polar mOrbitMax;
    Polar mOrbitMin;
    bool mbOrbitRelative = false;
    String mDynConvReferenceAgent;
    float mDynConvDistance = 0.0f;
    int32_t mOrbitFlags = 0;
    Polar mPendingOrbitPos;

    // The chore agent instance that supplies the navigation animation, null for none.
    const ChoreAgentInst* GetNavChoreAgentInst() const { return mpChoreAgentInst; }

private:
    // The chore agent instance whose animation is the navigation animation (owned), or null.
    ChoreAgentInst* mpChoreAgentInst = nullptr;

    void AdoptChoreAnimation(Chore& chore);
};

// Animations are not counted: a navigation camera's animation lives as long as the camera.
inline void PtrModifyRefCount(NavCam*, int) {}

// The key callbacks of the module, attached to and removed from the agent's property set.
void AddNavCamKeyCallbacks(NavCam* pNavCam, PropertySet& props);
void RemoveNavCamKeyCallbacks(NavCam* pNavCam, PropertySet& props);

// The module: its defaults written into a property set, its file, and its set-up step.
void WriteNavCamModuleDefaults(PropertySet& props);
bool RegisterNavCamModule(const Ptr<ResourceConcreteLocation>& location);
void SetupNavCamModule(Agent* pAgent);
bool InstallNavCamModule();
void RemoveNavCamModule();
void RegisterNavCamTypes();
// The agent's navigation camera, null when it has none.
NavCam* GetAgentNavCam(Agent* pAgent);

// Polar::ToVector3: (0, 0, mR) turned by mPhi about (-1, 0, 0), then by mTheta about (0, 1, 0).
Vector3 PolarToVector3(const Polar& polar);

constexpr const char* MetaTypeNameOf(MetaTypeTag<NavCam>)
{
    return "NavCam";
}
template <>
MetaClassDescription* GetMetaClassDescription<NavCam>();
