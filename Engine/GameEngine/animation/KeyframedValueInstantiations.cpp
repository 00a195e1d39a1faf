#include "animation/KeyframedValueInstantiations.h"

#include "animation/AnimatedValueDescriber.h"
#include "animation/CompressedKeysMethods.h"

#define ANIMATED_VALUE_TEMPLATE(T)                                                                 \
    template class KeyframedValue<T>;                                                              \
    template class SingleValue<T>;                                                                 \
    template class CompressedKeys<T>;                                                              \
    template struct MetaTypeDescriber<CompressedKeys<T>>;                                          \
    template struct MetaTypeDescriber<AnimatedValueInterface<T>>;                                  \
    template struct MetaTypeDescriber<KeyframedValue<T>>;                                          \
    template struct MetaTypeDescriber<KeyframedValueSample<T>>;                                    \
    template struct MetaTypeDescriber<SingleValue<T>>;
ANIMATED_VALUE_INSTANTIATION_TYPES(ANIMATED_VALUE_TEMPLATE)
#undef ANIMATED_VALUE_TEMPLATE
