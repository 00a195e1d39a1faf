// Location tracks: the simplified rule (same attachment blends, others switch at the middle, no
// splines) and the world-space rule (blend where both keys are in the scene, expressed under the
// earlier key's attachment).

#include <vector>

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/Node.h"

namespace locationtracks
{

LocationInfo Location(const char* agent, Vector3 translation)
{
    LocationInfo location;
    location.mAttachmentAgent = agent;
    location.mInitialLocalTransform = Transform(Quaternion(), translation);
    return location;
}

class LocationInfoBlendingTest : public scenetest::SceneHolderTest
{
protected:
    void SetUp() override
    {
        Scene* scene = mScenes.Make("blending");
        for (const auto& [name, position] : {std::pair{"anchorA", Vector3(10, 0, 0)}, {"anchorB", Vector3(0, 0, 20)}})
        {
            Agent* agent = scenetest::SceneHolder::AddAgent(scene, name);
            ASSERT_NE(agent, nullptr);
            agent->GetNode()->SetWorldPosition(position, true);
        }
    }
    void TearDown() override
    {
        SetSimplifiedLocationInfoBlending(false);
        scenetest::SceneHolderTest::TearDown();
    }
};

TEST_F(LocationInfoBlendingTest, SimplifiedRuleSwitchesWholeKeysOfDifferentAttachments)
{
    SetSimplifiedLocationInfoBlending(true);
    KeyframedValue<LocationInfo> track;
    FillTrack<LocationInfo>(track, {{0, Location("anchorA", Vector3(1, 0, 0)), eTangentKnot},
                                    {1, Location("anchorB", Vector3(3, 0, 0)), eTangentKnot}});
    struct Case
    {
        float mTime;
        const char* mAgent;
        float mX;
    };
    const std::vector<Case> cases = {{0.25f, "anchorA", 1.0f}, {0.5f, "anchorB", 3.0f}, {0.75f, "anchorB", 3.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mTime);
        const LocationInfo out = SampleTrack(track, c.mTime).mValue;
        EXPECT_EQ(std::string(out.mAttachmentAgent.c_str()), c.mAgent);
        EXPECT_EQ(out.mInitialLocalTransform.mTrans.x, c.mX);
    }
}

TEST_F(LocationInfoBlendingTest, SimplifiedRuleBlendsLocalTransformsOfOneAttachment)
{
    SetSimplifiedLocationInfoBlending(true);
    LocationInfo a = Location("anchorA", Vector3(0, 0, 0));
    LerpLocationInfo(a, Location("anchorA", Vector3(4, 0, 0)), 0.25f);
    EXPECT_EQ(a.mInitialLocalTransform.mTrans.x, 1.0f);
}

TEST_F(LocationInfoBlendingTest, SimplifiedRuleGivesTheDefaultOnSplineSegments)
{
    SetSimplifiedLocationInfoBlending(true);
    KeyframedValue<LocationInfo> track;
    FillTrack<LocationInfo>(track, {{0, Location("anchorA", Vector3(1, 0, 0)), eTangentSmooth},
                                    {1, Location("anchorA", Vector3(3, 0, 0)), eTangentSmooth}});
    const LocationInfo out = SampleTrack(track, 0.5f).mValue;
    EXPECT_TRUE(out.mAttachmentAgent.empty());
    EXPECT_EQ(out.mInitialLocalTransform, Transform());
}

TEST_F(LocationInfoBlendingTest, WorldSpaceRuleKeepsTheEarlierAttachmentAndBlendsWorldPlaces)
{
    KeyframedValue<LocationInfo> track;
    // World places: (11, 0, 0) under anchorA and (0, 0, 23) under anchorB.
    FillTrack<LocationInfo>(track, {{0, Location("anchorA", Vector3(1, 0, 0)), eTangentKnot},
                                    {1, Location("anchorB", Vector3(0, 0, 3)), eTangentKnot}});
    struct Case
    {
        float mTime;
        Vector3 mWorld;
    };
    const std::vector<Case> cases = {{0.25f, Vector3(8.25f, 0, 5.75f)}, {0.5f, Vector3(5.5f, 0, 11.5f)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mTime);
        const LocationInfo out = SampleTrack(track, c.mTime).mValue;
        EXPECT_EQ(std::string(out.mAttachmentAgent.c_str()), "anchorA");
        const Vector3 world = GetLocationWorldTransform(out).mTrans;
        EXPECT_NEAR(world.x, c.mWorld.x, 1e-5f);
        EXPECT_NEAR(world.z, c.mWorld.z, 1e-5f);
        EXPECT_NEAR(out.mInitialLocalTransform.mTrans.x, c.mWorld.x - 10.0f, 1e-5f);
    }
}

TEST_F(LocationInfoBlendingTest, UnattachedLocationsBlendTheirTransformsAsWorldPlaces)
{
    LocationInfo a = Location("", Vector3(0, 0, 0));
    LerpLocationInfo(a, Location("nobody", Vector3(8, 0, 0)), 0.5f);
    EXPECT_EQ(a.mInitialLocalTransform.mTrans.x, 4.0f);
    EXPECT_TRUE(a.mAttachmentAgent.empty());
}

TEST_F(LocationInfoBlendingTest, KnotRateIsTheScaledDefaultLocation)
{
    KeyframedValue<LocationInfo> track;
    FillTrack<LocationInfo>(track, {{0, Location("anchorA", Vector3(1, 0, 0)), eTangentKnot},
                                    {0.5f, Location("anchorB", Vector3(3, 0, 0)), eTangentKnot}});
    const LocationInfo rate = SampleRate(track, 0.25f).mValue;
    EXPECT_TRUE(rate.mAttachmentAgent.empty());
    EXPECT_EQ(rate.mInitialLocalTransform.mRot.w, 2.0f);
    EXPECT_EQ(rate.mInitialLocalTransform.mTrans, Vector3(0, 0, 0));
}

TEST_F(LocationInfoBlendingTest, WorldSpaceSplineIsPlacedUnderTheSegmentsFirstKey)
{
    KeyframedValue<LocationInfo> track;
    FillTrack<LocationInfo>(track, {{0, Location("anchorA", Vector3(0, 0, 0)), eTangentSmooth},
                                    {1, Location("anchorA", Vector3(2, 0, 0)), eTangentSmooth}});
    const LocationInfo out = SampleTrack(track, 1.0f).mValue;
    EXPECT_EQ(std::string(out.mAttachmentAgent.c_str()), "anchorA");
    EXPECT_NEAR(out.mInitialLocalTransform.mTrans.x, 2.0f, 1e-5f);
    const LocationInfo mid = SampleTrack(track, 0.5f).mValue;
    EXPECT_NEAR(mid.mInitialLocalTransform.mTrans.x, 1.0f, 1e-5f);
}

} // namespace locationtracks
