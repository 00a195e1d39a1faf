#pragma once

// CompressedPathBlockingValue: the transform value a chore moves an agent with along a path while
// keeping it turned toward a focus. The path is its own transform track (the base class); a second
// track of focus keys says over time which agent (and bone, with an offset) the walker faces and how
// strongly its turn is damped. Each evaluation takes the path position and the wanted facing and
// turns the agent from its mover's current rotation toward that facing by a step that grows with the
// frame time (frame delta x damping, at most the whole way).
//
// Attached to a chore resource's controller, the value holds the controller's parent (the chore's
// controller) and samples at that controller's effective time instead of the time it is given, until
// the resource's controller stops.
//
// Main thread only (mixer evaluation and the playback update); only the held controller's count is
// atomic.

#include "animation/CompressedPathInfoKey.h"
#include "animation/KeyframedValue.h"
#include "animation/KeyframedValueInstantiations.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "playback/PlaybackController.h"

class FunctionBase;

class CompressedPathBlockingValue : public KeyframedValue<Transform>
{
public:
    using CompressedPathInfoKey = ::CompressedPathInfoKey;

    // The damping of a value without focus keys.
    static constexpr float kDefaultDamping = CompressedPathInfoKey::kDefaultDamping;
    // Facings whose quaternion components all differ by at most this count as one.
    static constexpr float kSameFacingTolerance = 0.001f;
    // Focus keys closer than this in time count as one instant.
    static constexpr float kSameKeyTimeTolerance = 0.000001f;

    CompressedPathBlockingValue() = default;
    // A copy takes the tracks and the agent name; it holds no controller (that belongs to the
    // attachment of the original).
    CompressedPathBlockingValue(const CompressedPathBlockingValue& other);
    CompressedPathBlockingValue& operator=(const CompressedPathBlockingValue& other);
    ~CompressedPathBlockingValue() override = default;

    // A plain transform track of the path keys alone.
    KeyframedValue<Transform>* Clone() const override;
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override;
    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectPointer() override { return this; }

    // Holds the controller's parent (releasing what was held) and hooks OnControllerStopped on the
    // controller's own stopped callbacks. Every call hooks once more.
    void AttachToController(PlaybackController* controller);
    void SetChoreController(PlaybackController* controller) { AttachToController(controller); }
    // Lets go of the held controller and unhooks one of its delegates from the stopping controller.
    void OnControllerStopped(PlaybackController* controller);
    // The stop delegate bound to this value (owner: the value itself unless another is given); null
    // when the delegate pool is exhausted.
    FunctionBase* MakeCallback(void* pOwner = nullptr);

    const Ptr<PlaybackController>& GetHeldController() const { return mpHeldController; }

    // The facing the focus track asks for at time t from a walker at `position` heading along
    // `forward`; `damping` becomes the governing key's damping (unchanged without focus keys).
    Quaternion Facing(float t, const Vector3& position, const Vector3& forward, float& damping) const;

    KeyframedValue<CompressedPathInfoKey> mCompressedPathInfoKeys;
    Symbol mAgentName;

private:
    Quaternion FacingFor(const CompressedPathInfoKey& key, const Vector3& position, const Vector3& forward) const;

    Ptr<PlaybackController> mpHeldController;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CompressedPathBlockingValue>)
{
    return "CompressedPathBlockingValue";
}
// Its base track, the focus track and the agent name (animation/CompressedPathBlockingValueDescription.cpp).
template <>
MetaClassDescription* GetMetaClassDescription<CompressedPathBlockingValue>();
