// The constant vector and rotation values: their contribution, additive scaling and stored form.

#include <vector>

#include <gtest/gtest.h>

#include "AnimatedValueStreamSupport.h"
#include "animation/ControllerContribution.h"
#include "animation/SingleQuaternionValue.h"
#include "animation/SingleVector3Value.h"
#include "meta/ComputedValue.h"

namespace constantvalues
{

float HalfContribution(PlaybackController&)
{
    return 0.5f;
}

TEST(SingleConstantValueTest, RotationTakesTheControllersContributionVectorTheCallers)
{
    struct Case
    {
        bool mHook;
        bool mController;
        float mRotation;
    };
    // Without a controller, or before the controllers answer, the caller's contribution stands.
    const std::vector<Case> cases = {{true, true, 0.5f}, {true, false, 1.0f}, {false, true, 1.0f}};
    alignas(8) unsigned char controllerBytes[8] = {};
    auto* controller = reinterpret_cast<PlaybackController*>(controllerBytes);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mHook << c.mController);
        SetControllerContributionHook(c.mHook ? &HalfContribution : nullptr);
        const float full = 1.0f;
        SingleQuaternionValue rotation;
        ComputedValue<Quaternion> rotationOut;
        rotation.ComputeValue(&rotationOut, c.mController ? controller : nullptr, 0.0f, &full);
        EXPECT_EQ(rotationOut.mContribution, c.mRotation);
        EXPECT_EQ(rotationOut.mValue, Quaternion());
        SingleVector3Value vector;
        vector.mValue = Vector3(1, 2, 3);
        ComputedValue<Vector3> vectorOut;
        vector.ComputeValue(&vectorOut, c.mController ? controller : nullptr, 0.0f, &full);
        EXPECT_EQ(vectorOut.mContribution, 1.0f);
        EXPECT_EQ(vectorOut.mValue, Vector3(1, 2, 3));
    }
    SetControllerContributionHook(nullptr);
}

TEST(SingleConstantValueTest, AdditiveResultsScaleBelowFullContribution)
{
    SingleVector3Value vector;
    vector.mValue = Vector3(2, 4, 6);
    vector.mFlags.Set(eAnimValue_Additive);
    SingleQuaternionValue rotation;
    rotation.mValue = Quaternion(0, 1, 0, 0);
    rotation.mFlags.Set(eAnimValue_Additive);
    struct Case
    {
        float mContribution;
        Vector3 mVector;
    };
    for (const Case& c : std::vector<Case>{{1.0f, Vector3(2, 4, 6)}, {0.5f, Vector3(1, 2, 3)}})
    {
        SCOPED_TRACE(c.mContribution);
        ComputedValue<Vector3> out;
        vector.ComputeValue(&out, nullptr, 0.0f, &c.mContribution);
        EXPECT_EQ(out.mAdditiveValue, c.mVector);
        EXPECT_EQ(out.mContribution, 0.0f);
        ComputedValue<Quaternion> rotationOut;
        rotation.ComputeValue(&rotationOut, nullptr, 0.0f, &c.mContribution);
        EXPECT_NEAR(rotationOut.mAdditiveValue.y, c.mContribution == 1.0f ? 1.0f : 0.70710677f, 1e-6f);
    }
}

TEST(SingleConstantValueTest, ValuesRoundTripThroughTheirStoredForms)
{
    SingleVector3Value vector;
    vector.mValue = Vector3(1.25f, -2, 300);
    ExpectRoundTrips(
        vector, [&](const SingleVector3Value& copy, const char* how) { EXPECT_EQ(copy.mValue, vector.mValue) << how; });
    SingleQuaternionValue rotation;
    rotation.mValue = Quaternion(0, 0.70710677f, 0, 0.70710677f);
    ExpectRoundTrips(rotation, [&](const SingleQuaternionValue& copy, const char* how) {
        EXPECT_NEAR(copy.mValue.y, rotation.mValue.y, 2e-3f) << how;
        EXPECT_NEAR(copy.mValue.w, rotation.mValue.w, 2e-3f) << how;
    });
    EXPECT_EQ(vector.GetMetaClassDescription(), GetMetaClassDescription<SingleVector3Value>());
    EXPECT_EQ(rotation.GetMetaClassDescription(), GetMetaClassDescription<SingleQuaternionValue>());
}

} // namespace constantvalues
