// The path blocking value's evaluation (path position, focus facing, damped turn) and its hold on
// the chore's controller.

#include "animation/CompressedPathBlockingValue.h"

#include <cmath>

#include "animation/AnimationRoutingHooks.h"
#include "core/object/FunctionBase.h"
#include "core/thread/FrameTimer.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

namespace
{
const Vector3 kPathForwardAxis(0.0f, 0.0f, 1.0f);

// The living agent of that name in the bottom scene, or null.
Agent* FindBottomSceneAgent(const Symbol& name)
{
    Scene* scene = Scene::GetBottomScene();
    SceneAgentInfo* info = scene != nullptr ? scene->FindAgentInfo(name) : nullptr;
    return info != nullptr ? info->mpAgent.Get() : nullptr;
}

// The rotation that looks along the direction, normalised first (a near-zero direction counts as
// of unit length); the identity when the direction cannot be made a unit vector.
Quaternion LookAlong(Vector3 direction)
{
    direction.Normalize();
    Quaternion facing;
    QuaternionFromDirection(facing, direction);
    return facing;
}

bool SameFacing(const Quaternion& a, const Quaternion& b)
{
    constexpr float tolerance = CompressedPathBlockingValue::kSameFacingTolerance;
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
}
} // namespace

CompressedPathBlockingValue::CompressedPathBlockingValue(const CompressedPathBlockingValue& other)
    : KeyframedValue<Transform>(other), mCompressedPathInfoKeys(other.mCompressedPathInfoKeys),
      mAgentName(other.mAgentName)
{
}

CompressedPathBlockingValue& CompressedPathBlockingValue::operator=(const CompressedPathBlockingValue& other)
{
    if (this != &other)
    {
        KeyframedValue<Transform>::operator=(other);
        mCompressedPathInfoKeys = other.mCompressedPathInfoKeys;
        mAgentName = other.mAgentName;
    }
    return *this;
}

KeyframedValue<Transform>* CompressedPathBlockingValue::Clone() const
{
    return new (std::nothrow) KeyframedValue<Transform>(*this);
}

MetaClassDescription* CompressedPathBlockingValue::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<CompressedPathBlockingValue>();
}

void CompressedPathBlockingValue::ComputeValue(void* pOutput, PlaybackController* pController, float time,
                                               const float* pContribution)
{
    if (mSamples.GetSize() == 0)
        return;
    Agent* agent = FindBottomSceneAgent(mAgentName);
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    if (node == nullptr)
        return;
    const float t = mpHeldController ? mpHeldController->mEffectiveTime : time;

    Output path;
    KeyframedValue<Transform>::ComputeValue(&path, pController, t, pContribution);
    const Transform& p = path.mValue;
    const Vector3 forward = RotateVector(kPathForwardAxis, p.mRot);
    float damping = kDefaultDamping;
    const Quaternion facing = Facing(t, p.mTrans, forward, damping);

    // The path position, carried from the node's parent space to the node's own.
    const Transform local(facing, p.mTrans);
    const Transform placed =
        Transform::Multiply(local, Transform::Relative(node->mLocalXform, node->GetGlobalTransform()));

    Quaternion current;
    auto rotationOf = GetAnimationRoutingHooks().mover.rotation;
    if (rotationOf == nullptr || !rotationOf(agent, current))
        return;
    float step = FrameTimer::GetFrameDelta() * damping;
    if (step > 1.0f)
        step = 1.0f;
    Quaternion turned;
    Slerp(turned, current, facing, step);
    turned.Normalize();

    Output& output = *static_cast<Output*>(pOutput);
    output.mValue.mRot = turned;
    output.mValue.mTrans = placed.mTrans;
    SetComputedContribution(output, *pContribution);
}

Quaternion CompressedPathBlockingValue::Facing(float t, const Vector3& position, const Vector3& forward,
                                               float& damping) const
{
    const DCArray<KeyframedValue<CompressedPathInfoKey>::Sample>& keys = mCompressedPathInfoKeys.mSamples;
    const int32_t n = keys.GetSize();
    if (n == 0)
        return LookAlong(forward);
    int32_t i = 1;
    while (i < n && t >= keys[i].mTime)
        ++i;
    const auto& key = keys[i - 1];
    damping = key.mValue.mfDampingFactor;
    const Quaternion first = FacingFor(key.mValue, position, forward);
    if (i - 1 >= n - 1 || t < key.mTime)
        return first;
    const auto& next = keys[i];
    if (std::fabs(key.mTime - next.mTime) <= kSameKeyTimeTolerance)
        return first;
    const Quaternion second = FacingFor(next.mValue, position, forward);
    if (SameFacing(first, second))
        return first;

    KeyframedValue<Quaternion> turn;
    turn.AddSample(key.mTime, first, key.mTangentMode);
    turn.AddSample(next.mTime, second, next.mTangentMode);
    AnimatedValueOutput<Quaternion> turned;
    turn.Compute(turned, nullptr, t, 1.0f);
    return turned.mValue;
}

Quaternion CompressedPathBlockingValue::FacingFor(const CompressedPathInfoKey& key, const Vector3& position,
                                                  const Vector3& forward) const
{
    if (!key.mFocusAgentName.IsEmpty())
    {
        if (Agent* focusAgent = FindBottomSceneAgent(key.mFocusAgentName))
        {
            // The focus bone would be found on the agent's skeleton instance (its extra node, else
            // its bone node); agents carry no skeleton instance yet, so every bone falls back to
            // the agent's node, as a missing bone does.
            if (Node* node = focusAgent->GetNode())
            {
                const Transform& g = node->GetGlobalTransform();
                const Vector3 focus = g.mTrans + RotateVector(key.mFocusAgentOffset, g.mRot);
                return LookAlong(focus - position);
            }
        }
    }
    return LookAlong(forward);
}

void CompressedPathBlockingValue::AttachToController(PlaybackController* controller)
{
    if (controller == nullptr)
        return;
    // Assigning raises the parent's count before it lowers the count of what was held.
    mpHeldController = controller->GetParent();
    FunctionBase* stop = MakeCallback();
    if (stop != nullptr && !controller->GetStoppedCallbacks().AddCallback(stop))
        delete stop;
}

void CompressedPathBlockingValue::OnControllerStopped(PlaybackController* controller)
{
    mpHeldController = nullptr;
    if (controller == nullptr)
        return;
    MethodOptimizedImpl<CompressedPathBlockingValue, PlaybackController*> own(
        this, &CompressedPathBlockingValue::OnControllerStopped);
    controller->GetStoppedCallbacks().RemoveCallback(&own);
}

FunctionBase* CompressedPathBlockingValue::MakeCallback(void* pOwner)
{
    return NewMethodDelegate<CompressedPathBlockingValue, PlaybackController*>(
        this, &CompressedPathBlockingValue::OnControllerStopped, pOwner);
}
