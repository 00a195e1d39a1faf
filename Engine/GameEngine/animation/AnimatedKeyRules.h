#pragma once

// What sampling does with the keys of one value type: how two keys blend, how a spline segment
// evaluates, what the rate of change is, how an empty track answers, how an additive result is
// scaled, and how FixupSamples resolves unknown tangent modes. One template of sampling serves
// every key type; only these rules differ.

#include <cmath>
#include <cstdint>

#include "animation/BoolSpline.h"
#include "animation/CatmullRomCoefficients.h"
#include "animation/FloatComponents.h"
#include "animation/KeyIntegerArithmetic.h"
#include "animation/KeyframedValueInterface.h"
#include "animation/PhonemeKey.h"
#include "animation/QXVertexBufferSample.h"
#include "core/math/Quaternion.h"

// Additive results below this contribution are scaled by it (for the types that scale).
inline constexpr float kAdditiveFullContribution = 0.99999f;

// Defaults shared by every type: the reflection is a blend by 2, the spline is the type's
// Catmull-Rom record, the empty value is the default, additive results are stored unscaled, and an
// unknown mode becomes knot or stepped by the key's interpolate flag.
template <class T, class Derived>
struct AnimatedKeyRulesBase
{
    static constexpr bool kScalesAdditive = false;

    static T Zero() { return T(); }
    static T Reflect(const T& w, const T& v) { return Derived::Interpolate(w, v, 2.0f); }
    static T Spline(const T& p0, const T& p1, const T& p2, const T& p3, float u)
    {
        return EvaluateSegment<T>(p0, p1, p2, p3, u);
    }
    static T SplineDerivative(const T& p0, const T& p1, const T& p2, const T& p3, float u)
    {
        return EvaluateSegmentDerivative<T>(p0, p1, p2, p3, u);
    }
    static T Additive(const T& v, float) { return v; }
    // Puts a result into a slot of the output record.
    static void StoreValue(T& slot, const T& v) { slot = v; }
    // The rate of a knot-to-knot segment at parameter u; most types need only the reciprocal gap.
    static T KnotRateAt(const T& a, const T& b, float recip, float /*u*/) { return Derived::KnotRate(a, b, recip); }
    static TangentMode ResolveMode(TangentMode mode, bool interpolateToNext)
    {
        if (mode != eTangentUnknown)
            return mode;
        return interpolateToNext ? eTangentKnot : eTangentStepped;
    }
};

template <class T>
struct AnimatedKeyRules;

// float, Vector2, Vector3, Vector4, Color, Polar: every component as a float.
template <FloatKey T>
struct AnimatedKeyRules<T> : AnimatedKeyRulesBase<T, AnimatedKeyRules<T>>
{
    static constexpr bool kScalesAdditive = std::is_same_v<T, float> || std::is_same_v<T, Vector3>;

    static T Zero() { return FloatKeyZero<T>(); }
    static T Interpolate(const T& x, const T& y, float f)
    {
        return MapFloatComponents<T>([f](float a, float b) { return a + (b - a) * f; }, x, y);
    }
    static T KnotRate(const T& a, const T& b, float recip)
    {
        return MapFloatComponents<T>([recip](float l, float r) { return (r - l) * recip; }, a, b);
    }
    static T Additive(const T& v, float c)
    {
        if constexpr (kScalesAdditive)
        {
            if (!(c >= kAdditiveFullContribution))
                return MapFloatComponents<T>([c](float x) { return x * c; }, v);
        }
        return v;
    }
};

// Integer tracks: the spline's coefficients are truncated toward zero before the float cubic, and
// its result is truncated again.
template <class T, class Derived>
struct IntegerKeyRules : AnimatedKeyRulesBase<T, Derived>
{
    static T Spline(const T& p0, const T& p1, const T& p2, const T& p3, float u)
    {
        return Derived::FromFloat(Coefficients(p0, p1, p2, p3).Evaluate(u));
    }
    static T SplineDerivative(const T& p0, const T& p1, const T& p2, const T& p3, float u)
    {
        return Derived::FromFloat(Coefficients(p0, p1, p2, p3).EvaluateDerivative(u));
    }

private:
    static CatmullRomCoefficients<float> Coefficients(const T& p0, const T& p1, const T& p2, const T& p3)
    {
        CatmullRomCoefficients<float> c(static_cast<float>(p0), static_cast<float>(p1), static_cast<float>(p2),
                                        static_cast<float>(p3));
        for (float* member : {&c.mCubic, &c.mQuadratic, &c.mLinear, &c.mConstant})
            *member = static_cast<float>(Derived::FromFloat(*member));
        return c;
    }
};

template <>
struct AnimatedKeyRules<int32_t> : IntegerKeyRules<int32_t, AnimatedKeyRules<int32_t>>
{
    static int32_t FromFloat(float v) { return TruncateToInt32(v); }
    static int32_t Interpolate(int32_t x, int32_t y, float f)
    {
        const int64_t difference = static_cast<int64_t>(y) - x;
        return WrapToInt32(x + SaturatingFloatToInt64(f * static_cast<float>(difference)));
    }
    static int32_t Reflect(int32_t w, int32_t v) { return WrapToInt32(2 * static_cast<int64_t>(v) - w); }
    static int32_t KnotRate(int32_t a, int32_t b, float recip)
    {
        return TruncateToInt32(static_cast<float>(static_cast<int64_t>(b) - a) * recip);
    }
};

// Unsigned 64-bit tracks: differences modulo 2^64, products in 32-bit float.
template <>
struct AnimatedKeyRules<uint64_t> : IntegerKeyRules<uint64_t, AnimatedKeyRules<uint64_t>>
{
    static uint64_t FromFloat(float v) { return FloatToUInt64Bits(v); }
    static uint64_t Interpolate(uint64_t x, uint64_t y, float f)
    {
        return x + FloatToUInt64Bits(f * static_cast<float>(y - x));
    }
    static uint64_t Reflect(uint64_t w, uint64_t v) { return 2 * v - w; }
    static uint64_t KnotRate(uint64_t a, uint64_t b, float recip)
    {
        return FloatToUInt64Bits(static_cast<float>(b - a) * recip);
    }
};

// Bool tracks are always stepped after FixupSamples; a spline of them is true where its cubic of
// 0/1 coefficients is not zero.
template <>
struct AnimatedKeyRules<bool> : AnimatedKeyRulesBase<bool, AnimatedKeyRules<bool>>
{
    static bool Interpolate(bool x, bool y, float f) { return f >= 0.5f ? y : x; }
    static bool Spline(bool p0, bool p1, bool p2, bool p3, float u)
    {
        return EvaluateBoolSpline(p0, 0.0f, p1, 0.0f, p2, 0.0f, p3, 0.0f, u);
    }
    static bool SplineDerivative(bool p0, bool p1, bool p2, bool p3, float u)
    {
        return EvaluateBoolSplineDerivative(p0, 0.0f, p1, 0.0f, p2, 0.0f, p3, 0.0f, u);
    }
    static bool KnotRate(bool a, bool b, float recip)
    {
        return (static_cast<float>(b) - static_cast<float>(a)) * recip != 0.0f;
    }
    static TangentMode ResolveMode(TangentMode, bool) { return eTangentStepped; }
};

// Types that switch from the earlier to the later key at the middle of a blend.
template <class T, class Derived>
struct ThresholdKeyRules : AnimatedKeyRulesBase<T, Derived>
{
    static T Interpolate(const T& x, const T& y, float f) { return f >= 0.5f ? y : x; }
    // The rate of a knot-to-knot segment is the earlier key itself.
    static T KnotRate(const T& a, const T&, float) { return a; }
};

template <>
struct AnimatedKeyRules<String> : ThresholdKeyRules<String, AnimatedKeyRules<String>>
{
    // Text keys never blend: an unresolved mode holds.
    static TangentMode ResolveMode(TangentMode mode, bool) { return mode == eTangentUnknown ? eTangentStepped : mode; }
};

template <>
struct AnimatedKeyRules<Symbol> : ThresholdKeyRules<Symbol, AnimatedKeyRules<Symbol>>
{
};

template <>
struct AnimatedKeyRules<ScriptEnum> : ThresholdKeyRules<ScriptEnum, AnimatedKeyRules<ScriptEnum>>
{
};

// A clip switches at the middle; a knot-to-knot segment has no clip as its rate.
// A sound event name takes the later key's names from the middle of a blend on; its kind stays,
// and a store gives the output only the names.
template <int N>
struct AnimatedKeyRules<SoundEventName<N>>
    : AnimatedKeyRulesBase<SoundEventName<N>, AnimatedKeyRules<SoundEventName<N>>>
{
    static SoundEventName<N> Interpolate(const SoundEventName<N>& x, const SoundEventName<N>& y, float f)
    {
        SoundEventName<N> result(x);
        if (f >= 0.5f)
            result.TakeNames(y);
        return result;
    }
    static SoundEventName<N> KnotRate(const SoundEventName<N>& a, const SoundEventName<N>&, float) { return a; }
    static void StoreValue(SoundEventName<N>& slot, const SoundEventName<N>& v) { slot.TakeNames(v); }
};

template <>
struct AnimatedKeyRules<AnimOrChore> : ThresholdKeyRules<AnimOrChore, AnimatedKeyRules<AnimOrChore>>
{
    static AnimOrChore KnotRate(const AnimOrChore&, const AnimOrChore&, float) { return AnimOrChore(); }
};

// A phoneme track shows its earlier key on a blend and the default key on a spline and as a rate.
template <>
struct AnimatedKeyRules<PhonemeKey> : AnimatedKeyRulesBase<PhonemeKey, AnimatedKeyRules<PhonemeKey>>
{
    static PhonemeKey Interpolate(const PhonemeKey& x, const PhonemeKey&, float) { return x; }
    static PhonemeKey Spline(const PhonemeKey&, const PhonemeKey&, const PhonemeKey&, const PhonemeKey&, float)
    {
        return PhonemeKey();
    }
    static PhonemeKey SplineDerivative(const PhonemeKey&, const PhonemeKey&, const PhonemeKey&, const PhonemeKey&,
                                       float)
    {
        return PhonemeKey();
    }
    static PhonemeKey KnotRate(const PhonemeKey&, const PhonemeKey&, float) { return PhonemeKey(); }
};

// A handle blend shows the later key from its first instant.
template <class R>
struct AnimatedKeyRules<Handle<R>> : AnimatedKeyRulesBase<Handle<R>, AnimatedKeyRules<Handle<R>>>
{
    static Handle<R> Interpolate(const Handle<R>&, const Handle<R>& y, float) { return y; }
    static Handle<R> KnotRate(const Handle<R>& a, const Handle<R>&, float) { return a; }
};

// A vertex-sample segment: samples do not blend along a curve, so all four coefficients hold P0's
// buffer (one reference each) and the segment's value and rate are that buffer, shared.
template <class Kind, class Allocator>
struct CatmullRomCoefficients<QXVertexBufferSample<Kind, Allocator>>
    : CatmullRomFirstPoint<QXVertexBufferSample<Kind, Allocator>>
{
    using CatmullRomFirstPoint<QXVertexBufferSample<Kind, Allocator>>::CatmullRomFirstPoint;
};

// Vertex samples: a blend moves a private copy of the earlier key's samples toward the later
// key's (near the end of a blend, an earlier key without samples shows the later key's); a spline
// segment and its rate are a private copy of the segment's samples, P0's (normals renormalised); a
// knot-to-knot rate shares the earlier key's. Results are stored by sharing their buffer, never by
// copying samples. Positions and normals differ only in the renormalising.
template <class S, bool kNormals>
struct VertexSampleKeyRules : AnimatedKeyRulesBase<S, VertexSampleKeyRules<S, kNormals>>
{
    static constexpr float kSharesLaterKey = 0.999999f;

    static S Interpolate(const S& x, const S& y, float f)
    {
        S result;
        if (f > kSharesLaterKey && x.mpData == nullptr)
        {
            result.Share(y);
            return result;
        }
        result.Share(x);
        QXVertexSampleDataBase* data = MakeUnique(result);
        if (data != nullptr && y.mpData != nullptr)
            data->Lerp(*y.mpData, f);
        return result;
    }
    static S Spline(const S& p0, const S& p1, const S& p2, const S& p3, float u)
    {
        return PrivateCopy(EvaluateSegment<S>(p0, p1, p2, p3, u));
    }
    static S SplineDerivative(const S& p0, const S& p1, const S& p2, const S& p3, float u)
    {
        return PrivateCopy(EvaluateSegmentDerivative<S>(p0, p1, p2, p3, u));
    }
    static S KnotRate(const S& a, const S&, float)
    {
        S rate;
        rate.Share(a);
        return rate;
    }
    static void StoreValue(S& slot, const S& v) { slot.Share(v); }

private:
    static QXVertexSampleDataBase* MakeUnique(S& value)
    {
        return kNormals ? QXVertexSampleDataBase::MakeUniqueNormal(value.mpData)
                        : QXVertexSampleDataBase::MakeUniquePosition(value.mpData);
    }
    // The value's samples in a buffer of their own (an empty one when it has none).
    static S PrivateCopy(const S& value)
    {
        S copy;
        copy.Share(value);
        QXVertexSampleDataBase* data = MakeUnique(copy);
        if (kNormals && data != nullptr)
            data->NormalizeNormals();
        return copy;
    }
};

template <>
struct AnimatedKeyRules<QXPositionSample> : VertexSampleKeyRules<QXPositionSample, false>
{
};
template <>
struct AnimatedKeyRules<QXNormalSample> : VertexSampleKeyRules<QXNormalSample, true>
{
};

// Rotations blend along the shorter arc; splines are normalised; an empty track has the zero
// quaternion in its value and the identity in its additive part. A rate of change of a rotation
// is the rotation covered so far along the segment: the blend at u, the identity at its start,
// normalised on spline segments.
template <>
struct AnimatedKeyRules<Quaternion> : AnimatedKeyRulesBase<Quaternion, AnimatedKeyRules<Quaternion>>
{
    static constexpr bool kScalesAdditive = true;
    static constexpr float kStartOfSegment = 0.000001f;

    static Quaternion Zero() { return Quaternion(0, 0, 0, 0); }
    static Quaternion Interpolate(const Quaternion& x, const Quaternion& y, float f)
    {
        Quaternion out;
        Slerp(out, x, y, f);
        return out;
    }
    static Quaternion Spline(const Quaternion& p0, const Quaternion& p1, const Quaternion& p2, const Quaternion& p3,
                             float u)
    {
        const Quaternion points[4] = {p0, p1, p2, p3};
        Quaternion out;
        Quaternion::CatmullRom(points, out, ClampSplineParameter(u));
        out.Normalize();
        return out;
    }
    static Quaternion SplineDerivative(const Quaternion&, const Quaternion& p1, const Quaternion& p2, const Quaternion&,
                                       float u)
    {
        Quaternion out = KnotRateAt(p1, p2, 0.0f, ClampSplineParameter(u));
        out.Normalize();
        return out;
    }
    static Quaternion KnotRateAt(const Quaternion& a, const Quaternion& b, float, float u)
    {
        if (u >= -kStartOfSegment && u <= kStartOfSegment)
            return Quaternion();
        return Interpolate(a, b, u);
    }
    static Quaternion Additive(const Quaternion& v, float c)
    {
        if (c >= kAdditiveFullContribution)
            return v;
        return Interpolate(Quaternion(), v, c);
    }
};
