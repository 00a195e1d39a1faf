#pragma once

// ProceduralEyes ("eyes"): an animation whose three values turn the eyes (and a little of the head)
// towards the camera of the bottom visible scene, within a cone. The values drive "Eye L", "Eye R"
// and "Head" (single-joint transforms, kind 3); the rotation is measured in the frame of "Eye R"
// with its own rotation taken out. An eyes resource stores nothing: a new object always carries the
// constants below. Main thread (attach from chore playback, values from the mixers).

#include <cstdint>

#include "animation/AnimatedValueInterface.h"
#include "animation/Animation.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/object/WeakPtr.h"

class Agent;
class ProceduralEyes;

// The limits of the eyes' cone, in radians.
struct EyeLimits
{
    float mMaxYaw = 0.6981317f;   // 40 degrees to either side
    float mMaxUp = 0.61086524f;   // 35 degrees up
    float mMaxDown = 0.34906587f; // 20 degrees down
};

// The rotation that turns +z towards a direction given in the measured joint's frame, limited to the
// cone (the yaw's cosine is clamped before acos, the pitch's sine before asin).
Quaternion ComputeEyeRotation(const Vector3& direction, const EyeLimits& limits);

class Procedural_Eyes_Value : public AnimatedValueInterface<Transform>
{
public:
    // The rotation towards the camera; translation weight 0, rotation weight w x c with
    // w = min(10 c, 1) (or the fixed weight) and c the contribution.
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override;
    // The eyes' values are described as the look-at's procedural value.
    MetaClassDescription* GetMetaClassDescription() const override;

    bool mbScaleWeight = true;
    float mFixedWeight = 0.0f;
    ProceduralEyes* mpEyes = nullptr;
};

// The rotation weight of one eyes value for contribution c.
float EyeRotationWeight(float contribution, bool scaleWeight, float fixedWeight);

class ProceduralEyes : public Animation
{
public:
    static constexpr int32_t kEyeValueKind = 3;
    static constexpr float kLength = 1.0f;

    ProceduralEyes();
    ProceduralEyes(const ProceduralEyes&) = delete;
    ProceduralEyes& operator=(const ProceduralEyes&) = delete;
    ~ProceduralEyes() override;
    MetaClassDescription* GetMetaClassDescription() const override;

    // The eyes' rotation for the current host agent, camera and measured joint; the identity
    // without a host agent, its skeleton instance or the measured joint.
    Quaternion ComputeRotation() const;

    // Operation 14 of int32, float and bool (it only answers success).
    static void RegisterMetaOperations();

    WeakPtr<Agent> mpHostAgent;
    Procedural_Eyes_Value* mpFirstValue = nullptr;
    Procedural_Eyes_Value* mpSecondValue = nullptr;
    Procedural_Eyes_Value* mpThirdValue = nullptr;
    float mThirdValueWeight = 0.1f;
    EyeLimits mLimits;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ProceduralEyes>)
{
    return "ProceduralEyes";
}
template <>
MetaClassDescription* GetMetaClassDescription<ProceduralEyes>();

// The eyes' rows of the master type registration (its description and operation 14).
void ContributeEyesMetaTypes();
