// The walk animator's frame: how far and which way its agent moved since the last frame (measured
// from the agent's placement, whatever moved it: a path mover, a physics move, a script), the speed
// its path asks for, the motion keys the blend graphs read as their parameters, then the graphs and
// the walk controllers.

#include <cmath>

#include "core/math/Quaternion.h"
#include "movement/AgentObjDataWalk.h"
#include "movement/PathMover.h"
#include "movement/WalkAnimator.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

namespace
{
constexpr float kRadiansToDegrees = 57.29577951308232f;

// The heading about the up axis, in radians, of a rotation's forward (+z) axis.
float WalkHeading(const Quaternion& rotation)
{
    const Vector3 forward = RotateVector(Vector3::Forward, rotation);
    return std::atan2(forward.x, forward.z);
}

// The turn from one heading to the next, the short way round.
float WalkHeadingStep(float from, float to)
{
    constexpr float kPi = 3.14159265358979f;
    float step = to - from;
    while (step > kPi)
        step -= 2.0f * kPi;
    while (step < -kPi)
        step += 2.0f * kPi;
    return step;
}
} // namespace

void WalkAnimator::UpdateAll(float dt)
{
    ForEachAgentObjData<WalkAnimator>([dt](WalkAnimator& walk) { walk.Update(dt); });
}

void WalkAnimator::Update(float dt)
{
    if (!std::isfinite(dt) || !(dt > 0.0f) || !mpAgent)
        return;
    PropertySet* props = mpAgent->GetAgentProps();
    const bool* enabled = props != nullptr ? props->GetKeyValue<bool>(PropertyKeys::WalkAnimatorEnabled) : nullptr;
    if (enabled != nullptr && !*enabled)
    {
        UpdateSwitchedOff();
        return;
    }
    SwitchOn();
    if (mbRefreshRequested)
    {
        // What drives the agent may have changed: the walk clips are played again from the keys.
        mbRefreshRequested = false;
        StopWalkControllers();
    }
    ReadAgentClips();
    MeasureMotion(dt);
    UpdateBlendGraphs(dt, mMotion.mbMoving, mMotion.mSpeed);
    UpdateWalkControllers(mMotion.mbMoving);
}

void WalkAnimator::SetPrevPos(const Vector3& position)
{
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    mPrevPos = position;
    mPrevQuat = node != nullptr ? node->GetGlobalTransform().mRot : Quaternion();
    mbHasPrevPlacement = true;
}

void WalkAnimator::MeasureMotion(float dt)
{
    Node* node = mpAgent->GetNode();
    if (node == nullptr)
        return;
    const Transform& placement = node->GetGlobalTransform();
    if (!mbHasPrevPlacement)
    {
        mPrevPos = placement.mTrans;
        mPrevQuat = placement.mRot;
        mbHasPrevPlacement = true;
    }
    // Motion in the ground plane, split along the agent's forward (+z) and right (+x) axes.
    Vector3 step = placement.mTrans - mPrevPos;
    step.y = 0.0f;
    const float heading = WalkHeading(placement.mRot);
    const float sinHeading = std::sin(heading);
    const float cosHeading = std::cos(heading);
    const float forwardStep = step.x * sinHeading + step.z * cosHeading;
    const float lateralStep = step.x * cosHeading - step.z * sinHeading;
    const float turn = WalkHeadingStep(WalkHeading(mPrevQuat), heading) * kRadiansToDegrees;

    Motion motion;
    motion.mSpeed = std::isfinite(step.Length()) ? step.Length() / dt : 0.0f;
    motion.mForwardVelocity = std::isfinite(forwardStep) ? forwardStep / dt : 0.0f;
    motion.mLateralVelocity = std::isfinite(lateralStep) ? lateralStep / dt : 0.0f;
    motion.mAngularVelocity = std::isfinite(turn) ? turn / dt : 0.0f;
    const PathMover* mover = node->GetObjData<PathMover>(Symbol());
    motion.mDesiredForwardVelocity =
        mover != nullptr && mover->IsPathing() ? mover->WalkSpeed() : motion.mForwardVelocity;
    motion.mbMoving = motion.mSpeed > kMovingSpeed;
    mMotion = motion;
    WriteMotionKeys(motion.mAngularVelocity * dt, motion.mForwardVelocity * dt);
    mPrevPos = placement.mTrans;
    mPrevQuat = placement.mRot;
}

void WalkAnimator::WriteMotionKeys(float angularStep, float forwardStep)
{
    PropertySet* props = mpAgent->GetAgentProps();
    if (props == nullptr)
        return;
    mForwardDistance += forwardStep;
    mAngularDistance += angularStep;
    const struct
    {
        const Symbol& key;
        float value;
    } rows[] = {
        {PropertyKeys::WalkAnimatorForwardVelocity, mMotion.mForwardVelocity},
        {PropertyKeys::WalkAnimatorDesiredForwardVelocity, mMotion.mDesiredForwardVelocity},
        {PropertyKeys::WalkAnimatorLateralVelocity, mMotion.mLateralVelocity},
        {PropertyKeys::WalkAnimatorAngularVelocity, mMotion.mAngularVelocity},
        {PropertyKeys::WalkAnimatorForwardDistance, mForwardDistance},
        {PropertyKeys::WalkAnimatorAngularDistance, mAngularDistance},
    };
    for (const auto& row : rows)
        props->SetKeyValue(row.key, row.value);
}
