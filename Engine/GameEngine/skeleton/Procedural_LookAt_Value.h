#pragma once

// The procedural value of a look-at: each frame it writes the look-at's rotation onto the host
// joint, faded by "Look-at Active". With the private node it is a single node transform (kind 3)
// named after the private node; without it, a whole-skeleton pose value (kind 8, "SkeletonPose")
// that writes the host joint's bone, whose index it caches per skeleton serial. One value per look
// resource, shared by every controller that plays it: each computation finds its instance data
// through the controller it is given.

#include <cstdint>

#include "animation/AnimatedValueInterface.h"
#include "core/math/Transform.h"
#include "core/object/WeakPtr.h"
#include "core/text/Symbol.h"

class Procedural_LookAt;
class Procedural_LookAt_InstanceData;

class Procedural_LookAt_Value : public AnimatedValueInterface<Transform>, public WeakPointerID
{
public:
    static constexpr int32_t kNodeKind = 3;
    static constexpr int32_t kPoseKind = 8;
    // A controller flag: an idle look-at computed under it hands its pose to the walk animator.
    static constexpr uint32_t kWalkPoseControllerFlag = 0x4000000;

    // Names the value and picks its kind for the look-at's host node and private-node choice.
    void NameForHost(const Procedural_LookAt& lookAt);

    MetaClassDescription* GetValueClassDescription() const override;
    // Finds the controller's instance data and computes with the scene's scaled time step.
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override;
    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectPointer() override { return this; }

    // The computation for one instance: pOutput is the SkeletonPose (kind 8) or the transform
    // output (kind 3); the fade steps once for `frame`.
    void ComputeFor(Procedural_LookAt_InstanceData& instance, void* pOutput, const float* pContribution, float timeStep,
                    int32_t frame, bool walkPoseController);

    Procedural_LookAt* mpLookAt = nullptr;
    Symbol mBoneName;
    uint32_t mBoneIndexStamp = 0;
    int32_t mBoneIndex = -1;

private:
    void WritePose(void* pOutput, const float* pContribution, const Transform& value, float weight);
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Procedural_LookAt_Value>)
{
    return "Procedural_LookAt_Value";
}
template <>
MetaClassDescription* GetMetaClassDescription<Procedural_LookAt_Value>();

// The procedural value's row of the master type registration.
void ContributeLookAtValueMetaTypes();
