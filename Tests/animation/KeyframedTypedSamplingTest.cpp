// Sampling of the other key types: each type's blend, spline, rate and empty value, written as a
// table of (keys, time, expected value, expected rate) per type and run by one checker.

#include <limits>

#include <gtest/gtest.h>

#include "TypedSamplingCases.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"

namespace
{

TEST(KeyframedTypedSamplingTest, Vector3)
{
    const Vector3 zero(0, 0, 0);
    const Vector3 end(2, 4, 6);
    const std::vector<TypedSamplingCase<Vector3>> cases = {
        {"linear",
         {{0, zero, eTangentKnot}, {2, end, eTangentKnot}},
         0.5f,
         Vector3(0.5f, 1, 1.5f),
         Vector3(1, 2, 3),
         true},
        {"at end", {{0, zero, eTangentKnot}, {2, end, eTangentKnot}}, 2.0f, end, Vector3(1, 2, 3), true},
        {"after end", {{0, zero, eTangentKnot}, {2, end, eTangentKnot}}, 2.5f, end, zero, false},
        {"before start", {{0, zero, eTangentKnot}, {2, end, eTangentKnot}}, -1.0f, zero, zero, false},
        {"stepped", {{0, zero, eTangentStepped}, {2, end, eTangentKnot}}, 1.5f, zero, zero, false},
        {"smooth ends",
         {{0, zero, eTangentSmooth}, {2, end, eTangentSmooth}},
         1.0f,
         Vector3(1, 2, 3),
         Vector3(2.5f, 5, 7.5f),
         true},
        {"empty", {}, 1.0f, zero, zero, false},
    };
    CheckTypedCases(cases, kExactlyEqual);
}

TEST(KeyframedTypedSamplingTest, ColorEmptyTrackIsAllZero)
{
    const Color none(0, 0, 0, 0);
    const std::vector<TypedSamplingCase<Color>> cases = {
        {"empty", {}, 0.0f, none, none, false},
        {"linear",
         {{0, Color(0, 0, 0, 0), eTangentKnot}, {1, Color(1, 2, 3, 4), eTangentKnot}},
         0.5f,
         Color(0.5f, 1, 1.5f, 2),
         Color(1, 2, 3, 4),
         true},
    };
    CheckTypedCases(cases, kExactlyEqual);
}

TEST(KeyframedTypedSamplingTest, Int)
{
    const std::vector<TypedSamplingCase<int32_t>> cases = {
        {"linear truncates", {{0, 0, eTangentKnot}, {1, 3, eTangentKnot}}, 0.5f, 1, 3, true},
        {"flat spline", {{0, 0, eTangentFlat}, {1, 10, eTangentFlat}}, 0.25f, 1, 11, true},
        {"knot rate per second", {{0, 0, eTangentKnot}, {2, 9, eTangentKnot}}, 1.0f, 4, 4, true},
        {"descending", {{0, 10, eTangentKnot}, {1, 0, eTangentKnot}}, 0.25f, 8, -10, true},
        // The difference of the extremes does not fit 32 bits; it is taken in 64.
        {"extremes", {{0, INT32_MIN, eTangentKnot}, {1, INT32_MAX, eTangentKnot}}, 1.0f, INT32_MAX, INT32_MAX, true},
        {"empty", {}, 0.0f, 0, 0, false},
    };
    CheckTypedCases(cases, kExactlyEqual);
}

TEST(KeyframedTypedSamplingTest, UInt64)
{
    const std::vector<TypedSamplingCase<uint64_t>> cases = {
        {"linear", {{0, 0, eTangentKnot}, {1, 10, eTangentKnot}}, 0.5f, 5, 10, true},
        {"even smooth keys",
         {{0, 0, eTangentSmooth}, {1, 10, eTangentSmooth}, {2, 20, eTangentSmooth}, {3, 30, eTangentSmooth}},
         1.5f,
         15,
         10,
         true},
        // A descending difference is taken modulo 2^64 before the float product.
        {"descending wraps",
         {{0, 10, eTangentKnot}, {1, 0, eTangentKnot}},
         0.5f,
         10 + (uint64_t{1} << 63),
         UINT64_MAX,
         true},
        {"empty", {}, 0.0f, 0, 0, false},
    };
    CheckTypedCases(cases, kExactlyEqual);
}

TEST(KeyframedTypedSamplingTest, Bool)
{
    // FixupSamples makes every bool key stepped, so a track holds its earlier key.
    const std::vector<TypedSamplingCase<bool>> cases = {
        {"held", {{0, false, eTangentKnot}, {1, true, eTangentKnot}}, 0.99f, false, false, false},
        {"next key", {{0, false, eTangentKnot}, {1, true, eTangentKnot}}, 1.0f, true, false, false},
    };
    CheckTypedCases(cases, kExactlyEqual);
}

TEST(KeyframedTypedSamplingTest, BoolKnotsWithoutFixupSwitchAtTheMiddle)
{
    KeyframedValue<bool> track;
    FillTrack<bool>(track, {{0, false, eTangentKnot}, {1, true, eTangentKnot}}, false);
    track.mSamples[0].mRecipTimeToNextSample = 1.0f;
    EXPECT_FALSE(SampleTrack(track, 0.49f).mValue);
    EXPECT_TRUE(SampleTrack(track, 0.5f).mValue);
    EXPECT_TRUE(SampleRate(track, 0.25f).mValue);
    // A spline of 0/1 coefficients is true wherever its cubic is not zero.
    FillTrack<bool>(track, {{0, false, eTangentSmooth}, {1, false, eTangentSmooth}}, false);
    EXPECT_FALSE(SampleTrack(track, 0.5f).mValue);
    FillTrack<bool>(track, {{0, false, eTangentFlat}, {1, true, eTangentFlat}}, false);
    EXPECT_TRUE(SampleTrack(track, 0.5f).mValue);
}

TEST(KeyframedTypedSamplingTest, StringSwitchesAtTheMiddle)
{
    const String a("first");
    const String b("second");
    const std::vector<TypedSamplingCase<String>> cases = {
        // Unknown modes of a text track resolve to stepped.
        {"unknown holds", {{0, a, eTangentUnknown}, {1, b, eTangentUnknown}}, 0.75f, a, String(), false},
        {"knot before middle", {{0, a, eTangentKnot}, {1, b, eTangentKnot}}, 0.49f, a, a, true},
        {"knot at middle", {{0, a, eTangentKnot}, {1, b, eTangentKnot}}, 0.5f, b, a, true},
        {"smooth at middle", {{0, a, eTangentSmooth}, {1, b, eTangentSmooth}}, 0.5f, b, String(), true},
        {"empty", {}, 0.0f, String(), String(), false},
    };
    CheckTypedCases(cases, kExactlyEqual);
}

TEST(KeyframedTypedSamplingTest, ScriptEnumSwitchesAtTheMiddleAndKeepsItsFirstKeyAsRate)
{
    const ScriptEnum a{String("eOpen")};
    const ScriptEnum b{String("eClosed")};
    const std::vector<TypedSamplingCase<ScriptEnum>> cases = {
        // Unlike a text track, an unknown mode with the interpolate flag becomes a knot.
        {"unknown becomes knot", {{0, a, eTangentUnknown}, {1, b, eTangentUnknown}}, 0.5f, b, a, true},
        {"smooth before middle", {{0, a, eTangentSmooth}, {1, b, eTangentSmooth}}, 0.25f, a, a, true},
        {"smooth at middle", {{0, a, eTangentSmooth}, {1, b, eTangentSmooth}}, 0.5f, b, a, true},
        {"empty", {}, 0.0f, ScriptEnum(), ScriptEnum(), false},
    };
    CheckTypedCases(cases, kExactlyEqual);
}

TEST(KeyframedTypedSamplingTest, SymbolShowsTheFirstControlPointOnSplines)
{
    const Symbol a("a");
    const Symbol b("b");
    const Symbol c("c");
    const std::vector<TypedSamplingCase<Symbol>> cases = {
        {"knot at middle", {{0, a, eTangentKnot}, {1, b, eTangentKnot}}, 0.5f, b, a, true},
        // Smooth left key after a key: P0 is that key.
        {"smooth", {{0, c, eTangentKnot}, {1, a, eTangentSmooth}, {2, b, eTangentSmooth}}, 1.75f, c, c, true},
        // Knot left key: P0 is the reflection, which for a threshold type is the left key itself.
        {"reflection", {{0, a, eTangentKnot}, {1, b, eTangentSmooth}}, 0.75f, a, a, true},
    };
    CheckTypedCases(cases, kExactlyEqual);
}

TEST(KeyframedTypedSamplingTest, HandleShowsTheLaterKeyInsideEverySegment)
{
    const Handle<PropertySet> first = Handle<PropertySet>::HandleFromName(Symbol("first.prop"));
    const Handle<PropertySet> second = Handle<PropertySet>::HandleFromName(Symbol("second.prop"));
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    const auto sameRecord = [](const Handle<PropertySet>& a, const Handle<PropertySet>& b) {
        return a.GetHandleObjectInfo() == b.GetHandleObjectInfo();
    };
    const std::vector<TypedSamplingCase<Handle<PropertySet>>> cases = {
        {"knot just inside", {{0, first, eTangentKnot}, {1, second, eTangentKnot}}, 0.01f, second, first, true},
        {"before start",
         {{0, first, eTangentKnot}, {1, second, eTangentKnot}},
         -1.0f,
         first,
         Handle<PropertySet>(),
         false},
        {"smooth gives P3", {{0, first, eTangentSmooth}, {1, second, eTangentSmooth}}, 0.0f, second, second, true},
        {"flat right gives the left key",
         {{0, first, eTangentSmooth}, {1, second, eTangentFlat}},
         0.3f,
         first,
         first,
         true},
        {"empty", {}, 0.0f, Handle<PropertySet>(), Handle<PropertySet>(), false},
    };
    CheckTypedCases(cases, sameRecord);
}

} // namespace
