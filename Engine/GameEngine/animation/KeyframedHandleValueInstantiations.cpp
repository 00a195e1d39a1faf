// The handle key types' families, compiled apart from the other key types so that the two halves
// build side by side.

#include "animation/KeyframedValueInstantiations.h"

#include "animation/AnimatedValueDescriber.h"
#include "animation/CompressedKeysMethods.h"

#define ANIMATED_HANDLE_VALUE_TEMPLATE(T) ANIMATED_VALUE_FAMILY_TEMPLATES(, T)
ANIMATED_HANDLE_KEY_TYPES(ANIMATED_HANDLE_VALUE_TEMPLATE)
#undef ANIMATED_HANDLE_VALUE_TEMPLATE
