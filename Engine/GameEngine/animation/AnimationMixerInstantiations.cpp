#include "animation/AnimationMixerInstantiations.h"

#include "animation/AnimatedValueDescriber.h"

// One member, the base part, and the object functions of the class: made in the mixer pool, a copy
// holding no contributions, the cast through the value's own accessors.
template <class T>
void MetaTypeDescriber<AnimationMixer<T>>::Describe(MetaClassDescription* d)
{
    using C = AnimationMixer<T>;
    using namespace AnimatedValueDescriberDetail;
    DescribeValueBaseOnly<C>(d, &ValueObjectFunctions<C, C>::kTable);
}

#define ANIMATION_MIXER_INSTANTIATE(T) \
    template class AnimationMixer<T>;  \
    template struct MetaTypeDescriber<AnimationMixer<T>>;
ANIMATION_MIXER_VALUE_TYPES(ANIMATION_MIXER_INSTANTIATE)
#undef ANIMATION_MIXER_INSTANTIATE
