#pragma once

// A chore scene for look-at tests: a host agent with a three-joint skeleton (Spine, Neck, Head)
// and a target agent; PlayLookAt plays a chore of one look resource on the host.

#include <string>

#include "SkeletonTestSupport.h"
#include "chore/ChorePlaybackSupport.h"
#include "skeleton/Procedural_LookAt.h"
#include "skeleton/SkeletonInstance.h"

namespace lookattest
{
class LookAtChoreTest : public choreplaytest::ChorePlaybackTest
{
protected:
    void SetUp() override
    {
        choreplaytest::ChorePlaybackTest::SetUp();
        auto* skeleton = new Skeleton();
        skeletontest::AddJoints(*skeleton, {{"Spine", -1, Vector3(0.0f, 1.0f, 0.0f)},
                                            {"Neck", 0, Vector3(0.0f, 0.5f, 0.0f)},
                                            {"Head", 1, Vector3(0.0f, 0.2f, 0.0f)}});
        skeleton->ComputeRestData();
        mhSkeleton = skeletontest::HeldSkeleton("chore_look.skl", skeleton);
        mHost = AddAgent("Host");
        mTarget = AddAgent("Target");
        mInstance = skeleton->CreateInstance(mHost, mHost->GetNode(), mhSkeleton);
        ASSERT_NE(mInstance, nullptr);
    }

    // A chore of one look resource on the host with the keys given; `extraKeys` sets more keys of
    // the chore resource before it plays.
    template <class ExtraKeys>
    Ptr<PlaybackController> PlayLookAt(const char* name, bool usePrivateNode, bool rotateHostNode,
                                       ExtraKeys&& extraKeys)
    {
        mLookAt = Cache(name, new Procedural_LookAt());
        Chore* chore = AddChore(std::string(name) + ".chore", 1.0f);
        const int32_t index =
            chore->AddResource(Symbol(name), GetMetaClassDescription<Procedural_LookAt>(), 0, HandleBase());
        ChoreResource* resource = chore->GetResource(index);
        chore->GetAgent(chore->AddAgent(String("Host")))->AddResource(index);
        PropertySet& keys = resource->GetResourceProperties();
        keys.SetKeyValue(Symbol("Target Agent"), String("Target"));
        keys.SetKeyValue(Symbol("Host Agent Node"), String("Head"));
        keys.SetKeyValue(Symbol("Use Private Node"), usePrivateNode);
        keys.SetKeyValue(Symbol("Rotate Host Node"), rotateHostNode);
        DCArray<Procedural_LookAt::Constraint> windows;
        windows.Push(Procedural_LookAt::Constraint());
        keys.SetKeyValue(Symbol("Constraints"), windows);
        extraKeys(keys);
        return Play(*chore);
    }
    Ptr<PlaybackController> PlayLookAt(const char* name, bool usePrivateNode)
    {
        return PlayLookAt(name, usePrivateNode, true, [](PropertySet&) {});
    }

    static void Place(Agent* agent, const Vector3& position)
    {
        agent->GetNode()->mLocalXform.mTrans = position;
        agent->GetNode()->Invalidate();
    }

    Handle<Skeleton> mhSkeleton;
    Agent* mHost = nullptr;
    Agent* mTarget = nullptr;
    SkeletonInstance* mInstance = nullptr;
    Procedural_LookAt* mLookAt = nullptr;
};
} // namespace lookattest
