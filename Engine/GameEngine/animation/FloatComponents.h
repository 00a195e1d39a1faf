#pragma once

// The numeric key types seen as a few independent float components: keyframed tracks blend,
// reflect and spline them component by component, and the empty track's result has every
// component 0 (a Color's too, whose default alpha is 1).

#include <cstddef>
#include <type_traits>
#include <utility>

#include "animation/Polar.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

template <class T>
struct FloatComponents
{
    static constexpr bool kIsFloatKey = false;
};

template <>
struct FloatComponents<float>
{
    static constexpr bool kIsFloatKey = true;
    static constexpr int kCount = 1;
    static float& At(float& v, int) { return v; }
    static float At(const float& v, int) { return v; }
};

// Component access through a table of member pointers.
template <class T, auto... Members>
struct FloatMemberComponents
{
    static constexpr bool kIsFloatKey = true;
    static constexpr int kCount = sizeof...(Members);
    static constexpr float T::*kMembers[] = {Members...};
    static float& At(T& v, int i) { return v.*kMembers[i]; }
    static float At(const T& v, int i) { return v.*kMembers[i]; }
};

template <>
struct FloatComponents<Vector2> : FloatMemberComponents<Vector2, &Vector2::x, &Vector2::y>
{
};
template <>
struct FloatComponents<Vector3> : FloatMemberComponents<Vector3, &Vector3::x, &Vector3::y, &Vector3::z>
{
};
template <>
struct FloatComponents<Vector4> : FloatMemberComponents<Vector4, &Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w>
{
};
template <>
struct FloatComponents<Polar> : FloatMemberComponents<Polar, &Polar::mR, &Polar::mTheta, &Polar::mPhi>
{
};
template <>
struct FloatComponents<Color> : FloatMemberComponents<Color, &Color::r, &Color::g, &Color::b, &Color::a>
{
};

template <class T>
concept FloatKey = FloatComponents<T>::kIsFloatKey;

namespace FloatComponentsDetail
{
template <class T, class F, size_t... I, class... Args>
T Map(std::index_sequence<I...>, F& f, const Args&... args)
{
    T result{};
    auto component = [&](auto index) {
        constexpr int i = decltype(index)::value;
        FloatComponents<T>::At(result, i) = f(FloatComponents<T>::At(args, i)...);
    };
    (component(std::integral_constant<int, static_cast<int>(I)>{}), ...);
    return result;
}
} // namespace FloatComponentsDetail

// Applies f to each component of the arguments, writing the component of the result (unrolled:
// every component is a fixed member).
template <FloatKey T, class F, class... Args>
T MapFloatComponents(F&& f, const Args&... args)
{
    return FloatComponentsDetail::Map<T>(std::make_index_sequence<FloatComponents<T>::kCount>(), f, args...);
}

template <FloatKey T>
T FloatKeyZero()
{
    return MapFloatComponents<T>([]() { return 0.0f; });
}
