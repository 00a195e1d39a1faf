#pragma once

// The keyframed and single values compiled once, in animation/KeyframedValueInstantiations.cpp
// and (the handle key types) animation/KeyframedHandleValueInstantiations.cpp; a unit that
// includes this header instantiates none of them itself.

#include "animation/AnimOrChore.h"
#include "animation/AnimatedHandleKeyTypes.h"
#include "animation/CompressedKeys.h"
// The families below make computed values of the animation types: every unit that sees them must
// also see those types' fresh values and apply rules, or it would make a second, different
// constructor of the same name.
#include "animation/ComputedValueTypes.h"
#include "animation/KeyframedValue.h"
#include "animation/LocationKeyRules.h"
#include "animation/Polar.h"
#include "animation/QXVertexBufferSample.h"
#include "animation/SingleValue.h"
#include "animation/TransformKeyRules.h"
#include "chore/Chore.h"
#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

// The key types other than the handles of AnimatedHandleKeyTypes.h.
#define ANIMATED_VALUE_PLAIN_TYPES(X) \
    X(bool)                           \
    X(int32_t)                        \
    X(uint64_t)                       \
    X(float)                          \
    X(Vector2)                        \
    X(Vector3)                        \
    X(Vector4)                        \
    X(Color)                          \
    X(Quaternion)                     \
    X(String)                         \
    X(Symbol)                         \
    X(ScriptEnum)                     \
    X(PhonemeKey)                     \
    X(QXPositionSample)               \
    X(QXNormalSample)                 \
    X(Transform)                      \
    X(LocationInfo)                   \
    X(CompressedPathInfoKey)          \
    X(Handle<Chore>)                  \
    X(SoundEventName<0>)              \
    X(SoundEventName<1>)              \
    X(SoundEventName<2>)              \
    X(Polar)                          \
    X(AnimOrChore)

#define ANIMATED_VALUE_INSTANTIATION_TYPES(X) ANIMATED_VALUE_PLAIN_TYPES(X) ANIMATED_HANDLE_KEY_TYPES(X)

// Every class of one key type's families, declared (`extern`) or instantiated (empty prefix).
#define ANIMATED_VALUE_FAMILY_TEMPLATES(prefix, T)                       \
    prefix template class KeyframedValue<T>;                             \
    prefix template class SingleValue<T>;                                \
    prefix template class CompressedKeys<T>;                             \
    prefix template struct MetaTypeDescriber<CompressedKeys<T>>;         \
    prefix template struct MetaTypeDescriber<AnimatedValueInterface<T>>; \
    prefix template struct MetaTypeDescriber<KeyframedValue<T>>;         \
    prefix template struct MetaTypeDescriber<KeyframedValueSample<T>>;   \
    prefix template struct MetaTypeDescriber<SingleValue<T>>;

#define ANIMATED_VALUE_EXTERN_TEMPLATE(T) ANIMATED_VALUE_FAMILY_TEMPLATES(extern, T)
ANIMATED_VALUE_INSTANTIATION_TYPES(ANIMATED_VALUE_EXTERN_TEMPLATE)
#undef ANIMATED_VALUE_EXTERN_TEMPLATE
