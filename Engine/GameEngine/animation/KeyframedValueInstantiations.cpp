#include "animation/KeyframedValueInstantiations.h"

#include "animation/AnimatedValueDescriber.h"
#include "animation/CompressedKeysMethods.h"

#define ANIMATED_VALUE_TEMPLATE(T) ANIMATED_VALUE_FAMILY_TEMPLATES(, T)
ANIMATED_VALUE_PLAIN_TYPES(ANIMATED_VALUE_TEMPLATE)
#undef ANIMATED_VALUE_TEMPLATE
