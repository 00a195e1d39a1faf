// The node hierarchy: lazy world transforms, invalidation order and static listeners, re-parenting,
// detaching, searching, turning and destruction.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MathTestUtil.h"
#include "core/memory/ObjectPool.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "scene/agent/Node.h"

using mathtest::QuatNear;
using mathtest::VecNear;

namespace
{
// Appends "<tag>:inv(<source name or ->)" and "<tag>:parent" to a shared log.
class RecordingListener : public NodeListener
{
public:
    RecordingListener(std::vector<std::string>* pLog, const char* tag) : mpLog(pLog), mTag(tag) {}

    void OnNodeInvalidated(Node* pSource) override
    {
        mpLog->push_back(mTag + ":inv(" + (pSource ? NameOf(pSource) : std::string("-")) + ")");
        if (mbDetachOnInvalidate)
            Detach();
    }
    void OnNodeParentChanged() override { mpLog->push_back(mTag + ":parent"); }

    static inline std::vector<std::pair<const Node*, std::string>> sNames;
    static std::string NameOf(const Node* node)
    {
        for (const auto& entry : sNames)
            if (entry.first == node)
                return entry.second;
        return "?";
    }

    bool mbDetachOnInvalidate = false;

private:
    std::vector<std::string>* mpLog;
    std::string mTag;
};

Ptr<Node> MakeNode(const char* name, const Transform& local = Transform())
{
    Ptr<Node> node = Node::Create();
    node->mName = Symbol(name);
    node->mLocalXform = local;
    RecordingListener::sNames.emplace_back(node.Get(), name);
    return node;
}

const Quaternion kQuarterTurnY(0.0f, 0.70710677f, 0.0f, 0.70710677f);

class NodeTest : public ::testing::Test
{
protected:
    void TearDown() override { RecordingListener::sNames.clear(); }
    std::vector<std::string> mLog;
};

TEST_F(NodeTest, ANewNodeIsInvalidUntilItsWorldTransformIsRead)
{
    Ptr<Node> node = MakeNode("a");
    EXPECT_FALSE(node->IsGlobalValid());
    EXPECT_EQ(node->GetGlobalTransform(), Transform());
    EXPECT_TRUE(node->IsGlobalValid());
    EXPECT_EQ(node->mFlags, Node::eFlag_GlobalValid);
    EXPECT_EQ(node->mRefCount, 1);
}

TEST_F(NodeTest, ReferencesReturnTheNodeToItsPoolAtZero)
{
    ObjectPool* pool = ObjectPool::GetNamedPool(NamedPool::Node);
    const uint64_t before = pool->GetUsedBytes();
    {
        Ptr<Node> node = Node::Create();
        ASSERT_TRUE(node);
        EXPECT_GT(pool->GetUsedBytes(), before);
        Ptr<Node> second = node;
        EXPECT_EQ(node->mRefCount, 2);
    }
    EXPECT_EQ(pool->GetUsedBytes(), before);
}

TEST_F(NodeTest, WorldTransformsComposeDownTheChain)
{
    Ptr<Node> root = MakeNode("root", Transform(kQuarterTurnY, Vector3(10, 0, 0)));
    Ptr<Node> child = MakeNode("child", Transform(Quaternion(), Vector3(0, 0, 1)));
    Ptr<Node> grandchild = MakeNode("grandchild", Transform(Quaternion(), Vector3(0, 2, 0)));
    child->SetParent(root, false);
    grandchild->SetParent(child, false);

    // The read brings the whole chain up to date.
    EXPECT_TRUE(VecNear(grandchild->GetGlobalPosition(), Vector3(11, 2, 0), 1e-5f));
    EXPECT_TRUE(root->IsGlobalValid());
    EXPECT_TRUE(child->IsGlobalValid());
    EXPECT_EQ(child->mGlobalXform, Transform::Multiply(root->mLocalXform, child->mLocalXform));

    // Moving the root invalidates the chain; the next read follows.
    root->mLocalXform.mTrans = Vector3(0, 5, 0);
    root->Invalidate();
    EXPECT_FALSE(grandchild->IsGlobalValid());
    EXPECT_TRUE(VecNear(grandchild->GetGlobalPosition(), Vector3(1, 7, 0), 1e-5f));
}

TEST_F(NodeTest, InvalidationReachesListenersNewestFirstThenChildrenInListOrder)
{
    Ptr<Node> root = MakeNode("root");
    Ptr<Node> first = MakeNode("first");
    Ptr<Node> second = MakeNode("second");
    first->SetParent(root, false);
    second->SetParent(root, false); // now the first child
    RecordingListener a(&mLog, "A"), b(&mLog, "B"), c(&mLog, "C"), d(&mLog, "D");
    root->AddListener(&a);
    root->AddListener(&b);
    first->AddListener(&c);
    second->AddListener(&d);
    EXPECT_EQ(root->mpFirstChild, second.Get());
    EXPECT_EQ(second->mpNextSibling, first.Get());

    first->GetGlobalTransform();
    second->GetGlobalTransform();
    root->Invalidate();
    EXPECT_EQ(mLog, (std::vector<std::string>{"B:inv(-)", "A:inv(-)", "D:inv(-)", "C:inv(-)"}));

    // Invalid already: nothing is told again until a read validates it.
    mLog.clear();
    root->Invalidate();
    EXPECT_TRUE(mLog.empty());
    root->GetGlobalTransform();
    root->Invalidate();
    EXPECT_EQ(mLog, (std::vector<std::string>{"B:inv(-)", "A:inv(-)"}));
}

TEST_F(NodeTest, AListenerMayDetachItselfWhileBeingTold)
{
    Ptr<Node> node = MakeNode("n");
    RecordingListener a(&mLog, "A"), b(&mLog, "B");
    node->AddListener(&a);
    node->AddListener(&b);
    b.mbDetachOnInvalidate = true;
    node->GetGlobalTransform();
    node->Invalidate();
    EXPECT_EQ(mLog, (std::vector<std::string>{"B:inv(-)", "A:inv(-)"}));
    EXPECT_EQ(b.GetNode(), nullptr);
    EXPECT_EQ(node->mpFirstListener, &a);
}

TEST_F(NodeTest, StaticChildrenKeepTheirCacheUnlessForcedOrNamedBySource)
{
    struct Case
    {
        const char* what;
        bool force;
        bool rootNamesItself;
        bool childFollows;
        const char* childSource;
    };
    const Case cases[] = {
        {"unforced, no source", false, false, false, nullptr},
        {"forced", true, false, true, "-"},
        {"root names itself", false, true, true, "root"},
    };
    for (const Case& c : cases)
    {
        mLog.clear();
        Ptr<Node> root = MakeNode("root");
        Ptr<Node> child = MakeNode("child", Transform(Quaternion(), Vector3(1, 0, 0)));
        child->SetParent(root, false);
        RecordingListener lock(&mLog, "S");
        lock.SetFlag(true);
        child->AddListener(&lock);
        EXPECT_EQ(child->mStaticListenerCount, 1) << c.what;
        if (c.rootNamesItself)
            root->mFlags |= Node::eFlag_NameSelfAsSource;
        child->GetGlobalTransform();

        root->mLocalXform.mTrans = Vector3(0, 3, 0);
        root->Invalidate(nullptr, c.force);
        EXPECT_EQ(child->IsGlobalValid(), !c.childFollows) << c.what;
        const Vector3 expected = c.childFollows ? Vector3(1, 3, 0) : Vector3(1, 0, 0);
        EXPECT_TRUE(VecNear(child->GetGlobalPosition(), expected, 1e-6f)) << c.what;
        if (c.childSource)
            EXPECT_EQ(mLog, std::vector<std::string>{std::string("S:inv(") + c.childSource + ")"}) << c.what;
        else
            EXPECT_TRUE(mLog.empty()) << c.what;
        child->RemoveListener(&lock);
        EXPECT_EQ(child->mStaticListenerCount, 0) << c.what;
    }
}

TEST_F(NodeTest, StaticNodesRefuseUnforcedChanges)
{
    Ptr<Node> parent = MakeNode("parent", Transform(Quaternion(), Vector3(5, 0, 0)));
    Ptr<Node> node = MakeNode("node", Transform(Quaternion(), Vector3(1, 0, 0)));
    RecordingListener lock(&mLog, "S");
    node->AddListener(&lock);
    lock.SetLocksNode(true);
    EXPECT_TRUE(node->IsStatic());

    node->SetParent(parent, true);
    EXPECT_EQ(node->mpParent, nullptr);
    node->SetWorldPosition(Vector3(7, 7, 7));
    node->SetWorldRotation(kQuarterTurnY);
    node->SetWorldTransform(Transform(kQuarterTurnY, Vector3(3, 3, 3)));
    node->LookAt(Vector3(0, 0, 100));
    EXPECT_EQ(node->mLocalXform, Transform(Quaternion(), Vector3(1, 0, 0)));
    EXPECT_TRUE(mLog.empty());

    // Forced changes go through; a forced re-parent too.
    node->SetWorldPosition(Vector3(7, 7, 7), true);
    EXPECT_EQ(node->mLocalXform.mTrans, Vector3(7, 7, 7));
    node->SetParent(parent, true, true);
    EXPECT_EQ(node->mpParent, parent.Get());
    EXPECT_TRUE(VecNear(node->GetGlobalPosition(), Vector3(7, 7, 7), 1e-6f));
    // An unforced detach is refused as well.
    node->Detach(true);
    EXPECT_EQ(node->mpParent, parent.Get());

    lock.SetFlag(false);
    EXPECT_EQ(node->mStaticListenerCount, 0);
    node->Detach(true);
    EXPECT_EQ(node->mpParent, nullptr);
}

TEST_F(NodeTest, ReparentingKeepsTheWorldTransformOnlyWhenAsked)
{
    const Transform parentLocal(kQuarterTurnY, Vector3(4, 0, 0));
    const Transform nodeLocal(Quaternion(), Vector3(0, 1, 2));
    for (bool keepWorld : {true, false})
    {
        Ptr<Node> parent = MakeNode("parent", parentLocal);
        Ptr<Node> node = MakeNode("node", nodeLocal);
        RecordingListener listener(&mLog, "L");
        node->AddListener(&listener);
        mLog.clear();
        const Transform before = node->GetGlobalTransform();
        node->SetParent(parent, keepWorld);
        const Transform after = node->GetGlobalTransform();
        if (keepWorld)
        {
            EXPECT_TRUE(VecNear(after.mTrans, before.mTrans, 1e-5f));
            EXPECT_TRUE(QuatNear(after.mRot, before.mRot, 1e-6f));
        }
        else
        {
            EXPECT_EQ(node->mLocalXform, nodeLocal);
            EXPECT_EQ(after, Transform::Multiply(parentLocal, nodeLocal));
        }
        EXPECT_EQ(mLog, (std::vector<std::string>{"L:inv(-)", "L:parent"})) << keepWorld;

        // Detaching without keeping the world: the local transform becomes the world transform.
        mLog.clear();
        const Transform local = node->mLocalXform;
        node->Detach(false);
        EXPECT_EQ(node->GetGlobalTransform(), local);
        EXPECT_EQ(mLog, (std::vector<std::string>{"L:inv(-)", "L:parent"})) << keepWorld;
    }
}

TEST_F(NodeTest, RefusedReparentsLeaveTheNodeDetached)
{
    Ptr<Node> root = MakeNode("root", Transform(Quaternion(), Vector3(1, 0, 0)));
    Ptr<Node> node = MakeNode("node", Transform(Quaternion(), Vector3(0, 1, 0)));
    Ptr<Node> child = MakeNode("child");
    Ptr<Node> grandchild = MakeNode("grandchild");
    node->SetParent(root, false);
    child->SetParent(node, false);
    grandchild->SetParent(child, false);

    // The same parent: nothing at all.
    RecordingListener listener(&mLog, "L");
    node->AddListener(&listener);
    node->SetParent(root, false);
    EXPECT_TRUE(mLog.empty());

    // Under its own grandchild: detached from the old parent (keeping its place), not attached.
    node->SetParent(grandchild, true);
    EXPECT_EQ(node->mpParent, nullptr);
    EXPECT_EQ(root->mpFirstChild, nullptr);
    EXPECT_EQ(grandchild->mpFirstChild, nullptr);
    EXPECT_TRUE(VecNear(node->GetGlobalPosition(), Vector3(1, 1, 0), 1e-6f));

    // Under itself: attached again first, then refused and left detached.
    node->SetParent(root, false);
    node->SetParent(node, false);
    EXPECT_EQ(node->mpParent, nullptr);
    EXPECT_EQ(root->mpFirstChild, nullptr);

    // The direct form refuses the same cycles without any static test.
    node->SetParentDirect(grandchild);
    EXPECT_EQ(node->mpParent, nullptr);
    node->SetParentDirect(root);
    EXPECT_EQ(node->mpParent, root.Get());
    EXPECT_FALSE(NodeIsNotAncestor(grandchild, root));
    EXPECT_TRUE(NodeIsNotAncestor(root, grandchild));
}

TEST_F(NodeTest, DetachChildrenMovesOnlyOtherAgentsChildrenUp)
{
    Ptr<Node> grandparent = MakeNode("grandparent", Transform(Quaternion(), Vector3(0, 0, 9)));
    Ptr<Node> node = MakeNode("node", Transform(Quaternion(), Vector3(1, 0, 0)));
    Ptr<Node> own = MakeNode("own");
    Ptr<Node> foreign = MakeNode("foreign", Transform(Quaternion(), Vector3(0, 2, 0)));
    auto* agentA = reinterpret_cast<Agent*>(0x1000);
    auto* agentB = reinterpret_cast<Agent*>(0x2000);
    node->SetAgent(agentA);
    own->SetAgent(agentA);
    foreign->SetAgent(agentB);
    node->SetParent(grandparent, false);
    own->SetParent(node, false);
    foreign->SetParent(node, false);

    node->DetachChildren(true);
    EXPECT_EQ(node->mpFirstChild, nullptr);
    EXPECT_EQ(own->mpParent, nullptr);
    EXPECT_EQ(foreign->mpParent, grandparent.Get());
    EXPECT_TRUE(VecNear(foreign->GetGlobalPosition(), Vector3(1, 2, 9), 1e-6f));
    EXPECT_TRUE(VecNear(own->GetGlobalPosition(), Vector3(1, 0, 9), 1e-6f));
}

TEST_F(NodeTest, SearchesWalkTheSubtreeThenLaterSiblings)
{
    Ptr<Node> root = MakeNode("root");
    Ptr<Node> a = MakeNode("a");
    Ptr<Node> b = MakeNode("b");
    Ptr<Node> c = MakeNode("c");
    Ptr<Node> deep = MakeNode("deep");
    // Children of root in list order: c, b, a.
    a->SetParent(root, false);
    b->SetParent(root, false);
    c->SetParent(root, false);
    deep->SetParent(a, false);

    struct Case
    {
        Node* start;
        const char* name;
        Node* expected;
    };
    const Case cases[] = {
        {root, "deep", deep},       {root, "ROOT", root}, {c, "a", a}, // a later sibling of c
        {c, "deep", deep},                                             // inside a later sibling
        {b, "c", nullptr},                                             // an earlier sibling is not walked
        {a, "b", nullptr},          {deep, "a", nullptr},              // the parent is not walked
        {root, "missing", nullptr},
    };
    for (const Case& k : cases)
    {
        EXPECT_EQ(k.start->FindNode(Symbol(k.name)), k.expected) << k.name;
        if (k.expected)
        {
            EXPECT_TRUE(k.start->ContainsNode(k.expected)) << k.name;
        }
    }
    EXPECT_FALSE(b->IsInSubtree(c));
    EXPECT_FALSE(root->ContainsNode(nullptr));
}

TEST_F(NodeTest, WorldSettersExpressTheValueInTheParentsSpace)
{
    Ptr<Node> parent = MakeNode("parent", Transform(kQuarterTurnY, Vector3(10, 0, 0)));
    Ptr<Node> node = MakeNode("node");
    node->SetParent(parent, false);

    node->SetWorldPosition(Vector3(10, 1, 3));
    EXPECT_TRUE(VecNear(node->GetGlobalPosition(), Vector3(10, 1, 3), 1e-5f));
    node->SetWorldRotation(Quaternion());
    EXPECT_TRUE(QuatNear(node->GetGlobalTransform().mRot, Quaternion(), 1e-6f));
    const Transform target(kQuarterTurnY, Vector3(-2, 4, 6));
    node->SetWorldTransform(target);
    EXPECT_TRUE(VecNear(node->GetGlobalTransform().mTrans, target.mTrans, 1e-5f));
    EXPECT_TRUE(QuatNear(node->GetGlobalTransform().mRot, target.mRot, 1e-6f));
}

TEST_F(NodeTest, LookAtTurnsTowardTheTargetAndKeepsTheIdentityForAZeroDirection)
{
    Ptr<Node> node = MakeNode("node", Transform(kQuarterTurnY, Vector3(1, 0, 0)));
    node->LookAt(Vector3(1, 0, 0));
    EXPECT_EQ(node->mLocalXform.mRot, Quaternion());

    node->LookAt(Vector3(5, 0, 0));
    Vector3 forward;
    RotateVector(forward, Vector3(0, 0, 1), node->GetGlobalTransform().mRot);
    EXPECT_TRUE(VecNear(forward, Vector3(1, 0, 0), 1e-5f));

    // Under a turned parent the target is taken into the parent's space.
    Ptr<Node> parent = MakeNode("parent", Transform(kQuarterTurnY, Vector3()));
    Ptr<Node> child = MakeNode("child");
    child->SetParent(parent, false);
    child->LookAt(Vector3(0, 0, -3));
    RotateVector(forward, Vector3(0, 0, 1), child->GetGlobalTransform().mRot);
    EXPECT_TRUE(VecNear(forward, Vector3(0, 0, -1), 1e-5f));
}

TEST_F(NodeTest, ListenersMoveBetweenNodesAndKeepTheStaticCounts)
{
    Ptr<Node> first = MakeNode("first");
    Ptr<Node> second = MakeNode("second");
    RecordingListener listener(&mLog, "L");
    listener.SetFlag(true);
    first->AddListener(&listener);
    EXPECT_EQ(first->mStaticListenerCount, 1);
    second->AddListener(&listener);
    EXPECT_EQ(first->mStaticListenerCount, 0);
    EXPECT_EQ(first->mpFirstListener, nullptr);
    EXPECT_EQ(second->mStaticListenerCount, 1);
    EXPECT_EQ(listener.GetNode(), second.Get());
    // Removing from a node it is not on changes nothing.
    first->RemoveListener(&listener);
    EXPECT_EQ(listener.GetNode(), second.Get());
    {
        RecordingListener shortLived(&mLog, "T");
        shortLived.SetFlag(true);
        second->AddListener(&shortLived);
        EXPECT_EQ(second->mStaticListenerCount, 2);
    }
    EXPECT_EQ(second->mStaticListenerCount, 1);
    EXPECT_EQ(second->mpFirstListener, &listener);
    listener.Detach();
    EXPECT_EQ(second->mStaticListenerCount, 0);
    EXPECT_EQ(listener.GetNode(), nullptr);
}

TEST_F(NodeTest, DestroyingANodeFreesItsChildrenAndListenersInPlace)
{
    Ptr<Node> root = MakeNode("root", Transform(Quaternion(), Vector3(1, 0, 0)));
    Ptr<Node> node = MakeNode("node", Transform(kQuarterTurnY, Vector3(0, 2, 0)));
    Ptr<Node> child = MakeNode("child", Transform(Quaternion(), Vector3(0, 0, 3)));
    node->SetParent(root, false);
    child->SetParent(node, false);
    // The node leaves its parent first, so its child keeps the place it has under the node alone.
    const Transform childPlace = Transform::Multiply(node->mLocalXform, child->mLocalXform);
    child->GetGlobalTransform();

    RecordingListener lock(&mLog, "S");
    lock.SetFlag(true);
    node->AddListener(&lock);
    mLog.clear();
    node = nullptr; // the last reference: a static, parented node still leaves its parent

    EXPECT_EQ(root->mpFirstChild, nullptr);
    EXPECT_EQ(child->mpParent, nullptr);
    EXPECT_EQ(child->mLocalXform, childPlace);
    EXPECT_EQ(lock.GetNode(), nullptr);
    EXPECT_EQ(lock.mpNextListener, nullptr);
    // Told of the unlink (it was valid), then released silently.
    EXPECT_EQ(mLog, (std::vector<std::string>{"S:inv(-)", "S:parent"}));
}

TEST_F(NodeTest, DestroyingARootLeavesEachChildARootAtItsFormerWorldTransform)
{
    Ptr<Node> node = MakeNode("node", Transform(kQuarterTurnY, Vector3(0, 2, 0)));
    Ptr<Node> first = MakeNode("first", Transform(Quaternion(), Vector3(0, 0, 3)));
    Ptr<Node> second = MakeNode("second", Transform(kQuarterTurnY, Vector3(1, 0, 0)));
    first->SetParent(node, false);
    second->SetParent(node, false);
    const Transform firstWorld = first->GetGlobalTransform();
    const Transform secondWorld = second->GetGlobalTransform();
    node = nullptr;
    EXPECT_EQ(first->mpParent, nullptr);
    EXPECT_EQ(second->mpNextSibling, nullptr);
    EXPECT_EQ(first->mLocalXform, firstWorld);
    EXPECT_EQ(second->mLocalXform, secondWorld);
}

TEST_F(NodeTest, ACopiedListenerStartsOnNoNode)
{
    Ptr<Node> node = MakeNode("n");
    RecordingListener original(&mLog, "O");
    original.SetFlag(true);
    node->AddListener(&original);
    RecordingListener copy(original);
    EXPECT_EQ(copy.GetNode(), nullptr);
    EXPECT_EQ(copy.mpNextListener, nullptr);
    EXPECT_EQ(copy.mListenerFlags, 0u);
    EXPECT_EQ(node->mStaticListenerCount, 1);
    EXPECT_EQ(node->mpFirstListener, &original);
}

TEST_F(NodeTest, TheDescriptionListsFourMembersAndCreatesNothing)
{
    MetaClassDescription* d = GetMetaClassDescription<Node>();
    EXPECT_STREQ(d->GetName().c_str(), "Node");
    EXPECT_EQ(d->New(), nullptr);
    std::vector<std::string> names;
    for (MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
        names.emplace_back(m->mpName);
    EXPECT_EQ(names, (std::vector<std::string>{"mName", "mFlags", "mLocalXform", "mGlobalXform"}));
    EXPECT_EQ(d->mpFirstMember->mpNextMember->mpMemberDesc, GetMetaClassDescription<uint16_t>());
    EXPECT_LE(sizeof(Node), 176u);
    Ptr<Node> node = Node::Create();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&node->mLocalXform) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&node->mGlobalXform) % 16, 0u);
}
} // namespace
