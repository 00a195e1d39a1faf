#include "animation/KeyframedValueInstantiations.h"

#define ANIMATED_VALUE_TEMPLATE(T)                                                                 \
    template class KeyframedValue<T>;                                                              \
    template class SingleValue<T>;
ANIMATED_VALUE_INSTANTIATION_TYPES(ANIMATED_VALUE_TEMPLATE)
#undef ANIMATED_VALUE_TEMPLATE
