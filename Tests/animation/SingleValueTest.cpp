// Single values: one value at every time, plain or additive.

#include <gtest/gtest.h>

#include "KeyframedTrackBuilder.h"

namespace
{

TEST(SingleValueTest, PlainValueCarriesTheContribution)
{
    SingleValue<float> value(2.0f);
    AnimatedValueOutput<float> output;
    output.mAdditiveValue = 7.0f;
    for (float time : {-5.0f, 0.0f, 1e6f})
    {
        value.Compute(output, nullptr, time, 0.3f);
        EXPECT_EQ(output.mValue, 2.0f);
        EXPECT_FLOAT_EQ(output.mContribution, 0.3f);
        EXPECT_EQ(output.mAdditiveValue, 7.0f);
    }
}

TEST(SingleValueTest, AdditiveFloatScalesBelowFullContribution)
{
    struct Case
    {
        float mContribution;
        float mExpected;
    };
    const Case cases[] = {{0.3f, 0.6f}, {0.99999f, 2.0f}, {1.0f, 2.0f}, {0.0f, 0.0f}};
    SingleValue<float> value(2.0f);
    value.mFlags.Set(eAnimValue_Additive);
    for (const Case& c : cases)
    {
        AnimatedValueOutput<float> output;
        output.mValue = -1.0f;
        value.Compute(output, nullptr, 0.0f, c.mContribution);
        EXPECT_FLOAT_EQ(output.mAdditiveValue, c.mExpected) << c.mContribution;
        EXPECT_EQ(output.mContribution, 0.0f);
        EXPECT_EQ(output.mValue, -1.0f);
    }
}

TEST(SingleValueTest, AdditiveUnscaledTypesIgnoreTheContribution)
{
    SingleValue<Vector2> v2(Vector2(1, 2));
    SingleValue<Vector4> v4(Vector4(1, 2, 3, 4));
    SingleValue<Color> color(Color(0.1f, 0.2f, 0.3f, 0.4f));
    SingleValue<int32_t> integer(5);
    SingleValue<Vector3> v3(Vector3(2, 4, 6));
    for (AnimationValueInterfaceBase* value :
         std::initializer_list<AnimationValueInterfaceBase*>{&v2, &v4, &color, &integer, &v3})
        value->mFlags.Set(eAnimValue_Additive);
    AnimatedValueOutput<Vector2> o2;
    AnimatedValueOutput<Vector4> o4;
    AnimatedValueOutput<Color> oc;
    AnimatedValueOutput<int32_t> oi;
    AnimatedValueOutput<Vector3> o3;
    v2.Compute(o2, nullptr, 0, 0.3f);
    v4.Compute(o4, nullptr, 0, 0.3f);
    color.Compute(oc, nullptr, 0, 0.3f);
    integer.Compute(oi, nullptr, 0, 0.3f);
    v3.Compute(o3, nullptr, 0, 0.5f);
    EXPECT_EQ(o2.mAdditiveValue, v2.mValue);
    EXPECT_EQ(o4.mAdditiveValue, v4.mValue);
    EXPECT_EQ(oc.mAdditiveValue, color.mValue);
    EXPECT_EQ(oi.mAdditiveValue, 5);
    // Vector3 is one of the scaling types.
    EXPECT_EQ(o3.mAdditiveValue, Vector3(1, 2, 3));
}

TEST(SingleValueTest, ConstantNeverEmptyNoKeysNoRateNoClone)
{
    SingleValue<String> value(String("text"));
    EXPECT_TRUE(value.IsConstant());
    EXPECT_FALSE(value.IsEmpty());
    EXPECT_GT(value.GetFirstKeyTime(), value.GetLastKeyTime());
    EXPECT_EQ(value.Clone(), nullptr);
    EXPECT_EQ(value.GetSampleValues(nullptr, nullptr, nullptr), 0);
    AnimatedValueOutput<String> output;
    value.ComputeDerivative(output, nullptr, 0.0f, 1.0f);
    EXPECT_EQ(output.mValue, String());
    EXPECT_EQ(output.mContribution, 0.0f);
    EXPECT_EQ(value.GetMetaClassDescription()->GetName(), String("SingleValue<String>"));
}

} // namespace
