// The navigation camera: its two values, copies, binding to an agent, the navigation animation,
// orbit bounds, and the module's set-up step.

#include "movement/NavCam.h"

#include <cmath>
#include <new>

#include "animation/AnimationManager.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreAgentInst.h"
#include "core/diag/Diagnostics.h"
#include "movement/Mover.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"

namespace
{
// The two values every navigation camera plays, each a new heap value owned by the camera's
// animation; a copy takes the values (and the contribution) of `pSource` when given.
SingleValue<Transform>* NewNavCamTransformValue(const SingleValue<Transform>* pSource)
{
    auto* value = new (std::nothrow) SingleValue<Transform>();
    if (value == nullptr)
        return nullptr;
    value->mName = Symbol("absoluteNode");
    value->SetMixFlags(NavCam::kTransformKind);
    value->mFlags.Set(NavCam::kAbsoluteNodeFlag);
    if (pSource != nullptr)
        value->mValue = pSource->mValue;
    return value;
}

SingleContributionValue<float>* NewNavCamFOVValue(const SingleContributionValue<float>* pSource)
{
    auto* value = new (std::nothrow) SingleContributionValue<float>();
    if (value == nullptr)
        return nullptr;
    value->mName = Symbol("Field of View");
    value->SetMixFlags(NavCam::kFieldOfViewKind);
    value->mFlags.Set(eAnimValue_TransientTarget);
    value->mContribution = 0.0f;
    if (pSource != nullptr)
    {
        value->mValue = pSource->mValue;
        value->mContribution = pSource->mContribution;
    }
    return value;
}

bool IsFinitePolar(const Polar& p)
{
    return std::isfinite(p.mR) && std::isfinite(p.mTheta) && std::isfinite(p.mPhi);
}

float CameraFieldOfView(const Camera* camera)
{
    return camera->GetFOV() * camera->GetFOVScale();
}
} // namespace

LinkedList<NavCam, 0>& NavCam::AllNavCams()
{
    static LinkedList<NavCam, 0> sList;
    return sList;
}

NavCam::NavCam()
{
    mMode.mVal = eLookAt;
    mpTransformValue = NewNavCamTransformValue(nullptr);
    mpFOVValue = NewNavCamFOVValue(nullptr);
    if (mpTransformValue != nullptr)
        mValues.Push(Ptr<AnimationValueInterfaceBase>(mpTransformValue));
    if (mpFOVValue != nullptr)
        mValues.Push(Ptr<AnimationValueInterfaceBase>(mpFOVValue));
    AllNavCams().AddTail(this);
}

NavCam::NavCam(const NavCam& other)
    : Animation(), ListNode<NavCam, 0>(), ObjOwner(other), mpAgent(other.mpAgent), mMode(other.mMode),
      mHomePos(other.mHomePos), mbTargetResolved(other.mbTargetResolved), mTargetAgentName(other.mTargetAgentName),
      mTargetNodeName(other.mTargetNodeName), mpTarget(other.mpTarget), mTargetOffset(other.mTargetOffset),
      mpCamera(other.mpCamera), mpController(other.mpController), mInterestingAgents(other.mInterestingAgents),
      mbAlwaysActive(other.mbAlwaysActive), mbResetOnActivate(other.mbResetOnActivate),
      mbResetPending(other.mbResetPending), mbMoving(other.mbMoving), mhNavCamAnim(other.mhNavCamAnim),
      mAnimationTime(other.mAnimationTime), mAnimationMinTime(other.mAnimationMinTime),
      mAnimationMaxTime(other.mAnimationMaxTime), mHorizontalTriggerPercentage(other.mHorizontalTriggerPercentage),
      mVerticalTriggerPercentage(other.mVerticalTriggerPercentage), mDampenValue(other.mDampenValue),
      mbLocked(other.mbLocked), mMinMoveAmount(other.mMinMoveAmount), mMinRotateAmount(other.mMinRotateAmount),
      mOrbitPos(other.mOrbitPos), mOrbitMax(other.mOrbitMax), mOrbitMin(other.mOrbitMin),
      mbOrbitRelative(other.mbOrbitRelative), mDynConvReferenceAgent(other.mDynConvReferenceAgent),
      mDynConvDistance(other.mDynConvDistance), mOrbitFlags(other.mOrbitFlags), mPendingOrbitPos(other.mPendingOrbitPos)
{
    // The two values are the copy's own: sharing them would leave one camera writing into, and
    // finally freeing, the other's values.
    mpTransformValue = NewNavCamTransformValue(other.mpTransformValue);
    mpFOVValue = NewNavCamFOVValue(other.mpFOVValue);
    if (mpTransformValue != nullptr)
        mValues.Push(Ptr<AnimationValueInterfaceBase>(mpTransformValue));
    if (mpFOVValue != nullptr)
        mValues.Push(Ptr<AnimationValueInterfaceBase>(mpFOVValue));
    mName = other.mName;
    mLength = other.mLength;
    // A navigation animation that lives in the source's chore instance goes with the source.
    if (other.mpChoreAgentInst == nullptr)
    {
        mpNavAnimation = other.mpNavAnimation;
        mpAnimTransformValue = other.mpAnimTransformValue;
        mpAnimFOVValue = other.mpAnimFOVValue;
    }
    AllNavCams().AddTail(this);
}

NavCam::~NavCam()
{
    mpTarget = nullptr;
    SetAnimation(AnimOrChore());
    SetAgent(Ptr<Agent>());
    AllNavCams().Remove(this);
}

void NavCam::SetAgent(const Ptr<Agent>& agent)
{
    mOrbitFlags = 0;
    if (mpController)
    {
        Ptr<PlaybackController> controller = mpController;
        mpController = nullptr;
        controller->Kill();
    }
    if (mpAgent)
        if (PropertySet* props = mpAgent->GetAgentProps())
            RemoveNavCamKeyCallbacks(this, *props);
    mpAgent = agent;
    if (!mpAgent)
        return;

    Node* node = mpAgent->GetNode();
    mpCamera = node != nullptr ? node->GetObjData<Camera>(Symbol()) : nullptr;

    mpController = PlaybackController::New();
    if (mpController)
    {
        String name = mpAgent->GetName();
        name += " - Internal NavCam controller";
        mpController->SetName(Symbol(name.c_str()));
        mpController->SetPriority(kControllerPriority);
        mpController->SetLength(1.0f);
        mpController->mFlags.Set(PlaybackController::eController_Looping);
        mpController->Stop();
    }

    if (node != nullptr && mpTransformValue != nullptr)
        mpTransformValue->mValue = node->GetGlobalTransform();
    if (mpAnimFOVValue != nullptr && mpCamera != nullptr && mpFOVValue != nullptr)
        mpFOVValue->mValue = CameraFieldOfView(mpCamera);

    if (PropertySet* props = mpAgent->GetAgentProps())
    {
        AddNavCamKeyCallbacks(this, *props);
        props->CallAllCallbacks(this);
    }

    AnimationManager* manager = AnimationManager::GetOrCreate(mpAgent.Get());
    if (manager != nullptr && mpController)
    {
        manager->SetAgent(mpAgent.Get());
        manager->ApplyAnimation(mpController, this, AnimationManager::eApply_All, Handle<TransitionMap>());
    }
}

void NavCam::SetAnimation(AnimOrChore value)
{
    mpNavAnimation = nullptr;
    mpAnimTransformValue = nullptr;
    mpAnimFOVValue = nullptr;
    delete mpChoreAgentInst;
    mpChoreAgentInst = nullptr;
    if (mpFOVValue != nullptr)
        mpFOVValue->mContribution = 0.0f;

    // The camera's own copy starts unlocked and takes locks of its own below: the value it was
    // handed keeps (and releases) the locks it came with.
    mhNavCamAnim.Clear();
    mhNavCamAnim.mhAnim = value.mhAnim;
    mhNavCamAnim.mhChore = value.mhChore;

    Animation* animation = mhNavCamAnim.mhAnim.GetObject();
    Chore* chore = animation == nullptr ? mhNavCamAnim.mhChore.GetObject() : nullptr;
    if (animation == nullptr && chore == nullptr)
        return;
    mhNavCamAnim.Lock();

    if (animation != nullptr)
        mpNavAnimation = animation;
    else
        AdoptChoreAnimation(*chore);

    if (mpNavAnimation != nullptr)
    {
        if (mpController)
            mpController->SetLength(mpNavAnimation->mLength);
        mpAnimTransformValue =
            mpNavAnimation->FindValue(Symbol("absoluteNode"), ::GetMetaClassDescription<Transform>(), 0, 0);
        mpAnimFOVValue = mpNavAnimation->FindValue(Symbol("Field of View"), ::GetMetaClassDescription<float>(), 0, 0);
        if (mpAnimTransformValue == nullptr)
            EngineLog(LogLevel::Ordinary, nullptr, "NavCam: navigation animation %s has no absoluteNode\n",
                      mhNavCamAnim.GetName().AsString());
        if (mpAnimFOVValue != nullptr && mpCamera != nullptr && mpFOVValue != nullptr)
        {
            mpFOVValue->mValue = CameraFieldOfView(mpCamera);
            mpFOVValue->mContribution = 1.0f;
        }
    }
    mbMoving = true;
}

void NavCam::AdoptChoreAnimation(Chore& chore)
{
    // The chore agent named like the camera agent, else "default", else the first one.
    int32_t index = mpAgent ? chore.FindAgentIndex(mpAgent->GetNameSymbol()) : -1;
    if (index < 0)
        index = chore.FindAgentIndex(Symbol("default"));
    if (index < 0 && chore.GetNumAgents() > 0)
        index = 0;
    if (index < 0)
        return;
    Ptr<ChoreAgentInst> instance;
    chore.CreateAgentInstance(instance, Ptr<ChoreAgent>(chore.GetAgent(index)), mpAgent, mpController, nullptr);
    mpChoreAgentInst = instance.Get();
    if (mpChoreAgentInst != nullptr)
        mpNavAnimation = &mpChoreAgentInst->mAnimation;
}

void NavCam::SetAnimationTime(float time)
{
    if (std::isnan(time))
        return;
    const float length = mpController ? mpController->mLength : 0.0f;
    mAnimationTime = time < 0.0f ? 0.0f : (time >= length ? length : time);
    if (mpController)
        mpController->SetTime(mAnimationTime);
}

void NavCam::SetOrbitOffset(Polar& offset)
{
    if (!IsFinitePolar(offset))
        return;
    if ((mOrbitFlags & (eOrbit_MinReceived | eOrbit_MaxReceived)) != (eOrbit_MinReceived | eOrbit_MaxReceived))
    {
        mPendingOrbitPos = offset;
        return;
    }
    auto clamp = [](float v, float lo, float hi) {
        v = v < lo ? lo : v;
        return v >= hi ? hi : v;
    };
    mOrbitPos.mR = clamp(offset.mR, mOrbitMin.mR, mOrbitMax.mR);
    mOrbitPos.mTheta = clamp(offset.mTheta, mOrbitMin.mTheta, mOrbitMax.mTheta);
    mOrbitPos.mPhi = clamp(offset.mPhi, mOrbitMin.mPhi, mOrbitMax.mPhi);
    mOrbitFlags |= eOrbit_Applied;
}

void NavCam::SetOrbitMin(Polar& bound)
{
    if (!IsFinitePolar(bound))
        return;
    mOrbitMin = bound;
    mOrbitFlags |= eOrbit_MinReceived;
}

void NavCam::SetOrbitMax(Polar& bound)
{
    if (!IsFinitePolar(bound))
        return;
    mOrbitMax = bound;
    mOrbitFlags |= eOrbit_MaxReceived;
}

Camera* NavCam::GetCamera() const
{
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    if (Camera* own = node != nullptr ? node->GetObjData<Camera>(Symbol()) : nullptr)
        return own;
    Agent* target = mpTarget.Get();
    Scene* scene = target != nullptr ? target->GetScene() : nullptr;
    return scene != nullptr ? scene->GetCamera() : nullptr;
}

Vector3 PolarToVector3(const Polar& polar)
{
    // (0, 0, r) turned by phi about -x: y = r sin(phi), z = r cos(phi); then by theta about +y.
    const float y = polar.mR * std::sin(polar.mPhi);
    const float z0 = polar.mR * std::cos(polar.mPhi);
    return Vector3(z0 * std::sin(polar.mTheta), y, z0 * std::cos(polar.mTheta));
}

NavCam* GetAgentNavCam(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<NavCam>(Symbol()) : nullptr;
}

void SetupNavCamModule(Agent* pAgent)
{
    if (pAgent == nullptr || pAgent->GetNode() == nullptr || !AgentHasModule(pAgent, ModuleId::NavCam) ||
        !AgentHasModule(pAgent, ModuleId::Camera) || GetAgentNavCam(pAgent) != nullptr)
        return;
    Node* node = pAgent->GetNode();
    if (Mover* mover = node->GetOrCreateObjData<Mover>(Symbol()))
        mover->SetAgent(pAgent);
    if (AnimationManager* manager = node->GetOrCreateObjData<AnimationManager>(Symbol()))
        manager->SetAgent(pAgent);
    NavCam* navCam = new NavCam();
    if (navCam == nullptr)
        return;
    if (!node->AddObjData(Symbol(), navCam))
    {
        delete navCam;
        return;
    }
    navCam->SetAgent(Ptr<Agent>(pAgent));
}

bool InstallNavCamModule()
{
    SetAgentModuleSetup(ModuleId::NavCam, &SetupNavCamModule);
    return true;
}

void RemoveNavCamModule()
{
    SetAgentModuleSetup(ModuleId::NavCam, nullptr);
}
