#pragma once

// One cubic Catmull-Rom segment between the control points p1 and p2 (p0 before, p3 after): four
// coefficients built from the points with the rows of the uniform basis, evaluated once at the
// segment's parameter for a value or for its rate of change per unit of the parameter. The numeric
// key types get a true cubic; the other key types go through the same steps with their own scale
// and add (SplineKeyOps), or replace them by selecting one control point.

#include <cmath>

#include "animation/AnimOrChore.h"
#include "animation/CompressedPathInfoKey.h"
#include "animation/FloatComponents.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "resources/Handle.h"
#include "script/lua/ScriptEnum.h"
#include "sound/SoundEventName.h"

// Scale and add of a key type inside the spline: numeric types component by component.
template <class T>
struct SplineKeyOps;

template <FloatKey T>
struct SplineKeyOps<T>
{
    static T Scale(const T& v, float w)
    {
        return MapFloatComponents<T>([w](float c) { return c * w; }, v);
    }
    static T Add(const T& a, const T& b)
    {
        return MapFloatComponents<T>([](float x, float y) { return x + y; }, a, b);
    }
};

// A handle scales to itself and a sum is its right operand: every coefficient ends as p3's handle.
template <class R>
struct SplineKeyOps<Handle<R>>
{
    static const Handle<R>& Scale(const Handle<R>& v, float) { return v; }
    static const Handle<R>& Add(const Handle<R>&, const Handle<R>& b) { return b; }
};

// A focus key scales and adds its offset and damping as numbers and keeps the names of its left
// operand, so every coefficient, and the value and rate built from them, carry P0's names.
template <>
struct SplineKeyOps<CompressedPathInfoKey>
{
    static CompressedPathInfoKey Scale(const CompressedPathInfoKey& v, float w)
    {
        CompressedPathInfoKey out = v;
        out.mFocusAgentOffset = v.mFocusAgentOffset * w;
        out.mfDampingFactor = v.mfDampingFactor * w;
        return out;
    }
    static CompressedPathInfoKey Add(const CompressedPathInfoKey& a, const CompressedPathInfoKey& b)
    {
        CompressedPathInfoKey out = a;
        out.mFocusAgentOffset = a.mFocusAgentOffset + b.mFocusAgentOffset;
        out.mfDampingFactor = a.mfDampingFactor + b.mfDampingFactor;
        return out;
    }
};

// The parameter clamp of the evaluators: -t >= 0 catches 0, -0 and every negative; NaN and
// everything above 1 become 1.
inline float ClampSplineParameter(float t)
{
    if (-t >= 0.0f)
        t = 0.0f;
    if (!(1.0f - t >= 0.0f))
        t = 1.0f;
    return t;
}

template <class T>
struct CatmullRomCoefficients
{
    using Ops = SplineKeyOps<T>;

    T mCubic{};
    T mQuadratic{};
    T mLinear{};
    T mConstant{};

    CatmullRomCoefficients() = default;
    // Every weight is multiplied and added, zeros included, so that a non-finite component of any
    // point reaches the coefficients.
    CatmullRomCoefficients(const T& p0, const T& p1, const T& p2, const T& p3)
        : mCubic(Row(p0, p1, p2, p3, -0.5f, 1.5f, -1.5f, 0.5f)),
          mQuadratic(Row(p0, p1, p2, p3, 1.0f, -2.5f, 2.0f, -0.5f)),
          mLinear(Row(p0, p1, p2, p3, -0.5f, 0.0f, 0.5f, 0.0f)), mConstant(Row(p0, p1, p2, p3, 0.0f, 1.0f, 0.0f, 0.0f))
    {
    }

    // ((cubic·t + quadratic)·t + linear)·t + constant, t clamped to [0, 1].
    T Evaluate(float t) const
    {
        t = ClampSplineParameter(t);
        return Ops::Add(Ops::Scale(Ops::Add(Ops::Scale(Ops::Add(Ops::Scale(mCubic, t), mQuadratic), t), mLinear), t),
                        mConstant);
    }
    // ((cubic·3)·t + quadratic·2)·t + linear: per unit of t, not of time.
    T EvaluateDerivative(float t) const
    {
        t = ClampSplineParameter(t);
        return Ops::Add(Ops::Scale(Ops::Add(Ops::Scale(Ops::Scale(mCubic, 3.0f), t), Ops::Scale(mQuadratic, 2.0f)), t),
                        mLinear);
    }

private:
    static T Row(const T& p0, const T& p1, const T& p2, const T& p3, float w0, float w1, float w2, float w3)
    {
        return Ops::Add(Ops::Add(Ops::Add(Ops::Scale(p0, w0), Ops::Scale(p1, w1)), Ops::Scale(p2, w2)),
                        Ops::Scale(p3, w3));
    }
};

// Threshold types keep the four points and pick p1 or p2 at the segment's middle, without the
// clamp (NaN fails the test and picks p1).
template <class T>
struct CatmullRomSelection
{
    T mCubic{};
    T mQuadratic{};
    T mLinear{};
    T mConstant{};

    CatmullRomSelection() = default;
    CatmullRomSelection(const T& p0, const T& p1, const T& p2, const T& p3)
        : mCubic(p0), mQuadratic(p1), mLinear(p2), mConstant(p3)
    {
    }
    T Evaluate(float t) const { return t >= 0.5f ? mLinear : mQuadratic; }
};

template <>
struct CatmullRomCoefficients<String> : CatmullRomSelection<String>
{
    using CatmullRomSelection<String>::CatmullRomSelection;
    // A text has no rate of change.
    String EvaluateDerivative(float) const { return String(); }
};

// Clip and script enumeration segments switch like a text; their rate is the segment's first key.
template <class T>
struct CatmullRomSelectionWithRate : CatmullRomSelection<T>
{
    using CatmullRomSelection<T>::CatmullRomSelection;
    T EvaluateDerivative(float) const { return this->mQuadratic; }
};
template <>
struct CatmullRomCoefficients<AnimOrChore> : CatmullRomSelectionWithRate<AnimOrChore>
{
    using CatmullRomSelectionWithRate<AnimOrChore>::CatmullRomSelectionWithRate;
};
template <>
struct CatmullRomCoefficients<ScriptEnum> : CatmullRomSelectionWithRate<ScriptEnum>
{
    using CatmullRomSelectionWithRate<ScriptEnum>::CatmullRomSelectionWithRate;
};

// Segments that show their first control point throughout, value and rate alike.
template <class T>
struct CatmullRomFirstPoint
{
    T mCubic{};
    T mQuadratic{};
    T mLinear{};
    T mConstant{};

    CatmullRomFirstPoint() = default;
    CatmullRomFirstPoint(const T& p0, const T&, const T&, const T&)
        : mCubic(p0), mQuadratic(p0), mLinear(p0), mConstant(p0)
    {
    }
    T Evaluate(float) const { return mCubic; }
    T EvaluateDerivative(float) const { return mCubic; }
};

template <>
struct CatmullRomCoefficients<Symbol> : CatmullRomFirstPoint<Symbol>
{
    using CatmullRomFirstPoint<Symbol>::CatmullRomFirstPoint;
};

// A sound event name segment shows the names of its first control point.
template <int N>
struct CatmullRomCoefficients<SoundEventName<N>> : CatmullRomFirstPoint<SoundEventName<N>>
{
    using CatmullRomFirstPoint<SoundEventName<N>>::CatmullRomFirstPoint;
};

// The other name for the same record.
template <class T>
using SplineKeys4 = CatmullRomCoefficients<T>;

// One spline segment of any key type: the record built from the four control points and evaluated
// once at u, for the value or for its rate per unit of u. The keys' times do not enter.
template <class T>
T EvaluateSegment(const T& p0, const T& p1, const T& p2, const T& p3, float u)
{
    return CatmullRomCoefficients<T>(p0, p1, p2, p3).Evaluate(u);
}
template <class T>
T EvaluateSegmentDerivative(const T& p0, const T& p1, const T& p2, const T& p3, float u)
{
    return CatmullRomCoefficients<T>(p0, p1, p2, p3).EvaluateDerivative(u);
}
