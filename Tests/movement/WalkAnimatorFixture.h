#pragma once

// The walk animator tests' agent: "Walker" of the blend-graph fixture with its walk animator, which
// lets its graphs and clips go before the agent does.

#include "BlendGraphFixture.h"

#include "movement/WalkAnimator.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

namespace walktest
{
class WalkAnimatorFixture : public blendtest::BlendGraphFixture
{
protected:
    // The frame of the walk animator tests, in seconds.
    static constexpr float kFrame = 0.1f;

    void SetUp() override
    {
        blendtest::BlendGraphFixture::SetUp();
        mWalk = WalkAnimator::GetOrCreateForAgent(mAgent);
        ASSERT_NE(mWalk, nullptr);
    }
    void ReleaseInstances() override
    {
        if (WalkAnimator* walk = WalkAnimator::FindForAgent(mAgent))
        {
            walk->SetBlendGraphManager(mAgent, Handle<BlendGraphManager>());
            walk->StopWalkControllers();
        }
    }

    void Place(const Vector3& position, const Quaternion& rotation)
    {
        mAgent->GetNode()->SetWorldTransform(Transform(rotation, position));
    }

    WalkAnimator* mWalk = nullptr;
};
} // namespace walktest
