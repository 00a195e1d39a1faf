#pragma once

// A wrapper around an agent's absolute transform value that a chore places in the mixer instead of
// the bare value. It lets the wrapped value compute as usual and then applies the chore's offset
// transform before the result, when the chore supplies one and the agent hangs where the chore
// expects it. It takes the wrapped value's name and flags, so the mixer treats it like that value;
// as a hierarchy node it hears when the wrapped value becomes dirty.
//
// The binding lasts until the controller given at set-up stops: then the wrapped value is released
// and the offset dropped. Main thread only.

#include "animation/MixerHierarchyNode.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/String.h"
#include "playback/PlaybackController.h"
#include "scene/agent/Agent.h"

class Node;
class BlockingStopDelegate;

class BlockingValue : public MixerHierarchyNode
{
public:
    BlockingValue() = default;
    // A copy shares the wrapped value but never releases it and hears no controller.
    BlockingValue(const BlockingValue& other);
    BlockingValue& operator=(const BlockingValue&) = delete;
    ~BlockingValue() override;

    // Binds the wrapper; the controller reference passed in is consumed.
    void Setup(const String& agentName, AnimationValueInterfaceBase* pChild, AnimationValueInterfaceBase* pOffset,
               AnimationValueInterfaceBase* pAttachment, Ptr<PlaybackController> controller);

    // Ends the binding: the wrapped value is released and the offset dropped.
    void OnControllerStopped(PlaybackController* pController);

    // Where an agent hangs, as the chore names it: the start node's name continued with its agent's
    // name, once some node from the start node upwards has a non-identity local transform; 0 when
    // none has, or the start node is missing or belongs to no agent.
    static Symbol GetAttachmentKey(const Node* pStartNode);

    // Passes a computation straight to the wrapped value.
    void ComputeChildValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution);

    MixerHierarchyNode* AsHierarchyNode() override { return this; }
    MetaClassDescription* GetValueClassDescription() const override;
    void Refresh() override;
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override;
    MetaClassDescription* GetMetaClassDescription() const override;

    AnimationValueInterfaceBase* mpChildValue = nullptr;
    AnimationValueInterfaceBase* mpOffsetValue = nullptr;
    AnimationValueInterfaceBase* mpAttachmentValue = nullptr;
    Ptr<PlaybackController> mpParentController;
    // Agents are not counted: the wrapper only hears of the agent's end, and reads no agent after it
    // (as if it had found none).
    WeakPtr<Agent> mpAgent;

private:
    friend class BlockingStopDelegate;

    void ReleaseChild();
    void ForgetStopDelegate();

    // Whether this wrapper releases the wrapped value (the bound original, never a copy).
    bool mbOwnsChild = false;
    // The controller whose stopped ring holds the delegate, while it does.
    PlaybackController* mpStopController = nullptr;
    BlockingStopDelegate* mpStopDelegate = nullptr;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<BlockingValue>)
{
    return "BlockingValue";
}
template <>
MetaClassDescription* GetMetaClassDescription<BlockingValue>();
