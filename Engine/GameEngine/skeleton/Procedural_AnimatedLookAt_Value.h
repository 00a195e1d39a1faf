#pragma once

// The axis-chore value of a look-at: when the look-at names an "X Axis Chore" or a "Y Axis Chore",
// each frame the left-right weight scrubs the X axis animation and the up-down weight the Y axis
// animation, from their start (weight -1) through their middle (0) to their end (1), and their
// whole-skeleton poses are mixed into the agent's pose, faded like the procedural value. While the
// look-at is off and its fade is over, both axes rest at their middle.
//
// Each axis plays on a controller of its own, a child of the look-at's controller (it completes
// with it and follows its play state); the axis values are contributions of the pose mixer this
// value holds (the pose mixer class cannot be derived from), under the axis controllers. One value
// per playing look-at controller, owned by its instance data. Main thread only.

#include <cstdint>

#include "animation/MixerHierarchyNode.h"
#include "animation/SkeletonPoseMixer.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "playback/PlaybackController.h"

class AnimOrChore;
class Chore;
class ChoreAgentInst;
class Procedural_LookAt;
class Procedural_LookAt_InstanceData;

class Procedural_AnimatedLookAt_Value : public MixerHierarchyNode, public WeakPointerID
{
public:
    static constexpr int32_t kPoseKind = 8;
    enum Axis : int32_t
    {
        eAxis_X,
        eAxis_Y,
    };

    // Makes the axis controllers of the look-at's axis resources under the instance's controller
    // and binds the axis values to the held mixer.
    Procedural_AnimatedLookAt_Value(Procedural_LookAt& lookAt, Procedural_LookAt_InstanceData& instance);
    // Kills both axis controllers.
    ~Procedural_AnimatedLookAt_Value() override;
    Procedural_AnimatedLookAt_Value(const Procedural_AnimatedLookAt_Value&) = delete;
    Procedural_AnimatedLookAt_Value& operator=(const Procedural_AnimatedLookAt_Value&) = delete;

    // A controller for a non-empty axis resource: a child of the instance's controller with the
    // resource's length and name and the chore resource's priority and no-pose flag; none for an
    // empty axis.
    static Ptr<PlaybackController> CreateAxisController(Procedural_LookAt_InstanceData& instance,
                                                        const AnimOrChore& axis);
    // Locks the axis resource on its controller and adds an animation's whole-pose values to the
    // mixer (its single-joint values gathered into one compound pose value). A chore plays on its
    // controller through a chore instance of its own, which makes the agent instance of the host's
    // chore agent (or the "default" one) with the look-at's agent-name remap; that agent
    // instance's whole-pose values are added.
    void BindAxisResource(Procedural_LookAt_InstanceData& instance, const AnimOrChore& axis,
                          PlaybackController* pController, Axis which);
    // An axis controller stopped: it is dropped with its values.
    void OnAxisControllerStopped(PlaybackController* pController);

    MetaClassDescription* GetValueClassDescription() const override;
    // Its own type description (the value's class, not the pose it computes).
    MetaClassDescription* GetMetaClassDescription() const override;
    // The held mixer's contributions decide whether the value takes part.
    void Refresh() override;
    bool RemoveValuesOfController(PlaybackController* pController) override;
    // Finds the controller's instance data and computes with the scene's scaled time step.
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override;

    // The computation for one instance: pOutput is the SkeletonPose; the fade steps once for
    // `frame`.
    void ComputeFor(Procedural_LookAt_InstanceData& instance, void* pOutput, PlaybackController* pController,
                    float time, const float* pContribution, float timeStep, int32_t frame, bool walkPoseController);

    PlaybackController* GetAxisController(Axis which) const
    {
        return which == eAxis_X ? mpXController.Get() : mpYController.Get();
    }
    const AnimationMixer<SkeletonPose>& GetMixer() const { return mMixer; }

    Procedural_LookAt* mpLookAt = nullptr;
    Ptr<PlaybackController> mpXController;
    Ptr<PlaybackController> mpYController;
    // The axis chores' agent instances (none for an animation axis).
    ChoreAgentInst* mpXAgentInst = nullptr;
    ChoreAgentInst* mpYAgentInst = nullptr;

private:
    // Both axes to the fraction `percent` of their length.
    void ParkAxes(float percent);
    void SetAxisTime(PlaybackController* pController, ChoreAgentInst* pAgentInst, float weight);
    void DropAxisController(Ptr<PlaybackController>& controller);
    // The agent instance the axis chore plays for the host, or null.
    ChoreAgentInst* BindAxisChore(Procedural_LookAt_InstanceData& instance, Chore& chore,
                                  PlaybackController* pController);

    AnimationMixer<SkeletonPose> mMixer;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Procedural_AnimatedLookAt_Value>)
{
    return "Procedural_AnimatedLookAt_Value";
}
template <>
MetaClassDescription* GetMetaClassDescription<Procedural_AnimatedLookAt_Value>();
