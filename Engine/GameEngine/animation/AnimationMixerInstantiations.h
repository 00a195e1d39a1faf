#pragma once

// The typed mixers compiled once, in animation/AnimationMixerInstantiations.cpp; a unit that
// includes this header instantiates none of them itself.

#include "animation/AnimationMixer.h"
#include "core/math/Color.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

#define ANIMATION_MIXER_VALUE_TYPES(X) \
    X(int32_t)                         \
    X(float)                           \
    X(PhonemeKey)                      \
    X(SoundEventName<1>)               \
    X(SoundEventName<2>)               \
    X(SoundEventName<0>)               \
    X(AnimOrChore)                     \
    X(Color)                           \
    X(Polar)                           \
    X(Quaternion)                      \
    X(String)                          \
    X(Symbol)                          \
    X(Vector2)                         \
    X(Vector3)                         \
    X(Vector4)                         \
    X(bool)                            \
    X(ScriptEnum)                      \
    X(Transform)                       \
    X(LocationInfo)

#define ANIMATION_MIXER_EXTERN_TEMPLATE(T)   \
    extern template class AnimationMixer<T>; \
    extern template struct MetaTypeDescriber<AnimationMixer<T>>;
ANIMATION_MIXER_VALUE_TYPES(ANIMATION_MIXER_EXTERN_TEMPLATE)
#undef ANIMATION_MIXER_EXTERN_TEMPLATE
