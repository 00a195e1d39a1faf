#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "animation/BlockingValue.h"
#include "core/math/Transform.h"
#include "meta/ComputedValue.h"
#include "meta/MetaClassDescription.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/Node.h"

namespace
{
// A value that writes one fixed result: into the value part, or into the additive part when it is
// marked additive. It can report its deletion.
template <class T>
class FixedValue final : public AnimationValueInterfaceBase
{
public:
    explicit FixedValue(const T& value, bool* pDeleted = nullptr) : mValue(value), mpDeleted(pDeleted) {}
    ~FixedValue() override
    {
        if (mpDeleted != nullptr)
            *mpDeleted = true;
    }
    MetaClassDescription* GetValueClassDescription() const override { return ::GetMetaClassDescription<T>(); }
    void ComputeValue(void* pOutput, PlaybackController*, float time, const float*) override
    {
        auto& output = *static_cast<ComputedValue<T>*>(pOutput);
        mLastTime = time;
        if (mFlags.Test(eAnimValue_Additive))
            output.mAdditiveValue = mValue;
        else
            output.mValue = mValue;
    }
    T mValue;
    bool* mpDeleted;
    float mLastTime = -1.0f;
};

const float kHalfRoot2 = std::sqrt(0.5f);
// A quarter turn about z, moved one along x.
const Transform kOffset(Quaternion(0.0f, 0.0f, kHalfRoot2, kHalfRoot2), Vector3(1.0f, 0.0f, 0.0f));
const Transform kChild(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), Vector3(1.0f, 0.0f, 0.0f));
// kOffset before kChild: the child's translation turned a quarter and moved along x.
const Transform kComposed(Quaternion(0.0f, 0.0f, kHalfRoot2, kHalfRoot2), Vector3(1.0f, 1.0f, 0.0f));

void ExpectTransform(const Transform& actual, const Transform& expected, const std::string& label)
{
    SCOPED_TRACE(label);
    EXPECT_NEAR(actual.mRot.x, expected.mRot.x, 1e-6f);
    EXPECT_NEAR(actual.mRot.y, expected.mRot.y, 1e-6f);
    EXPECT_NEAR(actual.mRot.z, expected.mRot.z, 1e-6f);
    EXPECT_NEAR(actual.mRot.w, expected.mRot.w, 1e-6f);
    EXPECT_NEAR(actual.mTrans.x, expected.mTrans.x, 1e-6f);
    EXPECT_NEAR(actual.mTrans.y, expected.mTrans.y, 1e-6f);
    EXPECT_NEAR(actual.mTrans.z, expected.mTrans.z, 1e-6f);
}

// A controller under a parent (both held by the fixture until the flush at its end).
class BlockingValueTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        mParent = Ptr<PlaybackController>(PlaybackController::New());
        mController = Ptr<PlaybackController>(PlaybackController::New());
        mController->SetParent(mParent);
        mParent->mEffectiveTime = 0.75f;
    }
    void TearDown() override
    {
        mController = nullptr;
        mParent = nullptr;
        PlaybackController::FlushDeleted();
        scenetest::SceneHolderTest::TearDown();
    }
    Ptr<PlaybackController> mParent;
    Ptr<PlaybackController> mController;
};

TEST_F(BlockingValueTest, TheOffsetAppliesOnlyWhenEverythingItNeedsIsThere)
{
    Scene* scene = mScenes.Make("blocking.scene");
    Agent* agent = scenetest::SceneHolder::AddAgent(scene, "Blocked");
    ASSERT_NE(agent, nullptr);
    ASSERT_NE(agent->GetNode(), nullptr);

    struct Case
    {
        const char* label;
        bool withOffset;
        uint32_t offsetFlags;
        bool withParent;
        const char* agentName;
        bool withAttachment;
        const char* attachment; // null: the empty key
        bool applies;
    };
    const Case cases[] = {
        {"no offset", false, eAnimValue_Additive, true, "", false, nullptr, false},
        {"offset switched off", true, eAnimValue_Additive | 0x1, true, "", false, nullptr, false},
        {"offset not additive", true, 0, true, "", false, nullptr, false},
        {"no parent controller", true, eAnimValue_Additive, false, "", false, nullptr, false},
        {"no agent", true, eAnimValue_Additive, true, "", true, "Elsewhere", true},
        {"agent, no attachment", true, eAnimValue_Additive, true, "Blocked", false, nullptr, true},
        {"agent hung nowhere, key 0 asked", true, eAnimValue_Additive, true, "Blocked", true, nullptr, true},
        {"agent hung nowhere, other key asked", true, eAnimValue_Additive, true, "Blocked", true, "Elsewhere", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto* child = new FixedValue<Transform>(kChild);
        FixedValue<Transform> offset(kOffset);
        offset.mFlags.Set(c.offsetFlags);
        FixedValue<Symbol> attachment(c.attachment != nullptr ? Symbol(c.attachment) : Symbol());

        Ptr<PlaybackController> controller(c.withParent ? mController
                                                        : Ptr<PlaybackController>(PlaybackController::New()));
        BlockingValue wrapper;
        wrapper.Setup(c.agentName, child, c.withOffset ? &offset : nullptr, c.withAttachment ? &attachment : nullptr,
                      controller);
        child->mFlags.Set(eAnimValue_OwnedByHolder);

        ComputedValue<Transform> output;
        const float contribution = 1.0f;
        wrapper.ComputeValue(&output, mController.Get(), 0.25f, &contribution);
        ExpectTransform(output.mValue, c.applies ? kComposed : kChild, "value");
        ExpectTransform(output.mAdditiveValue, Transform(), "additive part");
        if (c.applies)
        {
            EXPECT_EQ(offset.mLastTime, 0.75f); // the parent's clock, not the caller's time
        }
    }
}

TEST_F(BlockingValueTest, TheAttachmentKeyNamesTheStartNodeOnceSomethingAboveMoves)
{
    Scene* scene = mScenes.Make("keys.scene");
    Agent* owner = scenetest::SceneHolder::AddAgent(scene, "Holder");
    ASSERT_NE(owner, nullptr);
    Symbol expected("hand");
    expected.Concat("Holder");

    const Transform moved(Quaternion(), Vector3(0.0f, 0.0f, 1.0f));
    const Transform tiny(Quaternion(), Vector3(1e-5f, 0.0f, 0.0f)); // squared length below 1e-8
    const Transform turned(Quaternion(0.0f, 1.0f, 0.0f, 0.0f), Vector3());
    struct Case
    {
        const char* label;
        bool withStart;
        Transform start;
        bool withParent;
        Transform parent;
        bool startHasAgent;
        bool named;
    };
    const Case cases[] = {
        {"no start node", false, Transform(), false, Transform(), true, false},
        {"identity, no parent", true, Transform(), false, Transform(), true, false},
        {"all identity up to the top", true, Transform(), true, Transform(), true, false},
        {"near-identity translation", true, tiny, true, tiny, true, false},
        {"start moved", true, moved, false, Transform(), true, true},
        {"start turned", true, turned, false, Transform(), true, true},
        {"parent moved", true, Transform(), true, moved, true, true},
        {"start without agent", true, moved, false, Transform(), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Ptr<Node> parent = Node::Create();
        Ptr<Node> start = Node::Create();
        parent->mLocalXform = c.parent;
        start->mLocalXform = c.start;
        start->mName = Symbol("hand");
        if (c.startHasAgent)
            start->SetAgent(owner);
        if (c.withParent)
            start->mpParent = parent.Get();
        const Symbol key = BlockingValue::GetAttachmentKey(c.withStart ? start.Get() : nullptr);
        EXPECT_EQ(key, c.named ? expected : Symbol());
        start->mpParent = nullptr;
    }
}

TEST_F(BlockingValueTest, SetupTakesTheChildsNameAndFlagsAndRefreshFollowsItsAdditiveBit)
{
    auto* child = new FixedValue<Transform>(kChild);
    child->mName = Symbol("absoluteNode");
    child->mFlags.Set(eAnimValue_OwnedByHolder | eAnimValue_NeedsRefresh | eAnimValue_Additive | 0x3000000);
    BlockingValue wrapper;
    const int32_t heldBefore = mController->GetRefCount();
    wrapper.Setup("", child, nullptr, nullptr, mController);
    EXPECT_EQ(wrapper.mName, Symbol("absoluteNode"));
    EXPECT_EQ(wrapper.mFlags.mFlags, static_cast<uint32_t>(eAnimValue_Additive | 0x3000000));
    EXPECT_EQ(wrapper.mpParentController.Get(), mParent.Get());
    EXPECT_EQ(wrapper.mpAgent.Get(), nullptr);
    EXPECT_EQ(mController->GetRefCount(), heldBefore); // the reference handed in was consumed
    EXPECT_EQ(mController->GetStoppedCallbacks().Count(), 1);

    struct Step
    {
        uint32_t childFlags;
        bool additive;
    };
    const Step steps[] = {{0, false}, {eAnimValue_Additive, true}, {eAnimValue_NeedsRefresh, false}};
    for (const Step& s : steps)
    {
        child->mFlags.Clear(eAnimValue_Additive | eAnimValue_NeedsRefresh);
        child->mFlags.Set(s.childFlags);
        wrapper.mFlags.Set(eAnimValue_NeedsRefresh);
        wrapper.Refresh();
        EXPECT_FALSE(wrapper.mFlags.Test(eAnimValue_NeedsRefresh));
        EXPECT_EQ(wrapper.mFlags.Test(eAnimValue_Additive), s.additive);
    }
}

TEST_F(BlockingValueTest, TheBindingEndsWhenTheControllerStopsOrTheWrapperGoes)
{
    enum End
    {
        eStop,
        eDestroyWrapper,
        eDestroyCopyThenWrapper,
        eDestroyController,
    };
    struct Case
    {
        const char* label;
        End end;
    };
    const Case cases[] = {
        {"controller stops", eStop},
        {"wrapper destroyed first", eDestroyWrapper},
        {"a copy goes first", eDestroyCopyThenWrapper},
        {"controller deleted while bound", eDestroyController},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Ptr<PlaybackController> controller(PlaybackController::New());
        controller->SetParent(mParent);
        bool childDeleted = false;
        auto* child = new FixedValue<Transform>(kChild, &childDeleted);
        child->mFlags.Set(eAnimValue_OwnedByHolder);
        FixedValue<Transform> offset(kOffset);
        offset.mFlags.Set(eAnimValue_Additive);
        auto* wrapper = new BlockingValue();
        wrapper->Setup("", child, &offset, nullptr, controller);
        ASSERT_EQ(controller->GetStoppedCallbacks().Count(), 1);

        switch (c.end)
        {
        case eStop:
        {
            controller->Complete();
            EXPECT_TRUE(childDeleted);
            EXPECT_EQ(wrapper->mpChildValue, nullptr);
            EXPECT_EQ(wrapper->mpOffsetValue, nullptr);
            EXPECT_EQ(wrapper->mpParentController.Get(), nullptr);
            EXPECT_EQ(controller->GetStoppedCallbacks().Count(), 0);
            // Detached: computing writes nothing, refreshing only clears the dirty bit.
            ComputedValue<Transform> output;
            output.mValue = kOffset;
            const float contribution = 1.0f;
            wrapper->ComputeValue(&output, nullptr, 0.0f, &contribution);
            ExpectTransform(output.mValue, kOffset, "untouched");
            wrapper->mFlags.Set(eAnimValue_NeedsRefresh | eAnimValue_Additive);
            wrapper->Refresh();
            EXPECT_EQ(wrapper->mFlags.mFlags & (eAnimValue_NeedsRefresh | eAnimValue_Additive),
                      static_cast<uint32_t>(eAnimValue_Additive));
            delete wrapper;
            break;
        }
        case eDestroyWrapper:
            delete wrapper;
            EXPECT_TRUE(childDeleted);
            EXPECT_EQ(controller->GetStoppedCallbacks().Count(), 0);
            controller->Complete(); // nothing of the wrapper is left to call
            break;
        case eDestroyCopyThenWrapper:
        {
            auto* copy = new BlockingValue(*wrapper);
            EXPECT_EQ(copy->mpChildValue, child);
            EXPECT_EQ(copy->mpParentController.Get(), mParent.Get());
            delete copy;
            EXPECT_FALSE(childDeleted);
            EXPECT_EQ(controller->GetStoppedCallbacks().Count(), 1);
            delete wrapper;
            EXPECT_TRUE(childDeleted);
            break;
        }
        case eDestroyController:
            controller->SetParent(Ptr<PlaybackController>());
            controller = nullptr;
            PlaybackController::FlushDeleted();
            delete wrapper; // must not reach the deleted controller
            EXPECT_TRUE(childDeleted);
            break;
        }
        controller = nullptr;
        PlaybackController::FlushDeleted();
    }
}

// An agent deleted while the wrapper is bound is never reached again: the wrapper computes as one
// that found no agent, so the offset applies whatever the attachment asks.
TEST_F(BlockingValueTest, AnAgentDeletedFirstIsNoLongerReached)
{
    Scene* scene = mScenes.Make("deleted_agent.scene");
    Agent* agent = scenetest::SceneHolder::AddAgent(scene, "Vanishing");
    ASSERT_NE(agent, nullptr);
    auto* child = new FixedValue<Transform>(kChild);
    FixedValue<Transform> offset(kOffset);
    offset.mFlags.Set(eAnimValue_Additive);
    FixedValue<Symbol> attachment(Symbol("Elsewhere"));
    BlockingValue wrapper;
    wrapper.Setup("Vanishing", child, &offset, &attachment, mController);
    child->mFlags.Set(eAnimValue_OwnedByHolder);
    ASSERT_EQ(wrapper.mpAgent.Get(), agent);
    const BlockingValue copy(wrapper);
    ASSERT_EQ(copy.mpAgent.Get(), agent);

    struct Step
    {
        const char* label;
        bool deleteAgentFirst;
        const Transform& expected;
    };
    const Step steps[] = {
        {"agent there, hung nowhere, other key asked", false, kChild},
        {"agent deleted", true, kComposed},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.label);
        if (s.deleteAgentFirst)
        {
            scene->DeleteAgentInfo(scene->FindAgentInfo(Symbol("Vanishing")));
            ASSERT_EQ(Agent::FindAgent(Symbol("Vanishing")), nullptr);
            EXPECT_EQ(wrapper.mpAgent.Get(), nullptr);
            EXPECT_EQ(copy.mpAgent.Get(), nullptr);
        }
        ComputedValue<Transform> output;
        const float contribution = 1.0f;
        wrapper.ComputeValue(&output, mController.Get(), 0.25f, &contribution);
        ExpectTransform(output.mValue, s.expected, "value");
    }
}

TEST(BlockingValueDescriptionTest, DescribesOnlyItsBasePart)
{
    MetaClassDescription* d = GetMetaClassDescription<BlockingValue>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string(d->GetName().c_str()), "BlockingValue");
    ASSERT_NE(d->mpFirstMember, nullptr);
    EXPECT_EQ(std::string(d->mpFirstMember->mpName), "Baseclass_AnimationValueInterfaceBase");
    EXPECT_NE(d->mpFirstMember->mFlags & MetaMemberDescription::eFlag_BaseClass, 0u);
    EXPECT_EQ(d->mpFirstMember->mpNextMember, nullptr);
    EXPECT_EQ(d->mMetaOperationsList, nullptr);

    BlockingValue value;
    EXPECT_EQ(value.GetMetaClassDescription(), d);
    EXPECT_EQ(value.GetValueClassDescription(), GetMetaClassDescription<Transform>());
    EXPECT_EQ(value.AsHierarchyNode(), &value);
    EXPECT_EQ(value.Clone(), nullptr);
}
} // namespace
