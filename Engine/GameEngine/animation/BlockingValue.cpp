#include "animation/BlockingValue.h"

#include "animation/AnimatedValueDescriber.h"
#include "animation/AnimationMixerBase.h"
#include "core/math/Transform.h"
#include "core/object/FunctionBase.h"
#include "meta/ComputedValue.h"
#include "meta/MetaDescriptionTables.h"
#include "scene/agent/Node.h"

// The stopped-ring entry of a bound wrapper. The ring owns it; whichever side goes first cuts the
// link, so neither the wrapper nor the controller is touched after it is gone.
class BlockingStopDelegate final : public MethodImplBase<PlaybackController*>
{
public:
    explicit BlockingStopDelegate(BlockingValue* pOwner) : mpOwner(pOwner) {}
    ~BlockingStopDelegate() override
    {
        if (mpOwner != nullptr)
            mpOwner->ForgetStopDelegate();
    }

    bool Equals(const FunctionBase* pOther) const override
    {
        const auto* other = dynamic_cast<const BlockingStopDelegate*>(pOther);
        return other != nullptr && other->mpOwner == mpOwner;
    }
    void* GetObject() const override { return mpOwner; }
    void Call(const void* pArg) override { Run(pArg); }
    void Call(const void* pArg, MetaClassDescription*) override { Run(pArg); }

    POOLED_ALLOCATION("MethodOptimizedImpl")

    BlockingValue* mpOwner;

private:
    // The call removes (and deletes) this delegate: nothing of it is read after.
    void Run(const void* pArg) const
    {
        BlockingValue* owner = mpOwner;
        PlaybackController* firing = pArg != nullptr ? *static_cast<PlaybackController* const*>(pArg) : nullptr;
        if (owner != nullptr)
            owner->OnControllerStopped(firing);
    }
};

namespace
{
bool IsIdentityLocal(const Transform& xform)
{
    const Quaternion& r = xform.mRot;
    return r.x == 0.0f && r.y == 0.0f && r.z == 0.0f && r.w == 1.0f && xform.mTrans.LengthSquared() < 1e-8f;
}
} // namespace

BlockingValue::BlockingValue(const BlockingValue& other)
    : MixerHierarchyNode(other), mpChildValue(other.mpChildValue), mpOffsetValue(other.mpOffsetValue),
      mpAttachmentValue(other.mpAttachmentValue), mpParentController(other.mpParentController), mpAgent(other.mpAgent)
{
    mpParentNode = other.mpParentNode;
}

BlockingValue::~BlockingValue()
{
    if (mpStopDelegate != nullptr)
    {
        // The controller still lives: its ring still holds the delegate.
        // The controller still lives: its ring still holds the delegate, whose deletion clears the
        // link; a delegate the ring has not deleted yet is cut off by hand.
        BlockingStopDelegate* delegate = mpStopDelegate;
        mpStopController->GetStoppedCallbacks().RemoveCallbacksOfObject(this);
        if (mpStopDelegate == delegate)
        {
            delegate->mpOwner = nullptr;
            ForgetStopDelegate();
        }
    }
    ReleaseChild();
    mpOffsetValue = nullptr;
    mpAttachmentValue = nullptr;
    mpAgent = nullptr;
    mpParentController = nullptr;
}

void BlockingValue::ForgetStopDelegate()
{
    mpStopDelegate = nullptr;
    mpStopController = nullptr;
}

void BlockingValue::ReleaseChild()
{
    if (mbOwnsChild)
        ReleaseMixerChildValue(mpChildValue);
    mbOwnsChild = false;
    mpChildValue = nullptr;
}

void BlockingValue::Setup(const String& agentName, AnimationValueInterfaceBase* pChild,
                          AnimationValueInterfaceBase* pOffset, AnimationValueInterfaceBase* pAttachment,
                          Ptr<PlaybackController> controller)
{
    mpChildValue = pChild;
    mbOwnsChild = pChild != nullptr;
    mpOffsetValue = pOffset;
    mpAttachmentValue = pAttachment;
    mpAgent = Agent::FindAgent(Symbol(agentName));
    if (pChild != nullptr)
        if (MixerHierarchyNode* node = pChild->AsHierarchyNode())
            node->mpParentNode = this;
    if (PlaybackController* stopping = controller.Get())
    {
        mpParentController = stopping->GetParent();
        auto* delegate = new BlockingStopDelegate(this);
        if (delegate != nullptr && stopping->GetStoppedCallbacks().AddCallback(delegate))
        {
            mpStopDelegate = delegate;
            mpStopController = stopping;
        }
        else
        {
            delete delegate;
        }
    }
    if (pChild != nullptr)
    {
        mName = pChild->mName;
        mFlags.Set(pChild->mFlags.mFlags & ~static_cast<uint32_t>(eAnimValue_OwnedByHolder | eAnimValue_NeedsRefresh));
    }
    controller = nullptr;
}

void BlockingValue::OnControllerStopped(PlaybackController* pController)
{
    ReleaseChild();
    mpOffsetValue = nullptr;
    mpParentController = nullptr;
    PlaybackController* ringOwner = pController != nullptr ? pController : mpStopController;
    if (ringOwner != nullptr)
        ringOwner->GetStoppedCallbacks().RemoveCallbacksOfObject(this);
}

Symbol BlockingValue::GetAttachmentKey(const Node* pStartNode)
{
    const Node* node = pStartNode;
    while (node != nullptr && IsIdentityLocal(node->mLocalXform))
        node = node->mpParent;
    if (node == nullptr)
        return Symbol();
    const Agent* owner = pStartNode->GetAgent();
    if (owner == nullptr)
        return Symbol();
    Symbol key = pStartNode->mName;
    key.Concat(owner->GetName().c_str());
    return key;
}

void BlockingValue::ComputeChildValue(void* pOutput, PlaybackController* pController, float time,
                                      const float* pContribution)
{
    if (mpChildValue != nullptr)
        mpChildValue->ComputeValue(pOutput, pController, time, pContribution);
}

void BlockingValue::ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution)
{
    ComputeChildValue(pOutput, pController, time, pContribution);
    // The offset runs on the parent's clock; without a parent there is no time to take it at.
    PlaybackController* parent = mpParentController.Get();
    if (mpOffsetValue == nullptr || mpOffsetValue->mFlags.Test(0x1) || mpOffsetValue->IsEmpty() || parent == nullptr)
        return;

    const float t = parent->mEffectiveTime;
    const float unit = 1.0f;
    ComputedValue<Transform> offset;
    offset.mValue = Transform(Quaternion(0.0f, 0.0f, 0.0f, 0.0f), Vector3());
    offset.mAdditiveValue = Transform();
    mpOffsetValue->ComputeValue(&offset, parent, t, &unit);

    if (Agent* agent = mpAgent.Get())
    {
        const Node* node = agent->GetNode();
        const Symbol key = node != nullptr ? GetAttachmentKey(node->mpParent) : Symbol();
        if (mpAttachmentValue != nullptr)
        {
            ComputedValue<Symbol> where;
            where.mValue = Symbol();
            mpAttachmentValue->ComputeValue(&where, nullptr, t, &unit);
            if (where.mValue != key)
                return;
        }
    }

    auto& output = *static_cast<ComputedValue<Transform>*>(pOutput);
    output.mValue = Transform::Multiply(offset.mAdditiveValue, output.mValue);
}

void BlockingValue::Refresh()
{
    mFlags.Clear(eAnimValue_NeedsRefresh);
    if (mpChildValue == nullptr)
        return;
    if (mpChildValue->mFlags.Test(eAnimValue_NeedsRefresh))
        mpChildValue->Refresh();
    if (mpChildValue->mFlags.Test(eAnimValue_Additive))
        mFlags.Set(eAnimValue_Additive);
    else
        mFlags.Clear(eAnimValue_Additive);
}

MetaClassDescription* BlockingValue::GetValueClassDescription() const
{
    return ::GetMetaClassDescription<Transform>();
}

MetaClassDescription* BlockingValue::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<BlockingValue>();
}

namespace
{
void DescribeBlockingValue(MetaClassDescription* d)
{
    AnimatedValueDescriberDetail::DescribeValueBaseOnly<BlockingValue>(
        d, &MetaDetail::ObjectFunctionsOf<BlockingValue>::kTable);
}
} // namespace

META_DESCRIPTION_GETTER(BlockingValue, &DescribeBlockingValue)
