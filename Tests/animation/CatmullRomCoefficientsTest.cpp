// The spline record: its ends and end slopes, the parameter clamp, non-finite points, and the key
// types that select a control point instead of blending.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "animation/BoolSpline.h"
#include "animation/CatmullRomCoefficients.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"

namespace
{

constexpr float kSplineNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kSplineInf = std::numeric_limits<float>::infinity();

struct SplinePoints
{
    float p0, p1, p2, p3;
};

TEST(CatmullRomCoefficientsTest, EndsAreTheInnerPointsAndEndSlopesTheCentralDifferences)
{
    const SplinePoints cases[] = {{0, 0, 10, 0}, {-10, 0, 10, 20}, {7, -3, 5, 100}, {1e6f, 2, 2, -1e6f}};
    for (const SplinePoints& p : cases)
    {
        const CatmullRomCoefficients<float> s(p.p0, p.p1, p.p2, p.p3);
        EXPECT_FLOAT_EQ(s.Evaluate(0.0f), p.p1);
        EXPECT_FLOAT_EQ(s.Evaluate(1.0f), p.p2);
        EXPECT_FLOAT_EQ(s.EvaluateDerivative(0.0f), 0.5f * (p.p2 - p.p0));
        EXPECT_FLOAT_EQ(s.EvaluateDerivative(1.0f), 0.5f * (p.p3 - p.p1));
    }
}

TEST(CatmullRomCoefficientsTest, ParameterIsClampedInBothEvaluators)
{
    struct ClampCase
    {
        float mT;
        float mAs;
    };
    const ClampCase cases[] = {{-0.25f, 0.0f},     {-0.0f, 0.0f},      {1.5f, 1.0f},
                               {kSplineNaN, 1.0f}, {kSplineInf, 1.0f}, {-kSplineInf, 0.0f}};
    const CatmullRomCoefficients<Vector3> s(Vector3(-4, 1, 0), Vector3(0, 2, 1), Vector3(3, 5, 2), Vector3(9, 9, 9));
    for (const ClampCase& c : cases)
    {
        EXPECT_EQ(s.Evaluate(c.mT), s.Evaluate(c.mAs)) << c.mT;
        EXPECT_EQ(s.EvaluateDerivative(c.mT), s.EvaluateDerivative(c.mAs)) << c.mT;
    }
}

TEST(CatmullRomCoefficientsTest, FourEqualPointsGiveThatPointAndNoSlope)
{
    const Color point(0.25f, 0.5f, 0.75f, 1.0f);
    const CatmullRomCoefficients<Color> s(point, point, point, point);
    EXPECT_EQ(s.mCubic, Color(0, 0, 0, 0));
    EXPECT_EQ(s.mQuadratic, Color(0, 0, 0, 0));
    EXPECT_EQ(s.mLinear, Color(0, 0, 0, 0));
    EXPECT_EQ(s.mConstant, point);
    for (float t : {0.0f, 0.3f, 1.0f})
    {
        EXPECT_EQ(s.Evaluate(t), point);
        EXPECT_EQ(s.EvaluateDerivative(t), Color(0, 0, 0, 0));
    }
}

TEST(CatmullRomCoefficientsTest, AnInfiniteOuterPointPoisonsThatComponentEverywhere)
{
    const CatmullRomCoefficients<Vector2> s(Vector2(kSplineInf, 0), Vector2(1, 1), Vector2(2, 2), Vector2(3, 3));
    EXPECT_TRUE(std::isnan(s.mConstant.x));
    EXPECT_FALSE(std::isnan(s.mConstant.y));
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        EXPECT_TRUE(std::isnan(s.Evaluate(t).x)) << t;
        EXPECT_TRUE(std::isnan(s.EvaluateDerivative(t).x)) << t;
        EXPECT_FALSE(std::isnan(s.Evaluate(t).y)) << t;
    }
}

TEST(CatmullRomCoefficientsTest, TextSelectsTheInnerPointByTheMiddle)
{
    const String p0("p0"), p1("p1"), p2("p2"), p3("p3");
    const CatmullRomCoefficients<String> s(p0, p1, p2, p3);
    struct TextCase
    {
        float mT;
        const String* mpExpected;
    };
    const TextCase cases[] = {{0.0f, &p1}, {0.4999f, &p1}, {0.5f, &p2}, {-3.0f, &p1}, {7.0f, &p2}, {kSplineNaN, &p1}};
    for (const TextCase& c : cases)
        EXPECT_EQ(s.Evaluate(c.mT), *c.mpExpected) << c.mT;
    EXPECT_EQ(s.EvaluateDerivative(0.25f), String());
}

TEST(CatmullRomCoefficientsTest, SymbolAndHandleSelectAnOuterPoint)
{
    const CatmullRomCoefficients<Symbol> names(Symbol("p0"), Symbol("p1"), Symbol("p2"), Symbol("p3"));
    const Handle<PropertySet> h[4] = {
        Handle<PropertySet>::HandleFromName(Symbol("h0.prop")), Handle<PropertySet>::HandleFromName(Symbol("h1.prop")),
        Handle<PropertySet>::HandleFromName(Symbol("h2.prop")), Handle<PropertySet>::HandleFromName(Symbol("h3.prop"))};
    const CatmullRomCoefficients<Handle<PropertySet>> handles(h[0], h[1], h[2], h[3]);
    for (float t : {0.0f, 0.5f, 1.0f, kSplineNaN})
    {
        EXPECT_EQ(names.Evaluate(t), Symbol("p0"));
        EXPECT_EQ(names.EvaluateDerivative(t), Symbol("p0"));
        EXPECT_EQ(handles.Evaluate(t).GetHandleObjectInfo(), h[3].GetHandleObjectInfo());
        EXPECT_EQ(handles.EvaluateDerivative(t).GetHandleObjectInfo(), h[3].GetHandleObjectInfo());
    }
}

TEST(CatmullRomCoefficientsTest, BoolSplinesTestTheirCubicAgainstZero)
{
    struct BoolCase
    {
        bool mP[4];
        float mT;
        bool mValue;
        bool mSlope;
    };
    const BoolCase cases[] = {
        // All false: every coefficient is 0.
        {{false, false, false, false}, 0.5f, false, false},
        // A rising step: every coefficient but the constant is non-zero (reduced to 1).
        {{false, false, true, true}, 0.0f, false, true},
        {{false, false, true, true}, 0.5f, true, true},
        // A NaN parameter counts as 1.
        {{false, false, true, true}, kSplineNaN, true, true},
        // All true: only the constant is non-zero.
        {{true, true, true, true}, 0.7f, true, false},
        // Falling keys: all four coefficients are non-zero, so the cubic stays positive.
        {{true, true, false, false}, 1.0f, true, true},
    };
    for (const BoolCase& c : cases)
    {
        EXPECT_EQ(EvaluateBoolSpline(c.mP[0], 0, c.mP[1], 1, c.mP[2], 2, c.mP[3], 3, c.mT), c.mValue) << c.mT;
        EXPECT_EQ(EvaluateBoolSplineDerivative(c.mP[0], 0, c.mP[1], 1, c.mP[2], 2, c.mP[3], 3, c.mT), c.mSlope) << c.mT;
    }
}

} // namespace
