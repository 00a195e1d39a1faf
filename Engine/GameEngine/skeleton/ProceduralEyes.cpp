#include "skeleton/ProceduralEyes.h"

#include <algorithm>
#include <cmath>

#include "animation/SkeletonPoseCompoundValue.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "skeleton/NodeFrameDirection.h"
#include "skeleton/Procedural_LookAt_Value.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
const char* const kEyeValueNames[] = {"Eye L", "Eye R", "Head"};
constexpr float kWeightScale = 10.0f;

// The camera's point: the bottom visible scene's current camera's agent, else the origin.
Vector3 EyesCameraPoint()
{
    Scene* scene = Scene::GetBottomScene();
    Camera* camera = scene != nullptr ? scene->GetCamera() : nullptr;
    Agent* agent = camera != nullptr ? camera->GetAgent() : nullptr;
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    return node != nullptr ? node->GetGlobalPosition() : Vector3::Zero;
}
} // namespace

Quaternion ComputeEyeRotation(const Vector3& direction, const EyeLimits& limits)
{
    const Vector3 level = SafeNormalize(Vector3(direction.x, 0.0f, direction.z));
    const float c = std::clamp(Dot(level, Vector3::Forward), -1.0f, 1.0f);
    float yaw = 0.0f;
    if (c < 1.0f)
    {
        yaw = std::min(std::acos(c), limits.mMaxYaw);
        if (direction.x < 0.0f)
            yaw = -yaw;
    }
    const float length = direction.LengthSquared() < 1e-20f ? 1.0f : direction.Length();
    float pitch = std::asin(std::clamp(direction.y / length, -1.0f, 1.0f));
    pitch = std::min(std::max(pitch, -limits.mMaxDown), limits.mMaxUp);
    if (!std::isfinite(yaw) || !std::isfinite(pitch))
        return Quaternion();
    Quaternion rotation;
    QuaternionFromEuler(rotation, -pitch, yaw, 0.0f);
    return rotation;
}

float EyeRotationWeight(float contribution, bool scaleWeight, float fixedWeight)
{
    const float weight = scaleWeight ? std::min(kWeightScale * contribution, 1.0f) : fixedWeight;
    return weight * contribution;
}

void Procedural_Eyes_Value::ComputeValue(void* pOutput, PlaybackController*, float, const float* pContribution)
{
    auto& output = *static_cast<Output*>(pOutput);
    const float c = pContribution != nullptr ? pContribution[0] : 0.0f;
    output.mValue.mRot = mpEyes != nullptr ? mpEyes->ComputeRotation() : Quaternion();
    output.mTransContribution = 0.0f;
    output.mRotContribution = EyeRotationWeight(c, mbScaleWeight, mFixedWeight);
}

MetaClassDescription* Procedural_Eyes_Value::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<Procedural_LookAt_Value>();
}

ProceduralEyes::ProceduralEyes()
{
    mLength = kLength;
    Procedural_Eyes_Value** slots[] = {&mpFirstValue, &mpSecondValue, &mpThirdValue};
    for (size_t i = 0; i < std::size(slots); ++i)
    {
        auto* value = new Procedural_Eyes_Value();
        value->mName = Symbol(kEyeValueNames[i]);
        value->SetMixFlags(kEyeValueKind);
        // Bound like an animation's joint values, which the whole-pose compound takes only when
        // homogeneous (their translations, here never weighted, in the bone frame).
        value->mFlags.Set(SkeletonPoseCompoundValue::eCompound_Homogeneous);
        value->mpEyes = this;
        *slots[i] = value;
        mValues.Push(Ptr<AnimationValueInterfaceBase>(value));
    }
    mpThirdValue->mbScaleWeight = false;
}

ProceduralEyes::~ProceduralEyes()
{
    // The animation part deletes the values.
    mpFirstValue = mpSecondValue = mpThirdValue = nullptr;
}

Quaternion ProceduralEyes::ComputeRotation() const
{
    Agent* host = mpHostAgent.Get();
    SkeletonInstance* instance = host != nullptr ? SkeletonInstance::FindForAgent(host) : nullptr;
    SklNodeData* joint = instance != nullptr ? instance->FindNodeData(mpSecondValue->mName) : nullptr;
    if (joint == nullptr)
        return Quaternion();
    const Vector3 direction = DirectionInNodeFrameWithRotation(joint->GetNode(), EyesCameraPoint(), Quaternion());
    return ComputeEyeRotation(direction, mLimits);
}
