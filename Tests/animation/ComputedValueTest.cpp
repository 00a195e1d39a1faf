// Computed values: what a fresh one holds per value type, where CreateComputedValue builds it, how much
// it counts, and how it is applied to a target with a weight.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "animation/ComputedValueTypes.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

namespace
{

template <class T>
ComputedValueBase* CreateComputed(void* buffer, int32_t size, const T* initial = nullptr)
{
    CreateComputedValueParams request;
    request.mpBuffer = buffer;
    request.mBufferSize = size;
    request.mpInitialValue = initial;
    EXPECT_EQ(MetaOperation_CreateComputedValue<T>(nullptr, nullptr, nullptr, &request), eMetaOp_Succeed);
    return request.mpResult;
}

template <class T>
void EndComputed(ComputedValueBase* value, const void* buffer)
{
    if (value == buffer)
        value->~ComputedValueBase();
    else
        delete value;
}

TEST(ComputedValueTest, OperationFortyEightBuildsInTheBufferOnlyWhenItFits)
{
    using Derived = ComputedValueDerived<float>;
    alignas(16) unsigned char buffer[sizeof(Derived) + 16];
    const struct
    {
        void* buffer;
        int32_t size;
        bool inBuffer;
    } cases[] = {
        {buffer, static_cast<int32_t>(sizeof(Derived)), true},
        {buffer, static_cast<int32_t>(sizeof(Derived)) - 1, false},
        {nullptr, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        const float initial = 2.5f;
        ComputedValueBase* value = CreateComputed<float>(c.buffer, c.size, &initial);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(static_cast<void*>(value) == static_cast<void*>(buffer), c.inBuffer);
        EXPECT_EQ(*static_cast<float*>(value->GetValue()), 2.5f);
        EXPECT_EQ(value->GetValue(), value->GetComputedValue());
        EXPECT_EQ(value->GetContribution(), 0.0f);
        EndComputed<float>(value, buffer);
    }
    EXPECT_EQ(MetaOperation_CreateComputedValue<float>(nullptr, nullptr, nullptr, nullptr), eMetaOp_Fail);
}

TEST(ComputedValueTest, AnyRealContributionCountsInFull)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float contribution, counted;
    } cases[] = {{0.25f, 1.0f}, {1.0f, 1.0f}, {-0.5f, 1.0f}, {0.0f, 0.0f}, {nan, 0.0f}};
    for (const auto& c : cases)
    {
        ComputedValueDerived<float> value;
        value.mContribution = c.contribution;
        EXPECT_EQ(value.GetContribution(), c.counted) << c.contribution;
    }
}

TEST(ComputedValueTest, FreshValuesHoldTheEmptyValueAndTheAdditiveIdentity)
{
    const ComputedValue<Quaternion> q;
    EXPECT_EQ(q.mValue, Quaternion(0, 0, 0, 0));
    EXPECT_EQ(q.mAdditiveValue, Quaternion(0, 0, 0, 1));
    const ComputedValue<Color> color;
    EXPECT_EQ(color.mValue, Color(0, 0, 0, 0));
    EXPECT_EQ(color.mAdditiveValue, Color(0, 0, 0, 1));
    const ComputedValue<Polar> polar;
    EXPECT_EQ(polar.mValue.mR, 0.0f);
    EXPECT_EQ(polar.mAdditiveValue.mR, 1.0f);
    const ComputedValue<Transform> transform;
    EXPECT_EQ(transform.mValue.mRot, Quaternion(0, 0, 0, 0));
    EXPECT_EQ(transform.mAdditiveValue, Transform());
    const ComputedValue<int32_t> integer;
    EXPECT_EQ(integer.mValue, 0);
    EXPECT_EQ(integer.mContribution, 0.0f);
    EXPECT_EQ(integer.mAdditiveMix, 1.0f);
}

template <class T>
T Applied(T target, const T& value, float contribution, float weight)
{
    ComputedValueDerived<T> computed;
    computed.mValue = value;
    SetComputedContribution(computed, contribution);
    computed.ApplyTo(&target, weight);
    return target;
}

TEST(ComputedValueTest, IntegersMoveByTheTruncatedShare)
{
    const struct
    {
        int32_t target, value;
        float contribution, weight;
        int32_t result;
    } cases[] = {
        {0, 10, 1.0f, 0.25f, 2},
        {0, -10, 1.0f, 0.25f, -2},
        {10, 5, 1.0f, 0.5f, 8},
        {0, 10, 0.5f, 1.0f, 5},
        {-2147483647 - 1, 2147483647, 1.0f, 1.0f, 2147483647}, // the difference wraps in 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(Applied<int32_t>(c.target, c.value, c.contribution, c.weight), c.result) << c.value;
}

TEST(ComputedValueTest, ValuesWithoutABlendSwitchAtOneHalf)
{
    const struct
    {
        float contribution, weight;
        bool copies;
    } cases[] = {{1.0f, 0.5f, true}, {1.0f, 0.49f, false}, {0.5f, 1.0f, true}, {0.25f, 1.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.contribution << " x " << c.weight);
        EXPECT_EQ(Applied<bool>(false, true, c.contribution, c.weight), c.copies);
        EXPECT_EQ(Applied<String>(String("a"), String("b"), c.contribution, c.weight) == String("b"), c.copies);
        EXPECT_EQ(Applied<Symbol>(Symbol("a"), Symbol("b"), c.contribution, c.weight) == Symbol("b"), c.copies);
        SoundEventName<2> target;
        SoundEventName<2> value;
        value.mEventGuid = Symbol("{guid}");
        value.mKind = 0;
        const SoundEventName<2> after = Applied(target, value, c.contribution, c.weight);
        EXPECT_EQ(after.mEventGuid == Symbol("{guid}"), c.copies);
        EXPECT_EQ(after.mKind, target.mKind);
    }
}

TEST(ComputedValueTest, FloatValuesMoveTowardTheValue)
{
    EXPECT_EQ(Applied(0.0f, 10.0f, 1.0f, 0.25f), 2.5f);
    const Vector3 v = Applied(Vector3(0, 0, 0), Vector3(4, 8, -4), 0.5f, 0.5f);
    EXPECT_EQ(v, Vector3(1, 2, -1));
    const Polar p = Applied(Polar{0, 0, 0}, Polar{2, 6.0f, -6.0f}, 1.0f, 0.5f);
    EXPECT_EQ(p.mTheta, 3.0f); // no angle wrapping
    EXPECT_EQ(Applied(Quaternion(), Quaternion(0, 1, 0, 0), 1.0f, 1.0f), Quaternion(0, 1, 0, 0));
    const Transform t = Applied(Transform(), Transform(Quaternion(), Vector3(2, 0, 0)), 1.0f, 0.5f);
    EXPECT_EQ(t.mTrans, Vector3(1, 0, 0));
}

TEST(ComputedValueTest, TransformsApplyAndCountTheirTwoWeightsApart)
{
    const Quaternion turn(0.0f, 0.0f, 0.6f, 0.8f);
    ComputedValueDerived<Transform> computed;
    computed.mValue = Transform(turn, Vector3(2, 0, 0));
    computed.mTransContribution = 1.0f;
    computed.mRotContribution = 0.0f;
    Transform target(Quaternion(), Vector3(0, 0, 5));
    computed.ApplyTo(&target, 1.0f);
    EXPECT_EQ(target.mTrans, Vector3(2, 0, 0));
    EXPECT_EQ(target.mRot, Quaternion());

    struct Case
    {
        float mTrans;
        float mRot;
        float mCounts;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case c : {Case{0.3f, 0.7f, 0.7f}, Case{0.7f, 0.3f, 0.7f}, Case{nan, 0.2f, 0.2f}})
    {
        computed.mTransContribution = c.mTrans;
        computed.mRotContribution = c.mRot;
        EXPECT_EQ(computed.GetContribution(), c.mCounts) << c.mTrans << " " << c.mRot;
    }
}

TEST(ComputedValueTest, APhonemeKeyLeavesItsTargetAlone)
{
    PhonemeKey target;
    target.mTargetContribution = 0.75f;
    PhonemeKey value;
    value.mTargetContribution = 0.1f;
    EXPECT_EQ(Applied(target, value, 1.0f, 1.0f).mTargetContribution, 0.75f);
}

} // namespace
